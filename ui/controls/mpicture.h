#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"
#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// How MPicture draws its image (always its first cell).
enum enumShowMode {
    SHOW_MODE_ALIGN = 0,      // own size, placed by the alignment
    SHOW_MODE_TILE = 1,       // tiled from the top-left, cut at the edges
    SHOW_MODE_STRETCH = 2,    // stretched over the control
    SHOW_MODE_NINE_GRID = 3,  // nine-grid, square corners of the mode's value
    SHOW_MODE_MID = 4,        // nine-grid with the four edges of SetShowModeMID
    SHOW_MODE_CUSTOM = 5,     // the custom source rectangle stretched over the control
};

// A picture. Its image is loaded from disk, not through the dialog's image
// cache, so a page may change it freely; pictures showing the same file share
// one decoded image while any of them shows it (a page's frames, for one).
class MPicture : public MControlFont {
public:
    MPicture(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MPicture"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;

    // A file below the skin folder; replaces the image and repaints. False
    // when it does not load (the control then shows no image).
    bool SetImage(const std::string& file, int cells) override;
    // A resource of the program, the same way.
    bool SetImage(uint32_t id, const std::string& type, int cells) override;
    // False (and nothing) when the mode (and, for mode 3, the value) is
    // unchanged; otherwise stores both and repaints.
    bool SetShowMode(int mode, int value);
    void SetShowModeMID(int left, int top, int right, int bottom);
    void SetCustomRect(const platform::Rect& source);
    int GetShowMode() const { return m_showMode; }
    int GetShowModeValue() const { return m_showValue; }
    bool HasImage() const { return m_picture != nullptr; }
    const platform::Image* GetPicture() const { return m_picture.get(); }

private:
    bool TakeImage(std::shared_ptr<const platform::Image> image, int cells, const std::string& path);
    void Render(platform::Painter& p, const platform::Rect& face) const;

    std::shared_ptr<const platform::Image> m_picture;
    int m_cells = 1;
    int m_showMode = SHOW_MODE_ALIGN;
    int m_showValue = 4;
    platform::Insets m_edges;
    platform::Rect m_customRect;
};

// Pictures under the names the factories also know.
class CPhotoFrame : public MPicture {
public:
    using MPicture::MPicture;
    const char* GetClassNameW() const override { return "CPhotoFrame"; }
};
class CSliderPicture : public MPicture {
public:
    using MPicture::MPicture;
    const char* GetClassNameW() const override { return "CSliderPicture"; }
};

}  // namespace kestry::ui
