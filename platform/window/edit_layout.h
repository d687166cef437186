#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/window/edit_text.h"

namespace kestry::platform {

// One line as an edit shows it: [start, end) in UTF-16 units of the text.
// A hard line ends before its line break (or at the end of the text); a soft
// line ends where the text was wrapped, and the next line starts right there.
struct EditLine {
    size_t start = 0;
    size_t end = 0;
    bool soft = false;
    friend bool operator==(const EditLine&, const EditLine&) = default;
};

// The lines of an edit's text: one per hard line ("\n" ends a line, a "\r"
// before it belongs to the break), each broken at word boundaries to fit
// `wrapWidth` pixels when it is > 0. Never empty.
std::vector<EditLine> LayoutEditLines(const std::u16string& text, IEditText& measure, const EditFont& font,
                                      int wrapWidth);

// Index of the line showing position pos. A position at a soft break is the
// start of the next line, unless `trailing` keeps it at the end of the line
// before (the caret after End on a wrapped line).
size_t EditLineAt(const std::vector<EditLine>& lines, size_t pos, bool trailing);

}  // namespace kestry::platform
