#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "ui/controls/row_list.h"

namespace kestry::ui {

// The list behind KeyFuncType and KeyFuncValue: full-width rows stacked from
// the top, each a text with the value the program stores (data) and, in the
// kind list, an icon. The hovered and the selected row draw their text in
// the library's highlight colour (and their icon's second cell). A press on
// a row selects it; the release on it reports code 2 with wParam 0 and
// lParam = the selected row. The pointer is a hand over the rows.
//
// The key page fills and selects these lists from the device worker after a
// device read: every operation takes the list's lock.
class KeyFuncList : public RowList {
public:
    struct Item {
        std::string text;
        int data = 0;
        // The icon strip (two cells of half its width: normal, highlighted);
        // null when the file did not load.
        std::shared_ptr<const platform::Image> icon;
        platform::Size cell;  // one cell of the icon
        platform::Rect rect;  // row rectangle of the last drawing (dialog coordinates)
    };

    KeyFuncList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, int rowHeight, bool showIcons);

    // Appends a row; `iconFile` (relative to the skin folder) is loaded when
    // it exists. Marks the list for redrawing without asking for a repaint:
    // a page adds all rows, then shows them. Returns the row's index.
    int AddItem(const std::string& text, int data, const std::string& iconFile = std::string());
    // No rows, no hover, no selection.
    void ClearList();
    // Selects the first row with that data; nothing when none has it.
    void SetCurData(int data);
    // Data of the selected row; 0 when nothing is selected.
    int GetCurData() const;
    // 0 outside the list.
    int GetItemData(int index) const;
    // -1 .. count - 1 (others are ignored); repaints when it changed.
    void SetSelectItem(int index);
    int GetSelectItem() const { return GetCurSel(); }
    // Ignored outside the list; repaints when it changed.
    void SetItemText(int index, const std::string& text);
    // Empty outside the list.
    std::string GetItemText(int index) const;
    // A copy of the rows.
    std::vector<Item> Items() const;
    bool ShowsIcons() const { return m_showIcons; }

    // ---- MControl ----
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

protected:
    int CountLocked() const override { return static_cast<int>(m_items.size()); }
    void RenderLocked(platform::Painter& dc, const platform::Rect& face, int offset) override;

private:
    std::vector<Item> m_items;
    bool m_showIcons;
};

}  // namespace kestry::ui
