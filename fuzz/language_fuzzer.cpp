// Language files: the INI reader in every encoding, and the lookup that cuts texts to size.
// Input: a byte choosing the code page of files without a mark, a section and a key to look
// up, then the file.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/core/utf16.h"
#include "resources/ini_file.h"
#include "resources/language.h"

using namespace kestry;

namespace {

constexpr int kCodePages[] = {1252, 936, 950, 932, 949, 1251};

void CheckValue(const std::optional<std::string>& value)
{
    if (!value) return;
    if (!fuzz::IsUtf8(*value)) fuzz::Fail("a value is not UTF-8");
    const std::string cut = platform::TruncateUtf16(*value, resources::kMaxLanguageText);
    if (platform::Utf16Length(cut) > resources::kMaxLanguageText) fuzz::Fail("a cut text is too long");
    if (value->rfind(cut, 0) != 0) fuzz::Fail("a cut text is not a prefix");
    if (!fuzz::IsUtf8(cut)) fuzz::Fail("a cut text is not UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    const int codePage = kCodePages[in.Byte() % std::size(kCodePages)];
    const std::string section(in.Piece(8));
    const std::string key(in.Piece(8));
    const std::string_view file = in.Rest();

    const resources::IniFile ini = resources::IniFile::Parse(file, codePage);
    CheckValue(ini.Get(section, key));
    CheckValue(ini.Get("LAN", key));
    CheckValue(ini.Get("lan", "1"));

    // The same through a file, as the program reads it.
    const std::string path = fuzz::ScratchFolder() + "1033.lan";
    fuzz::WriteFileOrDie(path, file);
    const std::string text = resources::LookupLanguageText(path, 1);
    if (platform::Utf16Length(text) > resources::kMaxLanguageText) fuzz::Fail("a looked-up text is too long");
    return 0;
}
