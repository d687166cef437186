#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/row_list.h"

namespace kestry::ui {

// One recorded macro event, as the event list shows it.
struct RecordItem {
    std::string text;     // what the row shows
    int type = 0;         // 1 delay row; 2/3 key press/release; 4/5 button press/release; ...
    int key = 0;          // key or button code
    int delay = 0;        // milliseconds after the event
    int stamp = 0;        // time stamp pairing a press with its release; 0 = none
    platform::Rect rect;  // row rectangle of the last drawing (dialog coordinates)
};

// The list of a macro's recorded events: rows as in MacroList, each with
// its number, an event icon (cells 0/1 keyboard, 2/3 mouse and other
// events, 4/5 delay rows; the odd cell when highlighted), the event's text
// and its delay. A row is highlighted when it is selected or carries the
// selected time stamp (so a press lights up with its release).
//
// Input: a press inside selects the row under the pointer (-1 when none),
// takes its stamp as the selected stamp, closes the edit and reports code 1
// with wParam = the row; the release on a row reports code 9 over its more
// image, else code 2; a double click opens the delay edit over the row's
// delay; a right release reports code 5 with wParam = the row (-1 when
// none). Closing the delay edit stores its number, kept within 10 ..
// 65535, as the row's delay when it differs, and reports code 29 with
// lParam = the row.
//
// The macro page fills the list from the device worker (see RowList).
class CRecordList : public RowList {
public:
    static constexpr int kDefaultRowHeight = 36;
    static constexpr int kMinDelay = 10;
    static constexpr int kMaxDelay = 65535;
    static constexpr size_t kDelayDigits = 5;
    static constexpr uint32_t kEditTextColour = 0x50533D;  // COLORREF
    static constexpr uint32_t kEditBackColour = 0xFFFFFF;  // COLORREF

    CRecordList(MObject* parent, uint32_t id, const platform::Rect& rect, bool visible);

    const char* GetClassNameW() const override { return "CRecordList"; }

    // ---- Rows ----
    // Appends a row; returns its index.
    int AddString(const std::string& text, int type, int key, int delay);
    // Before `index` (0 .. count; count and -1 append); returns the row's
    // index, or -1 (nothing added) for any other index.
    int InsertString(int index, const std::string& text, int type, int key, int delay);
    bool DeleteItem(int index);
    void DeleteAllItems();
    // -1 .. count - 1; anything else selects 0 (-1 in an empty list).
    // Repaints when it changed.
    void SetCurSel(int index);
    // Rows that are events, not delays (type other than 1).
    int GetEventCount() const;
    // The delay of the last row; false for an empty list.
    bool UpdateDelayTime(int delay);
    // From the last row to the first: every row of this type and key gets
    // the stamp. For a release (type 3 or 5), the first earlier press
    // (type 2 or 4) of the same key gets it too, and the walk ends there.
    void UpdateTimeStamp(int type, int key, int stamp);
    int GetRecrodTimeStamp(int index) const;  // 0 outside
    int GetSelectTimeStamp() const;
    void SetTimeStampSelect(int stamp);
    // Deletes every row carrying that stamp (none for 0: unstamped rows
    // share it). Returns the number deleted.
    int DeleteTimeStamp(int stamp);
    bool GetRecordInfo(int index, std::string& text, int& type, int& key, int& delay) const;
    bool SetRecordInfo(int index, const std::string& text, int type, int key, int delay);
    // Moves a row to the front / the end and selects it.
    bool MoveTop(int index);
    bool MoveBottom(int index);
    // Exchanges two rows without a repaint; nothing for equal or invalid indices.
    bool SwapItem(int a, int b);
    // The list's own records, in row order; they stay owned by the list and
    // valid until their rows are deleted. Window thread.
    std::vector<RecordItem*> GetRecordItems();
    // A copy of the rows.
    std::vector<RecordItem> Records() const;

    // ---- Images ----
    // Event icons: `states` cells (the program's has 6).
    bool SetItemImage(const std::string& file, int states);
    // The more image: `states` cells (the program's has 4).
    bool SetMoreImage(const std::string& file, int states);
    // Where the more image lies in row `index` (dialog coordinates); empty
    // outside the list or without the image.
    platform::Rect GetMoreRect(int index) const;
    // The icon cell row `index` shows (-1 outside the list).
    int GetIconCell(int index) const;

    // ---- Delay edit (window thread) ----
    // Text of the edit while it is shown, else the last text set or shown.
    std::string GetEditText() const;
    void SetEditText(const std::string& text);
    // Opens the delay edit over the selected row, its number selected.
    void ShowEdit();
    void HideEdit() { CloseEdit(); }
    // The delay edit's place in row `index` (dialog coordinates).
    platform::Rect GetDelayRect(int index) const;

    // ---- MControl ----
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDblClk(uint32_t keys, platform::Point p) override;
    int OnControlRButtonUp(uint32_t keys, platform::Point p) override;

protected:
    int CountLocked() const override { return static_cast<int>(m_rows.size()); }
    void RenderLocked(platform::Painter& dc, const platform::Rect& face, int offset) override;
    void OnEditClosed(int row, const std::string& text) override;

private:
    platform::Rect MoreRectIn(const platform::Rect& row) const;
    platform::Rect DelayRectIn(const platform::Rect& row) const;
    int IconCellLocked(int index) const;
    bool HighlightedLocked(int index) const;
    int Hovered(platform::Point p) const;
    bool MoveRow(int from, int to);

    std::vector<std::unique_ptr<RecordItem>> m_rows;
    int m_selectedStamp = 0;
    const ImgResInfo* m_itemImage = nullptr;
    const ImgResInfo* m_moreImage = nullptr;
    std::string m_editText;
};

}  // namespace kestry::ui
