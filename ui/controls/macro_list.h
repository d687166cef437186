#pragma once

#include <string>
#include <vector>

#include "ui/controls/row_list.h"

namespace kestry::ui {

// The list of stored macros (and texts): rows 36 pixels high drawn with the
// row image (cell 0 normal, cell 1 hovered, selected or being edited), a
// "more" image at the right of each row (cell 2 on the selected row) and the
// name. Only the rows that show are drawn; the vertical bar appears when the
// rows are higher than the list.
//
// Input: a press on a row selects it and closes the edit; the release on it
// reports code 9 over the more image, else code 2 (wParam 0, lParam 0); a
// double click selects the row and, with in-place editing enabled, opens an
// edit window ("EditWindow") over its name. Closing that edit with another
// text renames the row and reports code 29 with lParam = the row. A right
// release reports code 5 with wParam = the row under the pointer (-1 when
// none). The wheel scrolls by ten bar steps.
//
// The macro page fills the list from the device worker (see RowList).
class MacroList : public RowList {
public:
    struct Item {
        std::string text;
        int image = -1;
        long data = 0;
        platform::Rect rect;  // row rectangle of the last drawing (dialog coordinates)
    };

    static constexpr int kDefaultRowHeight = 36;
    static constexpr platform::Color kDefaultTextColour{0xFFB8D3EF};
    static constexpr uint32_t kEditTextColour = 0x50533D;  // COLORREF
    static constexpr uint32_t kEditBackColour = 0xFFFFFF;  // COLORREF

    MacroList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "MacroList"; }

    // ---- Items ----
    int AddString(const std::string& text, int image = -1);
    int AddString(const std::string& text, long data, int image);
    // Before `index`; -1 or an empty list appends. -1 (nothing added) for
    // an index below -1 or past the last row; otherwise the index of the
    // last row.
    int InsertString(int index, const std::string& text, int image, long data);
    // 1, or 0 outside the list.
    bool DeleteItem(int index);
    void DeleteAllItems();
    // -1 .. count - 1; anything else selects 0 (-1 in an empty list).
    // Repaints when it changed.
    void SetCurSel(int index);
    bool SetItemData(int index, long data);
    long GetItemData(int index) const;  // 0 outside
    // Selects the first row with that data; its index, or -1 (nothing changes).
    int SetCurData(long data);
    long GetCurData() const;  // 0 without a selection
    int FindString(const std::string& text) const;
    int FindItemData(long data) const;
    std::string GetItemText(int index) const;  // empty outside
    // Changes the text without a repaint; false outside.
    bool ModifyItemString(int index, const std::string& text);
    // Exchanges two rows; false for an index outside.
    bool SwapItem(int a, int b);
    std::vector<Item> Items() const;

    // ---- Images and edit ----
    // The more image: `states` cells (the program's has 4).
    bool SetEditImage(const std::string& file, int states);
    // Where the more image lies in row `index` (dialog coordinates); empty
    // outside the list or without the image.
    platform::Rect GetMoreRect(int index) const;
    void EnableShowEdit(bool enable) { m_showEdit = enable; }
    bool IsShowEditEnabled() const { return m_showEdit; }
    // Opens the edit over the selected row's name (in-place editing on and
    // the list enabled).
    void ShowEdit();
    // Closes it; a changed text renames the row (code 29, lParam = row).
    void HideEdit() { CloseEdit(); }

    // ---- MControl ----
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDblClk(uint32_t keys, platform::Point p) override;
    int OnControlRButtonUp(uint32_t keys, platform::Point p) override;

protected:
    int CountLocked() const override { return static_cast<int>(m_items.size()); }
    void RenderLocked(platform::Painter& dc, const platform::Rect& face, int offset) override;
    void OnEditClosed(int row, const std::string& text) override;

private:
    // The more image's place in `row` (any coordinates of the row).
    platform::Rect MoreRectIn(const platform::Rect& row) const;
    int Hovered(platform::Point p) const;

    std::vector<Item> m_items;
    const ImgResInfo* m_moreImage = nullptr;
    bool m_showEdit = false;
};

}  // namespace kestry::ui
