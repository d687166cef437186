#pragma once

#include "platform/gfx/geometry.h"

namespace kestry::app {

using platform::Rect;

// Where the macros tab's controls go for a client rectangle (dialog
// coordinates): one framed area holding three tiles side by side, the macro
// list at the left, the events of the chosen macro in the middle, and the
// recorder with its delay choices and the insert area at the right.
struct MacrosLayout {
    Rect area, strip, title;

    // The macro list with New, Import and Export below it.
    Rect listPanel, listCaption, listFrame, list, newMacro, importMacro, exportMacro;

    // The event list under its column headers, the counter and its buttons.
    Rect eventPanel, eventCaption, eventFrame, eventHeader, events, counter, deleteEvent, deleteAll;
    // The column headers: number, type, event, delay.
    Rect columns[4];

    // The recorder: the record button, the delay choices with the fixed delay.
    Rect recordPanel, record, delayCaption, delayModes[3], fixedFrame, fixedDelay, fixedUnit;
    // The insert area: where to insert, what, its field (one of four shows) and the button.
    Rect insertCaption, insertWhere, insertKinds[4], insertField, insert;
};

MacrosLayout LayoutMacros(const Rect& client);

}  // namespace kestry::app
