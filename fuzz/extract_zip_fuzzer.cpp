// Unpacking a downloaded package: whatever the archive holds, nothing is written outside the
// target folder, no link is made, and the unpacked files are regular files.
#include <ftw.h>
#include <sys/stat.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "upgrade/extract_zip.h"

using namespace kestry;

namespace {

// The target lies a few folders deep so that an entry climbing out would land inside the
// scratch folder, where the walk below sees it.
std::string g_scratch, g_archive, g_target;

int Visit(const char* path, const struct stat* st, int type, struct FTW*)
{
    const std::string p = path;
    if (p + "/" == g_scratch || p == g_archive) return 0;
    if (g_target.rfind(p + "/", 0) == 0) {
        if (type != FTW_D) fuzz::Fail("a folder on the way to the target was replaced: " + p);
        return 0;
    }
    if (p.rfind(g_target, 0) != 0) fuzz::Fail("written outside the target folder: " + p);
    if (type == FTW_SL || type == FTW_SLN) fuzz::Fail("a link was made: " + p);
    if (type == FTW_F && !S_ISREG(st->st_mode)) fuzz::Fail("not a regular file: " + p);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_scratch.empty()) {
        g_scratch = fuzz::ScratchFolder();
        g_archive = g_scratch + "package.zip";
        g_target = g_scratch + "a/b/c/d/unpacked/";
    }
    fuzz::EmptyFolder(g_scratch);
    fuzz::WriteFileOrDie(g_archive, std::string_view(reinterpret_cast<const char*>(data), size));

    std::string error;
    const bool ok = upgrade::ExtractZip(g_archive, g_target, platform::MinizipOpener(), &error);
    if (!ok && error.empty()) fuzz::Fail("a failed extraction without a reason");
    nftw(g_scratch.c_str(), Visit, 16, FTW_PHYS);
    return 0;
}
