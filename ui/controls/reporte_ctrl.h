#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/colour.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// The row of report-rate choices: one item per rate with a coloured strip
// and its text. A press selects an item (code 1, wParam = index), the
// release chooses it (code 2, wParam = index). Items live under the
// control's lock: the page refreshes them from the device worker.
class ReporteCtrl : public MPanel {
public:
    struct Item {
        std::string text;
        int key = 0;
        platform::ColorRef colour;
        platform::Rect rect;  // control coordinates
    };

    ReporteCtrl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "ReporteCtrl"; }

    int AddItem(const std::string& text, int key, platform::ColorRef colour);
    void DeleteAllItems();
    int GetItemCount() const;
    // Repaints when the selection changes; an index outside the list is ignored.
    void SetSelectItem(int index);
    int GetSelectItem() const;
    int GetHoverItem() const;
    // Selects the first item with that key (nothing when none has it).
    void SetSelectItemValue(int key);
    int GetItemKeyValue(int index) const;         // 0 outside the list
    std::string GetItemKeyName(int index) const;  // empty outside the list
    void SetItemText(int index, const std::string& text);

    // ---- MControl ----
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

private:
    // The face at r (the control's rectangle, or its place in the render cache).
    void Render(platform::Painter& dc, const platform::Rect& r);
    int HitLocked(platform::Point p) const;
    int Click(platform::Point p, uint32_t code);

    mutable std::mutex m_lock;
    std::vector<Item> m_items;
    int m_hover = -1;
    int m_select = -1;
};

}  // namespace kestry::ui
