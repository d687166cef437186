#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ui/controls/inplace_edit.h"
#include "ui/controls/mpanel.h"

namespace kestry::ui {

// A list of centred rows (36 pixels by default) with hover and selection
// highlights. A release on a row reports code 2, a right release code 5
// with the row. With in-place editing enabled a right press opens an edit
// window ("EditWindow") over the row; closing it with a changed text
// renames the row and reports code 29 with lParam = the row.
class DListBox : public MPanel {
public:
    static constexpr int kDefaultRowHeight = 36;
    static constexpr int kWheelSteps = 10;
    static constexpr uint32_t kHighlightTextColour = 0x050505;  // COLORREF

    DListBox(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);
    ~DListBox() override;

    const char* GetClassNameW() const override { return "DListBox"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int SetControlFocus(bool focus) override;
    void SetControlVisible(bool visible) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDblClk(uint32_t keys, platform::Point p) override;
    int OnControlRButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlRButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;

    int AddString(const std::string& text, int image = -1);
    int AddString(const std::string& text, long data, int image);
    // Before `index` (at the end for -1 or past the end); returns the index used.
    int InsertString(int index, const std::string& text, int image, long data);
    bool SetItemData(int index, long data);
    long GetItemData(int index) const;
    bool ModifyItemString(int index, const std::string& text);
    int FindString(const std::string& text) const;
    int FindItemData(long data) const;
    int GetItemCount() const;
    // Selects the first row with that data; its index or -1.
    int SetCurData(long data);
    long GetCurData() const;
    // -1 .. count - 1, anything else selects 0.
    void SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    int GetHoverItem() const { return m_hovered; }
    void SetItemHeight(int height);
    int GetItemHeight() const { return m_rowHeight; }
    bool DeleteItem(int index);
    void DeleteAllItems();
    // The row's rectangle in dialog coordinates (scrolled); empty outside.
    platform::Rect GetItemRect(int index) const;
    std::string GetItemText(int index) const;
    bool SwapItem(int a, int b);
    void EnableShowEdit(bool enable) { m_showEdit = enable; }
    // Opens the edit window over the selected row.
    void ShowEdit();
    // Closes it; a changed text renames the row (code 29, lParam = row).
    void HideEdit();
    int GetEditItem() const { return m_edited; }
    InplaceEdit& GetInplaceEdit() { return m_edit; }
    void SetImageList(void*) {}

private:
    struct Item {
        std::string text;
        int image = -1;
        long data = 0;
    };
    int ScrollOffset() const;
    int RowAt(platform::Point p) const;
    void SetHover(int row);
    void Select(int row);
    void Changed();

    mutable std::recursive_mutex m_itemLock;
    std::vector<Item> m_items;
    int m_hovered = -1;
    int m_selected = -1;
    int m_edited = -1;
    int m_rowHeight = kDefaultRowHeight;
    bool m_showEdit = false;
    InplaceEdit m_edit;
};

}  // namespace kestry::ui
