#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui {

enum TAB_TYPE { TAB_TYPE_HORIZONTAL = 0, TAB_TYPE_VERTICAL = 1 };

// One tab: its icon strip, text, id, place and the page it shows.
struct TabItemInfo {
    bool visible = true;
    const ImgResInfo* icon = nullptr;
    int iconWidth = 0;  // one cell
    int iconHeight = 0;
    int iconCells = 3;
    platform::Rect rect;  // empty while hidden
    std::string text;
    std::string tooltip;  // shown over the tab; the text when empty
    uint32_t id = 0;
    MControl* page = nullptr;  // owned elsewhere; may be null
    int initialWidth = 0;
};

// The column of page tabs (vertical type) with icons and texts, or a row of
// icon tabs (horizontal type). Selecting a tab reports code 1 with its index
// and then shows its page and hides the others.
//
// The vertical column is drawn from a render cache of three columns, each
// as large as the control: every item normal (0), hovered (1) and selected
// (2); the bar is column 0 with the hovered item's rectangle copied from
// column 1 and the selected item's from column 2.
class MTabCtrl : public MControlFont {
public:
    static constexpr int kIconSize = 26;
    static constexpr int kIconLeft = 20;
    static constexpr int kTextLeft = 70;
    static constexpr int kHorizontalIconTop = 10;

    MTabCtrl(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "MTabCtrl"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlRect(const platform::Rect& rect) override;
    int OnCheckMouseResponse(uint32_t keys, platform::Point p) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;
    int OnControlKeyDown(uint32_t vk, uint32_t repeat, uint32_t modifiers) override;

    // Appends a tab; the icon (cells: -1 means 3) comes from the skin folder.
    // The item's initial width is `width`, else the icon cell width, else the
    // effective item width. Returns 1.
    int InsertItem(uint32_t id, const std::string& text, const std::string& iconFile, MControl* page, int iconCells,
                   int width);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null outside the list.
    const TabItemInfo* GetItemInfo(int index) const;
    // The item's id; 0 outside the list.
    uint32_t GetItemID(int index) const;
    void SetItemText(int index, const std::string& text);
    void SetItemVisible(int index, bool visible);
    bool GetItemVisible(int index) const;
    void DeleteItem(int index);
    // Selects a tab: nothing for the selected index or one outside the list.
    // Otherwise code 1 (wParam = index), then the pages switch. Returns the
    // previous selection.
    int SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hovered; }
    void SetTabType(int type);
    int GetTabType() const { return m_type; }
    void SetTabCtrlWidth(int width);
    void SetTabCtrlHeight(int height);
    // Effective item height: `height` when minimum is 0, else the free
    // height shared among the items, kept within minimum .. height.
    void SetItemHeight(int height, int minimum, bool refresh);
    void SetItemWidth(int width, int minimum, bool refresh);
    void SetLeftRightPading(int left, int right);
    void SetTopBottomPading(int top, int bottom);
    void SetTabTooltip(int index, const std::string& text);
    void ClearTabTooltip();
    void EnableTabTooltip(bool enable) { m_tooltips = enable; }
    void EnableAnimateChangeTab(bool enable) { m_animate = enable; }
    // Makes a page control through the parent's factory (dialog or panel).
    MControl* CreatePanel(const std::string& className, uint32_t id, const platform::Rect& rect);
    int GetCtrlWidth() const { return ItemWidth(); }
    int GetCtrlHeight() const { return ItemHeight(); }

    // Lays the items out again (after a change of size, padding or items).
    void LayoutItems();

protected:
    int ItemWidth() const;
    int ItemHeight() const;
    int ItemAt(platform::Point p) const;
    void SetHover(int index);
    void RenderColumns();
    void RenderColumn(platform::Painter& p, int column, int offsetX);

    int m_type = TAB_TYPE_VERTICAL;
    std::vector<TabItemInfo> m_items;
    int m_hovered = -1;
    int m_selected = -1;
    int m_previous = -1;
    int m_tabWidth = 0;
    int m_tabHeight = 0;
    int m_widthSetting = 0, m_widthMinimum = 0, m_itemWidth = 0;
    int m_heightSetting = 0, m_heightMinimum = 0, m_itemHeight = 0;
    int m_padLeft = 0, m_padRight = 0, m_padTop = 0, m_padBottom = 0;
    bool m_tooltips = true;
    bool m_animate = false;
    platform::Point m_lastPoint{-1, -1};
};

}  // namespace kestry::ui
