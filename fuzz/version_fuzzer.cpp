// Version files from the download server: the text acceptance and the comparison.
// Input: one byte choosing the length limit, then two texts separated by '\n'.
#include <string>

#include "fuzz/fuzz_support.h"
#include "upgrade/version.h"

using namespace kestry;

namespace {

void CheckAccepted(std::string_view raw, const std::string& text)
{
    if (text.empty() || text.size() > raw.size() || raw.find(text) == std::string_view::npos)
        fuzz::Fail("accepted text is not a part of the raw text");
    if (text.front() == '.' || text.back() == '.' || text.find("..") != std::string::npos)
        fuzz::Fail("accepted text has an empty part");
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9')) fuzz::Fail("accepted text holds a character other than digits and dots");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    const size_t limit = in.Byte() % 2 ? upgrade::kSoftwareVersionMaxLength : upgrade::kFirmwareVersionMaxLength;
    const std::string_view rest = in.Rest();
    const size_t cut = rest.find('\n');
    const std::string_view a = rest.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

    for (std::string_view raw : {a, b, rest}) {
        if (auto text = upgrade::AcceptVersionText(raw, limit)) {
            CheckAccepted(raw, *text);
            if (upgrade::CompareVersions(*text, *text) != 0) fuzz::Fail("a version differs from itself");
            if (upgrade::IsNewerVersion(*text, *text)) fuzz::Fail("a version is newer than itself");
        }
    }

    const int ab = upgrade::CompareVersions(a, b);
    const int ba = upgrade::CompareVersions(b, a);
    if (ab < -1 || ab > 2) fuzz::Fail("comparison out of range");
    if (ab == 2 ? ba != 2 : ba != -ab) fuzz::Fail("comparison is not antisymmetric");
    if (upgrade::CompareVersions(a, a) != 0) fuzz::Fail("a text differs from itself");
    // Texts with different numbers of parts count as newer both ways; others never do.
    if (ab != 2 && upgrade::IsNewerVersion(a, b) && upgrade::IsNewerVersion(b, a))
        fuzz::Fail("each is newer than the other");
    return 0;
}
