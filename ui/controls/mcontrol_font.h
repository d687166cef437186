#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/text_renderer.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/img_res_info.h"

namespace kestry::ui {

// Text alignment values (those of the classic DrawText flags).
inline constexpr uint32_t kAlignLeft = 0;
inline constexpr uint32_t kAlignCenter = 1;
inline constexpr uint32_t kAlignRight = 2;
inline constexpr uint32_t kAlignTop = 0;
inline constexpr uint32_t kAlignVCenter = 4;
inline constexpr uint32_t kAlignBottom = 8;

// A control with a title, a font, a text colour, an alignment and a skin
// image: the base of every control that shows text or an image. The font
// family and size start as Manager's defaults at construction.
class MControlFont : public MControl {
public:
    MControlFont(MObject* parent, uint32_t id, const platform::Rect& rect, const std::string& title, bool visible,
                 bool enabled, bool response);

    const char* GetClassNameW() const override { return "MControlFont"; }

    // ---- Overridables ----
    virtual void SetTextFont(const std::string& family);
    virtual void SetTextColor(platform::Color colour);
    // An image resource of the program (Manager::GetInstance) with `states` cells.
    virtual bool SetImage(uint32_t id, const std::string& type, int states);
    // A skin image (relative to the skin folder). False without a manager or
    // when it does not load; the previous image stays then.
    virtual bool SetImage(const std::string& file, int states);
    virtual void SetControlTitle(const std::string& title) { m_title = title; }
    virtual const std::string& GetControlTitle() const { return m_title; }

    // ---- Title and font ----
    // Stores the title and repaints (redraw) when visible.
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return GetControlTitle(); }
    void SetFont(const std::string& family, int size, uint32_t style);
    void SetFontName(const std::string& family) { SetTextFont(family); }
    const std::string& GetFontName() const { return m_fontName; }
    // The font size in pixels.
    void SetFontWidth(int size);
    int GetFontWidth() const { return m_fontWidth; }
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strikeout.
    void SetFontStyle(uint32_t style);
    uint32_t GetFontStyle() const { return m_fontStyle; }
    platform::Color GetTextColor() const { return m_textColor; }

    // ---- Alignment (each setter repaints when the value changed and the control is visible) ----
    // Horizontal: 0 left, 1 centre, 2 right.
    void SetAlignment(uint32_t h);
    // Vertical: 0 top, 4 centre, 8 bottom.
    void SetVAlignment(uint32_t v);
    void SetAlignment(uint32_t h, uint32_t v);
    uint32_t GetAlignment() const { return m_hAlign; }
    uint32_t GetVAlignment() const { return m_vAlign; }
    // Kept for callers; text is always drawn grey-scale anti-aliased.
    void SetTextRenderingHint(int hint) { m_renderingHint = hint; }

    // ---- Image ----
    void SetImageCount(int states) { m_imageCount = states; }
    int GetImageCount() const { return m_imageCount; }
    // The size of one cell of the image (0 x 0 without one).
    platform::Size GetImageSize() const { return {m_imageWidth, m_imageHeight}; }
    const std::string& GetImagePath() const { return m_imagePath; }
    // The image record (shared through the manager's cache); null without one.
    const ImgResInfo* GetImage() const { return m_image; }

    // ---- Drawing helpers ----
    // The family to draw `name` with (a manager's private font of that name, else the name).
    std::string GetFontFamily(const std::string& name) const;
    // The font as set: resolved family, size in pixels, style bits.
    platform::FontSpec GetGDIFont() const;
    // The text format for the alignment: single line unless multiLine.
    platform::TextFormat GetTextFormat(bool multiLine = false) const;
    // Draws `text` in `rect` with the control's font, alignment and colour.
    bool DrawText(platform::Painter& dc, const platform::Rect& rect, const std::string& text, platform::Color colour,
                  bool multiLine = false) const;
    // Draws cell `index` of the image stretched over `dst`.
    void DrawImageCell(platform::Painter& dc, int index, const platform::Rect& dst) const;

protected:
    // A setting that changes the text's look: caches are stale.
    void FontChanged();

    std::string m_title;
    std::string m_fontName;
    std::string m_imagePath;
    int m_fontWidth = 14;
    platform::Color m_textColor{0xFFFFFFFF};
    uint32_t m_fontStyle = 0;
    uint32_t m_hAlign = kAlignLeft;
    uint32_t m_vAlign = kAlignVCenter;
    int m_renderingHint = 5;
    bool m_useGdi = false;
    const ImgResInfo* m_image = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_imageCount = 4;
};

}  // namespace kestry::ui
