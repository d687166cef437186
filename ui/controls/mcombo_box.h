#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/controls/mcontrol_font.h"
#include "ui/controls/mpanel.h"
#include "ui/popup/mpopup_wnd.h"

namespace kestry::ui {

// One entry of a combo box or its drop-down list.
struct ComboItem {
    std::string text;
    std::string icon;  // path; stored, not drawn
    platform::Color colour{0xFFFFFFFF};
    long data = 0;
    platform::Rect rect;
};

// The list inside a combo box's drop-down: 30-pixel rows, the hovered and
// the selected row filled with the selection colour. A release on the
// selected row reports (2, row, 19) to the pop-up. More than 8 rows show
// the vertical scroll bar.
class CComboBoxList : public MPanel {
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kVisibleRows = 8;
    static constexpr int kWheelSteps = 6;
    static constexpr platform::Color kHighlightText{0xFF191919};
    static constexpr platform::LParam kChoiceMark = 19;

    CComboBoxList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);

    const char* GetClassNameW() const override { return "CComboBoxList"; }
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlScroll(int type, bool down, platform::Point p) override;

    void SetItems(std::vector<ComboItem> items);
    int GetItemCount() const;
    void SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hovered; }
    // The pixels the rows are moved up by the scroll bar.
    int ScrollOffset() const;

protected:
    int RowAt(platform::Point p) const;

    mutable std::recursive_mutex m_itemLock;
    std::vector<ComboItem> m_items;
    int m_hovered = -1;
    int m_selected = -1;
};

// The drop-down pop-up ("ComboWnd"): a layered window with the nine-grid
// background that holds one CComboBoxList (id 88) and passes its choice to
// the combo as (0, 2, row, 19). When its window goes it reports code 22.
class CComboBoxWnd : public MPopupWnd {
public:
    static constexpr uint32_t kListId = 88;
    static constexpr int kBackCorner = 6;

    explicit CComboBoxWnd(MObject* combo) { m_parentObject = combo; }

    const char* GetClassNameW() const override { return "CComboBoxWnd"; }
    void InitUI(const Rect& client) override;
    LResult OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam) override;
    LResult PostNcDestroy() override;
    CComboBoxList* GetList() const { return m_list; }
    // Set before the window is made: the background image and scroll ids.
    void SetBackImage(const std::string& file) { m_backFile = file; }
    void SetBackImage(uint32_t id, const std::string& type)
    {
        m_backId = id;
        m_backType = type;
    }

protected:
    CComboBoxList* m_list = nullptr;
    std::string m_backFile;
    uint32_t m_backId = 0;
    std::string m_backType;
};

// The drop-down list: four cached faces (cell i of the skin with edges 6,
// 6, 32, 6, the arrow in the right 32 pixels) and the selected item's text.
// A click opens the pop-up below it; choosing a row selects it and reports
// code 2 with the row. A click while the pop-up is open only closes it.
class MComboBox : public MControlFont {
public:
    enum { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    static constexpr int kPopupGap = 2;
    static constexpr int kPopupMargin = 12;
    static constexpr uint32_t kPopupClosed = 22;

    MComboBox(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible, bool enabled);
    ~MComboBox() override;

    const char* GetClassNameW() const override { return "MComboBox"; }
    // The pop-up's choice (code 2) and its closing (code 22).
    platform::LResult OnBaseMessage(uint32_t id, uint32_t code, platform::WParam w, platform::LParam l) override;
    platform::LResult OnWindowMessage(uint32_t message, platform::WParam w, platform::LParam l) override;
    void DrawControl(platform::Painter& dc, const platform::Rect& clip) override;
    void SetControlEnabled(bool enabled) override;
    void SetControlRect(const platform::Rect& rect) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;

    // Appends; returns the new index.
    int AddItem(const std::string& text, long data = 0, const std::string& icon = std::string(),
                platform::Color colour = platform::Color{0xFFFFFFFF});
    // Before `index`; at the end for -1 or an empty list; -1 for an index
    // below -1 or past the last item. Returns the index of the last item.
    int InsertItem(int index, const std::string& text, long data = 0, const std::string& icon = std::string(),
                   platform::Color colour = platform::Color{0xFFFFFFFF});
    bool SetItemData(int index, long data);
    long GetItemData(int index) const;
    bool SetItemText(int index, const std::string& text);
    std::string GetItemText(int index) const;
    // -1 clears the text; an index outside -1 .. count - 1 selects 0.
    void SetCurSel(int index);
    int GetCurSel() const { return m_selected; }
    bool DeleteItem(int index);
    void DelAllItems();
    long GetCurData() const;
    int FindData(long data) const;
    // Selects the first item with that data: 1, or 0 (selection kept) when none.
    int SelectData(long data);
    int GetItemCount() const;
    void SetTextColorEx(platform::Color normal, platform::Color hovered);
    void SetBackImage(const std::string& file);
    void SetBackImage(uint32_t id, const std::string& type);
    void SetScrollResID(uint32_t vertical, uint32_t horizontal);
    // In dialog coordinates; the control inset by 3 when not set.
    void SetTextRect(const platform::Rect& rect);
    void SetShowModeMID(int left, int top, int right, int bottom);

    int GetState() const { return m_state; }
    bool IsPopupOpen() const { return m_popupOpen; }
    CComboBoxWnd* GetPopup() const { return m_popup.get(); }
    // The text shown (the selected item's).
    std::string GetShownText() const;

protected:
    static constexpr uint32_t kDeferredFree = 1;
    void SetState(int state);
    // Opens the pop-up, or only closes an existing one; true when it opened.
    bool OpenPopup();
    void RenderFace(platform::Painter& p, int face, const platform::Rect& faceRect);
    platform::Rect TextRect() const;

    mutable std::recursive_mutex m_itemLock;
    std::vector<ComboItem> m_items;
    int m_selected = -1;
    int m_state = kNormal;
    bool m_popupOpen = false;
    std::unique_ptr<CComboBoxWnd> m_popup;
    // A pop-up closed by a choice, freed once its window is gone.
    std::unique_ptr<CComboBoxWnd> m_closing;
    std::string m_backFile = "img_combobox_bkg.png";
    uint32_t m_backId = 0;
    std::string m_backType;
    uint32_t m_scrollV = 0, m_scrollH = 0;
    platform::Rect m_textRect;
    platform::Color m_hoverColour{0xFFFFFFFF};
    platform::Color m_pressedColour{0xFF191919};
    platform::Color m_disabledColour{0xFF808080};
    int m_mid[4] = {6, 6, 32, 6};
};

}  // namespace kestry::ui
