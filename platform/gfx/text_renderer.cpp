/*
 * Draws and measures UTF-8 text with Pango on Cairo, using fonts from the process FontRegistry. A
 * single lazily created PangoState holds a font map bound to the registry's fontconfig
 * configuration and one context on it. Each public call takes the registry's recursive mutex,
 * calls Ready to create the map or refresh it when the registry's generation has moved, then
 * builds a fresh layout with MakeLayout. MakeLayout resolves the family through the registry and
 * applies size and style. Draw adds alignment, wrapping, ellipsis and clipping and renders into
 * the painter's cairo_t; the measuring calls read extents or line starts, and every layout is
 * unreffed before returning.
 */
#include "platform/gfx/text_renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

#include "platform/gfx/font_registry.h"

namespace kestry::platform {
namespace {

// One Pango font map over the registry's fontconfig set, and a context on
// it, shared by all text work under the registry's lock, so fonts added
// from another thread never change the set under a layout.
struct PangoState {
    // The same mutex as the registry's, so registry changes and text work never interleave; being
    // recursive, the registry can be called while it is held.
    std::recursive_mutex& mutex = FontRegistry::Instance().Mutex();
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    // The registry generation that the font map was last brought up to date with.
    uint64_t generation = 0;

    // Brings the font map up to date with the registry; false when text
    // cannot be drawn at all.
    bool Ready()
    {
        FontRegistry& registry = FontRegistry::Instance();
        if (!registry.NativeConfig()) return false;
        // First use creates a FreeType-backed font map pointed at the registry's FcConfig; the
        // context is made once and reused by every call.
        if (!fontMap) {
            fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            if (!fontMap) return false;
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), static_cast<FcConfig*>(registry.NativeConfig()));
            context = pango_font_map_create_context(fontMap);
            generation = registry.Generation();
        }
        // A newer registry generation tells the font map its configuration changed, so fonts
        // registered since are seen by later layouts.
        if (uint64_t g = registry.Generation(); g != generation) {
            pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
            generation = g;
        }
        return context != nullptr;
    }
};

PangoState& State()
{
    // A function-local static, constructed once on first use; C++ makes that initialisation
    // thread-safe.
    static PangoState state;
    return state;
}

