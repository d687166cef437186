#include <string_view>

#include "platform/core/utf16.h"
#include "platform/window/edit_text.h"

namespace kestry::platform {
namespace {

// Every UTF-16 unit advances by a fixed fraction of the pixel size.
class FallbackEditText : public IEditText {
public:
    int Width(std::string_view utf8, const EditFont& font) override
    {
        return static_cast<int>(Utf16Length(utf8)) * std::max(1, font.pixelSize * 6 / 10);
    }
    int LineHeight(const EditFont& font) override { return font.pixelSize + font.pixelSize / 4 + 1; }
    void Draw(Surface&, const Rect&, int, int, std::string_view, const EditFont&, Argb) override {}
};

}  // namespace

std::unique_ptr<IEditText> CreateFallbackEditText()
{
    return std::make_unique<FallbackEditText>();
}

}  // namespace kestry::platform
