/*
 * Adapts the graphics module's TextRenderer to IEditText for edit controls. Each call converts the
 * EditFont to a FontSpec through Spec, and Draw wraps rendering in a Painter with the caller's
 * clip pushed and popped.
 */
#include "platform/core/utf16.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"
#include "platform/window/edit_text.h"

namespace kestry::platform {
namespace {

// Edit text through the graphics module's Pango text renderer.
class RendererEditText : public IEditText {
public:
    int Width(std::string_view utf8, const EditFont& font) override
    {
        if (utf8.empty()) return 0;
        return TextRenderer::Measure(utf8, Spec(font)).cx;
    }
    std::vector<size_t> WrapStarts(std::string_view utf8, const EditFont& font, int width) override
    {
        std::vector<size_t> out;
        for (size_t byte : TextRenderer::LineStarts(utf8, Spec(font), width))
            out.push_back(Utf16Length(utf8.substr(0, byte)));
        return out;
    }
    int LineHeight(const EditFont& font) override
    {
        // A family that resolves to nothing still gets a caret of sensible height.
        int h = TextRenderer::LineHeight(Spec(font));
        // With no renderer height, 14 pixels gives 14 + 3 + 1 = 18.
        return h > 0 ? h : font.pixelSize + font.pixelSize / 4 + 1;
    }
    void Draw(Surface& target, const Rect& clip, int x, int y, std::string_view utf8, const EditFont& font,
              Argb colour) override
    {
        if (utf8.empty() || clip.IsEmpty()) return;
        Painter painter(target);
        if (!painter.Valid()) return;
        painter.PushClip(clip);
        TextFormat format;
        format.singleLine = true;
        format.clip = true;
        // Two spare pixels keep the last glyph from being clipped by the draw rectangle.
        int width = Width(utf8, font) + 2;
        TextRenderer::Draw(painter, Rect{x, y, x + width, y + LineHeight(font)}, utf8, Spec(font), Color{colour},
                           format);
        painter.PopClip();
    }

private:
    static FontSpec Spec(const EditFont& font)
    {
        FontSpec spec;
        spec.family = font.family;
        spec.pixelSize = font.pixelSize;
        // Bold and italic are flags ORed together, with kFontRegular standing for neither.
        spec.style = (font.bold ? kFontBold : kFontRegular) | (font.italic ? kFontItalic : kFontRegular);
        return spec;
    }
};

}  // namespace

std::unique_ptr<IEditText> CreateDefaultEditText()
{
    return std::make_unique<RendererEditText>();
}

}  // namespace kestry::platform