void SetAntialias(PangoContext* context, TextAntialias aa)
{
    cairo_font_options_t* options = cairo_font_options_create();
    // Subpixel maps to subpixel antialiasing and every other value to grey; metric hinting is
    // always on.
    cairo_font_options_set_antialias(options,
                                     aa == TextAntialias::Subpixel ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// A layout for the text in the resolved family; null when the family
// resolves to nothing. Call under the state lock.
PangoLayout* MakeLayout(PangoContext* context, std::string_view text, const FontSpec& font)
{
    const ResolvedFamily resolved = FontRegistry::Instance().ResolveFor(font.family, text);
    // A non-positive pixel size is refused as well as an unresolved family, so no zero-size layout
    // is ever built.
    if (resolved.kind == FontResolution::None || font.pixelSize <= 0) return nullptr;

    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolved.family.c_str());
    // Absolute size is in Pango units: pixelSize 12 gives 12 * PANGO_SCALE (1024) = 12288, i.e. a
    // 12-pixel em.
    pango_font_description_set_absolute_size(desc, font.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, (font.style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (font.style & kFontItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    // An attribute list is built only when underline or strikeout is set; the layout keeps its own
    // reference, so the local one is released.
    if (font.style & (kFontUnderline | kFontStrikeout)) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (font.style & kFontUnderline)
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.style & kFontStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    // The length is passed explicitly, so the view need not be NUL-terminated.
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

PangoAlignment ToPango(HAlign a)
{
    switch (a) {
        case HAlign::Center:
            return PANGO_ALIGN_CENTER;
        case HAlign::Far:
            return PANGO_ALIGN_RIGHT;
        default:
            // Near, and any value not listed, aligns left.
            return PANGO_ALIGN_LEFT;
    }
}

}  // namespace

TextFormat TextFormat::FromDrawTextFlags(uint32_t flags)
{
    TextFormat f;
    // Centre wins over 0x2 and vertical centre over 0x8 when both are set; for example 0x25 gives
    // centre, vertical centre and single line, with clipping on since 0x100 is clear.
    f.hAlign = (flags & 0x1) ? HAlign::Center : (flags & 0x2) ? HAlign::Far : HAlign::Near;
    f.vAlign = (flags & 0x4) ? VAlign::Center : (flags & 0x8) ? VAlign::Bottom : VAlign::Top;
    f.wordWrap = (flags & 0x10) != 0;
    f.singleLine = (flags & 0x20) != 0;
    f.clip = (flags & 0x100) == 0;
    f.endEllipsis = (flags & (0x8000 | 0x40000)) != 0;
    return f;
}

bool TextRenderer::Draw(Painter& painter, const Rect& rect, std::string_view text, const FontSpec& font, Color colour,
                        const TextFormat& format)
{
    cairo_t* cr = static_cast<cairo_t*>(painter.NativeContext());
    // Returns false before taking the lock, so nothing is drawn for a painter without a context,
    // empty text, a fully transparent colour or an empty rectangle.
    if (!cr || text.empty() || colour.A() == 0 || rect.IsEmpty()) return false;

    PangoState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.Ready()) return false;
    SetAntialias(state.context, format.antialias);
    // Copies the target context's transform and font options into the shared context so the layout
    // is measured as it will be drawn.
    pango_cairo_update_context(cr, state.context);
    PangoLayout* layout = MakeLayout(state.context, text, font);
    if (!layout) return false;

    pango_layout_set_single_paragraph_mode(layout, format.singleLine);
    pango_layout_set_alignment(layout, ToPango(format.hAlign));
    // A set width lets Pango wrap, ellipsise and align the lines itself within the rectangle's
    // width.
    const bool fixedWidth = format.wordWrap || format.endEllipsis;
    if (fixedWidth) {
        pango_layout_set_width(layout, rect.Width() * PANGO_SCALE);
        if (format.wordWrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        if (format.endEllipsis) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            // Wrapped text is cut at the last line that fits; unwrapped
            // text stays on its lines.
            pango_layout_set_height(layout, format.wordWrap ? rect.Height() * PANGO_SCALE : -1);
        }
    }

    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    // Without a fixed width the layout is as wide as its longest line and
    // is placed in the rectangle here; with one, Pango aligns the lines.
    int x = rect.left;
    if (!fixedWidth) {
        // Example: rect left 10, right 110, text width 40 gives x = 10 + (100 - 40) / 2 = 40 for
        // centre and 110 - 40 = 70 for far; logical.x is then subtracted so the ink origin lands
        // there.
        if (format.hAlign == HAlign::Center) x = rect.left + (rect.Width() - logical.width) / 2;
        if (format.hAlign == HAlign::Far) x = rect.right - logical.width;
        x -= logical.x;
    }
    int y = rect.top;
    // Example: rect top 0, height 30, line height 14 gives y = (30 - 14) / 2 = 8; a text taller
    // than the rect gets a negative offset and is cut by the clip.
    if (format.vAlign == VAlign::Center) y = rect.top + (rect.Height() - logical.height) / 2;
    if (format.vAlign == VAlign::Bottom) y = rect.bottom - logical.height;
    y -= logical.y;

    // Save and restore keep the clip and source colour from leaking into the painter's later
    // drawing.
    cairo_save(cr);
    if (format.clip) {
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(cr);
    }
    cairo_set_source_rgba(cr, colour.R() / 255.0, colour.G() / 255.0, colour.B() / 255.0, colour.A() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    // Flushing makes the drawn text visible to raw Row reads of the target surface.
    painter.Target().Flush();
    return true;
}

bool TextRenderer::Draw(Surface& surface, const Rect& rect, std::string_view text, const FontSpec& font, Color colour,
                        const TextFormat& format)
{
    // A temporary Painter gives the surface a cairo context for this one call.
    Painter painter(surface);
    return Draw(painter, rect, text, font, colour, format);
}

Size TextRenderer::Measure(std::string_view text, const FontSpec& font, int wrapWidth)
{
    PangoState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.Ready() || text.empty()) return {};
    PangoLayout* layout = MakeLayout(state.context, text, font);
    if (!layout) return {};
    // Without a positive wrap width the layout has no width limit, so only line feeds start new
    // lines.
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {logical.width, logical.height};
}

std::vector<size_t> TextRenderer::LineStarts(std::string_view text, const FontSpec& font, int wrapWidth)
{
    PangoState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<size_t> out;
    if (!state.Ready() || text.empty() || wrapWidth <= 0) return out;
    PangoLayout* layout = MakeLayout(state.context, text, font);
    if (!layout) return out;
    // One paragraph, so line feeds do not break; WORD_CHAR breaks a word wider than the width
    // between characters.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    GSList* lines = pango_layout_get_lines_readonly(layout);
    // The first line is skipped since it starts at offset 0; start_index is a byte offset into the
    // UTF-8 text.
    for (GSList* l = lines ? lines->next : nullptr; l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        if (line->start_index > 0) out.push_back(static_cast<size_t>(line->start_index));
    }
    g_object_unref(layout);
    return out;
}

int TextRenderer::LineHeight(const FontSpec& font)
{
    PangoState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.Ready()) return 0;
    // A sample text is laid out only to read the font's logical line height.
    PangoLayout* layout = MakeLayout(state.context, "Ag", font);
    if (!layout) return 0;
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.height;
}

std::string TextRenderer::DrawnFamily(const FontSpec& font, std::string_view text)
{
    PangoState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.Ready()) return {};
    const ResolvedFamily resolved = FontRegistry::Instance().ResolveFor(font.family, text);
    if (resolved.kind == FontResolution::None) return {};
    // Italic is not set here, only family, size and weight; loading through the font map reveals
    // the family fontconfig actually picked, and a failed load returns empty.
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolved.family.c_str());
    pango_font_description_set_absolute_size(desc, font.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, (font.style & kFontBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    std::string out;
    if (PangoFont* f = pango_font_map_load_font(state.fontMap, state.context, desc)) {
        PangoFontDescription* d = pango_font_describe(f);
        if (const char* fam = pango_font_description_get_family(d)) out = fam;
        pango_font_description_free(d);
        g_object_unref(f);
    }
    pango_font_description_free(desc);
    return out;
}

}  // namespace kestry::platform
