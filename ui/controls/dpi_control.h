#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "ui/controls/inplace_edit.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// The row of DPI levels: one item per level with its colour band, its label
// "DPI n" and its value. A click selects a level (code 2), a click on the
// colour band also makes it the colour item (code 9), and a press on the
// value opens an in-place edit window ("ValueEditWnd2", code 30) whose
// closing (code 29) takes the typed value.
//
// The device worker selects levels and sets values from its own thread: the
// items live under the control's lock; an edit open at that moment is closed
// on the UI thread.
class DPIControl : public MPanel {
public:
    struct Item {
        int dpi = 0;
        platform::ColorRef colour;
        platform::Rect rect;      // control coordinates
        platform::Rect editRect;  // control coordinates
    };

    static constexpr int kItemWidth = 110;
    static constexpr int kItemPitch = 130;
    static constexpr int kBandHeight = 40;  // presses above this hit the colour band
    // Values GetDPIValue gives before the first and after the last item.
    static constexpr int kLowestDpi = 50;
    static constexpr int kHighestDpi = 26000;
    // The deferred call (ui/controls/deferred_call.h) that closes the edit on the UI thread.
    static constexpr uint32_t kDeferCloseEdit = 1;

    DPIControl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);
    ~DPIControl() override;

    const char* GetClassNameW() const override { return "DPIControl"; }

    // ---- Items ----
    int AddItem(int dpi, platform::ColorRef colour);
    void ClearList();
    int GetItemCount() const;
    // Ignored for an index outside the list.
    void SetDPIValue(int index, int dpi);
    void SetDPIColorValue(int index, platform::ColorRef colour);
    platform::ColorRef GetDPIColorValue(int index) const;  // 0 outside the list
    // 50 for a negative index, 26000 past the last item.
    int GetDPIValue(int index) const;
    // Closes the edit, selects, repaints. Any thread.
    void SetSelectItem(int index);
    int GetSelectItem() const;
    int GetHoverItem() const;
    int GetColorItem() const;

    // ---- In-place edit (UI thread) ----
    // The title is the edit's text: SetTitle shows a corrected value in it.
    void SetControlTitle(const std::string& title) override;
    // The edit's text while it is shown, else the last text shown in it.
    std::string GetEditText() const;
    void SetEditText(const std::string& text);
    void ShowEdit();
    void HideEdit();
    bool IsEditVisible() const;
    platform::Hwnd GetEditHwnd() const;
    // The edit's font: "Arial" at the control's size and style.
    platform::FontSpec GetDefaultFont() const;
    platform::ColorRef GetEditBKColor() const { return platform::ColorRef{0xFFFFFF}; }
    platform::ColorRef GetEditTextColor() const { return platform::ColorRef{0xFFFFFF}; }

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int SetControlFocus(bool focus) override;
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    // The item under p (dialog coordinates), or -1 (lock held).
    int HitLocked(platform::Point p) const;
    static Item MakeItem(int index, int dpi, platform::ColorRef colour, int height);
    void SetCursorFor(bool overItem);
    bool OnUiThread() const;

    mutable std::mutex m_lock;
    std::vector<Item> m_items;
    int m_hover = -1;
    bool m_belowBand = false;
    int m_select = 0;
    int m_colorItem = -1;

    InplaceEdit m_edit;  // UI thread only
    std::atomic<bool> m_editOpen{false};
    int m_editItem = -1;  // the item the open edit belongs to
    std::string m_editText;
    bool m_closing = false;
};

}  // namespace kestry::ui
