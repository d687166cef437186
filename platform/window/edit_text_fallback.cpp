#include <algorithm>
#include <string_view>

#include "platform/core/utf16.h"
#include "platform/window/edit_text.h"

namespace kestry::platform {
namespace {

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Every UTF-16 unit advances by a fixed fraction of the pixel size.
class FallbackEditText : public IEditText {
public:
    int Width(std::string_view utf8, const EditFont& font) override
    {
        return static_cast<int>(Utf16Length(utf8)) * Advance(font);
    }
    // Greedy: words (with the spaces after them) while the word itself fits.
    std::vector<size_t> WrapStarts(std::string_view utf8, const EditFont& font, int width) override
    {
        std::u16string t = Utf8ToUtf16(utf8);
        size_t perLine = static_cast<size_t>(std::max(1, width / Advance(font)));
        std::vector<size_t> out;
        size_t lineStart = 0;
        size_t i = 0;
        while (i < t.size()) {
            size_t wordEnd = i;
            while (wordEnd < t.size() && t[wordEnd] != u' ') ++wordEnd;
            size_t next = wordEnd;
            while (next < t.size() && t[next] == u' ') ++next;
            if (wordEnd - lineStart <= perLine) {
                i = next;
                continue;
            }
            if (i > lineStart) {  // the word starts the next line
                out.push_back(i);
                lineStart = i;
                continue;
            }
            size_t at = lineStart + perLine;  // a word wider than a line
            if (IsLowSurrogate(t[at])) at = at - 1 > lineStart ? at - 1 : at + 1;
            out.push_back(at);
            lineStart = i = at;
        }
        return out;
    }
    int LineHeight(const EditFont& font) override { return font.pixelSize + font.pixelSize / 4 + 1; }
    void Draw(Surface&, const Rect&, int, int, std::string_view, const EditFont&, Argb) override {}

private:
    static int Advance(const EditFont& font) { return std::max(1, font.pixelSize * 6 / 10); }
};

}  // namespace

std::unique_ptr<IEditText> CreateFallbackEditText()
{
    return std::make_unique<FallbackEditText>();
}

}  // namespace kestry::platform
