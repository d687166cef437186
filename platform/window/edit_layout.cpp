/*
 * Splits an edit's UTF-16 text into displayed lines and finds which line shows a position.
 * LayoutEditLines scans each hard line, asks the IEditText measurer for wrap points and emits soft
 * lines before the final hard one. EditLineAt then searches that vector, so both must agree on the
 * start/end/soft layout.
 */
#include "platform/window/edit_layout.h"

#include <algorithm>
#include <string_view>

#include "platform/core/utf16.h"

namespace kestry::platform {

std::vector<EditLine> LayoutEditLines(const std::u16string& text, IEditText& measure, const EditFont& font,
                                      int wrapWidth)
{
    std::vector<EditLine> lines;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        size_t from = start;
        if (wrapWidth > 0 && end > start) {
            std::u16string_view line(text.data() + start, end - start);
            // WrapStarts returns offsets relative to the hard line, so they are shifted by start.
            for (size_t brk : measure.WrapStarts(Utf16ToUtf8(line), font, wrapWidth)) {
                size_t at = start + brk;
                // Offsets that do not advance past the previous break, or that fall at or beyond
                // the line's end, would make empty or inverted lines and are dropped.
                if (at <= from || at >= end) continue;
                lines.push_back({from, at, true});
                from = at;
            }
        }
        lines.push_back({from, end, false});
        // The next line starts after the LF found from end, which also skips a CR before it;
        // "ab\r\ncd" gives next 3 and start 4.
        size_t next = text.find(u'\n', end);
        if (next == std::u16string::npos) break;
        start = next + 1;
    }
    return lines;
}

size_t EditLineAt(const std::vector<EditLine>& lines, size_t pos, bool trailing)
{
    // The first line whose end is at or past pos; at a soft break the next
    // line takes the position unless it trails.
    for (size_t i = 0; i < lines.size(); ++i) {
        const EditLine& l = lines[i];
        if (pos < l.end || (pos == l.end && (!l.soft || trailing))) return i;
        // A pos between this line's end and the next line's start (e.g. 3, between CR and LF in
        // "ab\r\ncd") still belongs to this line.
        if (pos < lines[std::min(i + 1, lines.size() - 1)].start) return i;  // inside a line break
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

}  // namespace kestry::platform
