// Macro file import into a store: a clear result, the store sound, nothing stored half-way.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/store_rig.h"
#include "store/macro_file.h"

using namespace kestry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder() + "macro.xml";
    fuzz::WriteFileOrDie(path, std::string_view(reinterpret_cast<const char*>(data), size));

    fuzz::StoreRig rig;
    // Read once from the template, so it matches what this fresh rig starts with.
    const std::vector<std::string>& before = rig.RowsBefore();
    // Starts at -1 so that a failed import which never writes the id is caught below, where 0 is
    // required.
    int newId = -1;
    const store::FileResult result = store::ImportMacroFile(rig.Store(), path, &newId);
    if (!result.Ok()) {
        if (newId != 0) fuzz::Fail("a failed import gave a macro id");
        if (rig.Rows() != before) fuzz::Fail("a failed import changed the store");
    } else {
        // The new id must be greater than the template macro's id.
        if (newId <= rig.MacroId()) fuzz::Fail("an import without a new macro id");
        // Leaves out the new macro's rows; profile 0 leaves out no profile rows.
        if (rig.Rows(0, newId) != before) fuzz::Fail("an import changed rows other than its macro's");
        store::MacroRecord macro;
        if (!rig.Store().GetMacro(newId, macro)) fuzz::Fail("the imported macro is missing");
        // The name must end in this suffix, compared byte for byte.
        const std::string suffix = " 导入";
        if (macro.name.size() < suffix.size() ||
            macro.name.compare(macro.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            fuzz::Fail("the imported macro's name lacks its suffix");
        if (!fuzz::IsUtf8(macro.name)) fuzz::Fail("the imported macro's name is not UTF-8");
        std::vector<store::MacroEventRecord> events;
        rig.Store().ListMacroEvents(newId, events);
        for (const auto& e : events)
            if (!fuzz::IsUtf8(e.description)) fuzz::Fail("an event description is not UTF-8");
    }
    // The store must stay sound whether the import failed or not.
    rig.CheckSound();
    return 0;
}
