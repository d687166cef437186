#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ui/controls/mpanel.h"

namespace kestry::ui {

// The callouts of the mouse picture on the key page: per button a line
// between two points, a dot at the button and a label box showing what the
// button does. For side 1 the button is at the first point and the box right
// of the second; otherwise the button is at the second point and the box left
// of the first. The box is 66 pixels wide, wider when its text needs it; it
// is the label image (two cells: normal, highlighted) as a nine-grid.
// Hovered and selected buttons are drawn in the library's highlight colour
// with dark label text. The control must be large enough for the boxes: it
// draws nothing outside its rectangle.
//
// A press inside the control selects the label under the pointer (-1 when
// none) and reports code 1 with wParam = that index; the release inside,
// when a button is selected, selects the label under the pointer and
// reports code 2 with wParam = that index. A disabled control takes no mouse.
//
// The key page sets texts and the selection from the device worker after a
// device read: the items live under the control's lock.
class MouseCtrl : public MPanel {
public:
    struct Item {
        std::string text;
        int key = 0;
        int side = 0;           // 1: label right of the line; others: left of it
        platform::Point first;  // at the button (control coordinates)
        platform::Point second;
        platform::Rect labelRect;  // label box of the last drawing (control coordinates)
    };

    static constexpr int kLabelFontSize = 12;
    static constexpr platform::Color kHighlightTextColour{0xFF050505};

    MouseCtrl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "MouseCtrl"; }

    // Appends a button; returns its index.
    int AddItem(const std::string& text, int key, int side, platform::Point first, platform::Point second);
    void DeleteAllItems();
    int GetItemCount() const;
    // Repaints when it changed; any index is taken (-1 for none).
    void SetSelectItem(int index);
    int GetSelectItem() const;
    int GetHoverItem() const;
    // Ignored outside the list; repaints when it changed.
    void SetItemText(int index, const std::string& text);
    std::string GetItemText(int index) const;
    // The text of the first button with that key; nothing when none has it.
    void SetItemKeyDesc(int key, const std::string& text);
    // The key of a button; 0 outside the list.
    int GetItemKeyValue(int index) const;
    // A copy of the buttons.
    std::vector<Item> Items() const;
    // Drawing scale of the callout sizes (1 unless a page scales).
    void SetScaleValue(double scale);
    double GetScaleValue() const;
    // The label box of a button (control coordinates) as drawn in its
    // current state; empty outside the list.
    platform::Rect GetLabelRect(int index) const;

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    // The label box of `item` (control coordinates) (lock held).
    platform::Rect LabelBoxLocked(const Item& item, bool highlighted) const;
    platform::FontSpec LabelFontLocked() const;
    bool HighlightedLocked(int index) const { return index == m_hover || index == m_select; }
    // The button whose label contains p (dialog coordinates), or -1 (lock held).
    int HitLocked(platform::Point p) const;
    int Scaled(double value) const;

    mutable std::mutex m_lock;
    std::vector<Item> m_items;
    int m_hover = -1;
    int m_select = -1;
    double m_scale = 1.0;
};

}  // namespace kestry::ui
