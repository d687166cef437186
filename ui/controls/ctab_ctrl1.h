#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

// A list of sections, one 60-pixel row each, that shows the page of the
// selected row. A release on a row selects it and reports code 2 with
// lParam = the row. The item list has its own lock (drawing included).
class CTabCtrl1 : public MControlFont {
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kCorner = 8;

    CTabCtrl1(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CTabCtrl1"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlSetCursor(uint32_t keys, platform::Point p) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // Appends a row; returns its index.
    int AddItem(const std::string& text, int data, MControl* page);
    // Forgets every row; hover and selection -1.
    void ClearList();
    // A change hides every page and shows that of row `index` (none for an
    // index outside the list, which is still taken as the selection).
    void SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hovered; }
    void SetItemText(int index, const std::string& text);
    std::string GetItemText(int index) const;
    int GetItemData(int index) const;
    int GetItemCount() const;

private:
    struct Item {
        std::string text;
        int data = 0;
        MControl* page = nullptr;
    };
    platform::Rect RowRect(int index) const;
    int RowAt(platform::Point p) const;

    mutable std::recursive_mutex m_itemLock;
    std::vector<Item> m_items;
    int m_hovered = -1;
    int m_selected = -1;
};

}  // namespace kestry::ui
