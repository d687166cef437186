/*
 * Lays out the macros page as three panels side by side under one titled area: the macro list, the
 * event list, and the recorder with its delay and insert controls. The first two panels are 270
 * and 390 px wide, and the recorder takes whatever width the client leaves. All three share
 * panelTop and panelBottom. The two lists also share their frames' top and bottom and the button
 * row below them. The recorder's controls are stacked downward with a running y.
 */
#include "app/pages/macros_layout.h"

namespace kestry::app {

namespace {

constexpr int kMarginLeft = 230;  // the other pages' areas start here too
constexpr int kMarginRight = 30;
constexpr int kTop = 75;
constexpr int kMarginBottom = 65;
constexpr int kInset = 15;         // of captions, frames and tiles
constexpr int kCaption = 40;       // a caption's line
constexpr int kButtonHeight = 36;  // "img_button.png"
constexpr int kButtonWidth = 130;
constexpr int kFieldHeight = 30;   // "img_edit.png", "img_combobox.png"
constexpr int kChoiceHeight = 28;  // a radio button's line
constexpr int kFrameInset = 6;     // of a list inside its frame
constexpr int kHeaderHeight = 32;  // "img_eventcaption.png"
constexpr int kListPanelWidth = 270;
constexpr int kEventPanelWidth = 390;
constexpr int kPanelGap = 15;

// Column headers over the event list's rows (number, icon, text, delay), from the list's left edge; the
// type's header is centred over the icons.
constexpr int kColumnLeft[4] = {15, 60, 130, 220};
// All four header cells are as high as the header band. For example, column 3 spans 220 to 330 px
// from the events' left edge.
constexpr int kColumnWidth[4] = {45, 60, 90, 110};

}  // namespace

MacrosLayout LayoutMacros(const Rect& c)
{
    MacrosLayout l;
    const int left = kMarginLeft, right = c.right - kMarginRight, top = kTop, bottom = c.bottom - kMarginBottom;
    l.area = Rect{left, top, right, bottom};
    l.strip = Rect::FromXywh(left + 1, top + 4, 260, 40);
    l.title = Rect{left + kInset, top, right - kInset, top + kCaption};

    // Panels start 55 px below the area's top. The buttons sit 52 px above the panels' bottom, and
    // the frames end 14 px above the buttons.
    const int panelTop = top + 55, panelBottom = bottom - kInset;
    const int buttonsTop = panelBottom - 52, buttonsBottom = buttonsTop + kButtonHeight;
    const int framesTop = panelTop + kCaption, framesBottom = buttonsTop - 14;

    // The macro list.
    l.listPanel = Rect{left + kInset, panelTop, left + kInset + kListPanelWidth, panelBottom};
    l.listCaption = Rect{l.listPanel.left + kInset, panelTop, l.listPanel.right - kInset, framesTop};
    l.listFrame = Rect{l.listPanel.left + kInset, framesTop, l.listPanel.right - kInset, framesBottom};
    l.list = l.listFrame.Inflate(-kFrameInset, -kFrameInset);
    {
        constexpr int kGap = 9;
        // With the 240 px list frame, w = (240 - 18) / 3 = 74. New starts at 0, Import at 83, and
        // Export is right-aligned at 166, so both gaps are 9 px.
        const int w = (l.listFrame.Width() - 2 * kGap) / 3;
        l.newMacro = Rect{l.listFrame.left, buttonsTop, l.listFrame.left + w, buttonsBottom};
        l.importMacro = l.newMacro.Offset(w + kGap, 0);
        l.exportMacro = Rect{l.listFrame.right - w, buttonsTop, l.listFrame.right, buttonsBottom};
    }

    // The events.
    l.eventPanel =
        Rect{l.listPanel.right + kPanelGap, panelTop, l.listPanel.right + kPanelGap + kEventPanelWidth, panelBottom};
    l.eventCaption = Rect{l.eventPanel.left + kInset, panelTop, l.eventPanel.right - kInset, framesTop};
    l.eventFrame = Rect{l.eventPanel.left + kInset, framesTop, l.eventPanel.right - kInset, framesBottom};
    l.eventHeader = Rect{l.eventFrame.left + kFrameInset, l.eventFrame.top + kFrameInset,
                         l.eventFrame.right - kFrameInset, l.eventFrame.top + kFrameInset + kHeaderHeight};
    // The rows start 2 px below the header and end at the frame's inner bottom.
    l.events =
        Rect{l.eventHeader.left, l.eventHeader.bottom + 2, l.eventHeader.right, l.eventFrame.bottom - kFrameInset};
    for (int i = 0; i < 4; ++i)
        l.columns[i] =
            Rect::FromXywh(l.events.left + kColumnLeft[i], l.eventHeader.top, kColumnWidth[i], kHeaderHeight);
    l.deleteAll = Rect{l.eventFrame.right - kButtonWidth, buttonsTop, l.eventFrame.right, buttonsBottom};
    l.deleteEvent = l.deleteAll.Offset(-(kButtonWidth + 10), 0);
    // The counter fills the button row from the frame's left edge to 10 px before Delete.
    l.counter = Rect{l.eventFrame.left, buttonsTop, l.deleteEvent.left - 10, buttonsBottom};

    // The recorder and the insert area.
    l.recordPanel = Rect{l.eventPanel.right + kPanelGap, panelTop, right - kInset, panelBottom};
    const int in = l.recordPanel.left + kInset, out = l.recordPanel.right - kInset;
    int y = panelTop + 15;
    l.record = Rect{in, y, out, y + 40};
    y = l.record.bottom + 16;
    l.delayCaption = Rect{in, y, out, y + 32};
    y = l.delayCaption.bottom + 2;
    for (Rect& r : l.delayModes) {
        r = Rect{in, y, out, y + kChoiceHeight};
        y += kChoiceHeight + 4;
    }
    // The fixed delay's field stands on the line of its choice.
    Rect& fixed = l.delayModes[2];
    constexpr int kUnitWidth = 30, kFieldWidth = 76;
    l.fixedUnit = Rect{out - kUnitWidth, fixed.top, out, fixed.bottom};
    // The field's frame is 76 px wide and ends 6 px before the 30 px unit label at the right. The
    // edit sits 1 px inside that frame.
    l.fixedFrame = Rect{l.fixedUnit.left - 6 - kFieldWidth, fixed.top, l.fixedUnit.left - 6, fixed.bottom};
    l.fixedDelay = l.fixedFrame.Inflate(-1, -1);
    // The choice's rect is shortened to end 6 px before the field, so the two don't overlap.
    fixed.right = l.fixedFrame.left - 6;

    // The insert section starts 22 px below the fixed delay's line.
    y = l.delayModes[2].bottom + 22;
    l.insertCaption = Rect{in, y, out, y + 32};
    y = l.insertCaption.bottom + 4;
    l.insertWhere = Rect{in, y, out, y + kFieldHeight};
    y = l.insertWhere.bottom + 10;
    const int half = in + (out - in) / 2;
    for (int i = 0; i < 4; ++i) {
        // The insert kinds form a 2×2 grid: i / 2 picks the line and i % 2 the half. Kind 3
        // therefore lands on the second line, in the right half, 32 px down.
        const int top = y + (i / 2) * (kChoiceHeight + 4);
        l.insertKinds[i] =
            i % 2 == 0 ? Rect{in, top, half, top + kChoiceHeight} : Rect{half, top, out, top + kChoiceHeight};
    }
    y = l.insertKinds[3].bottom + 10;
    l.insertField = Rect{in, y, out, y + kFieldHeight};
    y = l.insertField.bottom + 14;
    l.insert = Rect{in, y, out, y + kButtonHeight};
    return l;
}

}  // namespace kestry::app
