/*
 * Turns text with bracket marks into document state and back, so that a test compares text and
 * cursors as one string. parseNotation takes the marks out and records where they stood,
 * setNotation puts the result into a document, and notationOf weaves the marks into the text again
 * for the comparison.
 */
#include "doc_notation.h"

#include "code_editor/editor_document.h"

#include <algorithm>

namespace quorl::code_editor_test {

NotatedText parseNotation(const QString& notated)
{
    NotatedText result;
    std::vector<DocPosition> anchors;
    std::vector<DocPosition> carets;
    // Counts text characters, not marks: in "a[b]c" the anchor gets column 1 and the caret column
    // 2.
    DocPosition at;
    for (QChar c : notated) {
        if (c == u'|') {
            result.cursors.push_back(CursorState::at(at));
        } else if (c == u'[') {
            anchors.push_back(at);
        } else if (c == u']') {
            carets.push_back(at);
        } else {
            result.text += c;
            if (c == u'\n')
                at = {at.line + 1, 0};
            else
                ++at.column;
        }
    }
    // A bracket without a partner is dropped, as the loop stops at the shorter list.
    for (std::size_t k = 0; k < std::min(anchors.size(), carets.size()); ++k)
        result.cursors.push_back({carets[k], anchors[k]});
    // Selections were appended after the plain carets; sorting by caret brings both kinds into
    // document order.
    std::stable_sort(
        result.cursors.begin(), result.cursors.end(),
        [](const CursorState& a, const CursorState& b) { return a.position < b.position; });
    return result;
}

QString notationOf(const EditorDocument& document)
{
    struct Marker {
        DocPosition at;
        int cursor;
        QChar mark;
    };
    std::vector<Marker> markers;
    const std::vector<CursorState>& cursors = document.cursors();
    for (int i = 0; i < int(cursors.size()); ++i) {
        if (cursors[i].isCollapsed()) {
            markers.push_back({cursors[i].position, i, u'|'});
        } else {
            markers.push_back({cursors[i].anchor, i, u'['});
            markers.push_back({cursors[i].position, i, u']'});
        }
    }
    // Where selections touch, as in "[ab][c]", the lower cursor index puts "]" before the next
    // "["; stability keeps an empty pair's order.
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) {
        if (a.at != b.at)
            return a.at < b.at;
        return a.cursor < b.cursor;
    });
    QString out;
    std::size_t next = 0;
    for (int line = 0; line < document.lineCount(); ++line) {
        if (line > 0)
            out += u'\n';
        const QString& text = document.lines().at(line);
        // Runs one past the last character so that marks at a line's end come before the line
        // feed.
        for (int column = 0; column <= text.size(); ++column) {
            while (next < markers.size() && markers[next].at == DocPosition{line, column})
                out += markers[next++].mark;
            if (column < text.size())
                out += text[column];
        }
    }
    // Markers past the text (unclamped selections) go at the end.
    while (next < markers.size())
        out += markers[next++].mark;
    return out;
}

void setNotation(EditorDocument& document, const QString& notated)
{
    const NotatedText parsed = parseNotation(notated);
    document.setText(parsed.text);
    document.setCursors(parsed.cursors.empty() ? std::vector<CursorState>{CursorState()}
                                               : parsed.cursors);
}

} // namespace quorl::code_editor_test
