// Profile file import into a store: a clear result, the store sound, nothing stored half-way.
// Input: a byte (bit 0: the device has lighting), then the file.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/store_rig.h"
#include "store/profile_file.h"

using namespace kestry;

namespace {

constexpr int kProfile = 1;
constexpr char kLights[] = "SELECT * FROM t_light_data ORDER BY light_id";

// Every stored assignment of the profile is for a button of the mouse and refers to a row that exists.
void CheckAssignments(fuzz::StoreRig& rig)
{
    std::vector<store::KeyAssignmentRecord> keys;
    rig.Store().ListKeyAssignments(kProfile, 0, keys);
    for (const auto& k : keys) {
        if (k.keyCode < 0 || k.keyCode > 8) fuzz::Fail("an assignment for a button the mouse lacks");
        if (k.macroType == 5) {
            store::MacroRecord macro;
            if (!rig.Store().GetMacro(k.macroValue, macro)) fuzz::Fail("an assignment to a missing macro");
        }
        if (!fuzz::IsUtf8(k.macroDesc)) fuzz::Fail("a stored description is not UTF-8");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    const bool hasLighting = in.Byte() & 1;
    const std::string path = fuzz::ScratchFolder() + "profile.xml";
    fuzz::WriteFileOrDie(path, in.Rest());

    fuzz::StoreRig rig;
    const std::vector<std::string>& before = rig.RowsBefore();
    const std::vector<std::string>& othersBefore = rig.RowsBefore(kProfile);
    const std::vector<std::string>& lightsBefore = rig.QueryBefore(kLights);
    const store::FileResult result = store::ImportProfileFile(rig.Store(), kProfile, hasLighting, path);
    if (!result.Ok()) {
        if (rig.Rows() != before) fuzz::Fail("a failed import changed the store");
    } else if (rig.Rows(kProfile) != othersBefore) {
        fuzz::Fail("an import changed rows of another profile");
    }
    if (!hasLighting && rig.Query(kLights) != lightsBefore)
        fuzz::Fail("lighting changed for a device without lighting");
    CheckAssignments(rig);
    rig.CheckSound();
    return 0;
}
