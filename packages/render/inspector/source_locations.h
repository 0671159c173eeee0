#pragma once

// Where a rendered element is written: its source location (file, line from 1, column from 0,
// and the end of its subtree when the file's text is known) and its selection chain (the element
// itself, then the macro calls around it, innermost first).
//
// Texts come through a reader that the caller supplies (the guest: the editor's unsaved buffers,
// else files inside the project within the markup size limit); a text that cannot be read is
// never an error: the location falls back to line 1, column 0. Each request reads a file at most
// once through its SourceLinesCache.
//
// Engine thread only.

#include "base/value.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;

using SourceTextReader = std::function<std::optional<QString>(const QString& path)>;

// A text with the offsets at which its lines start ("\n" ends a line; "\r" is a character of it).
class SourceLines {
public:
    explicit SourceLines(QString text);
    struct Position {
        int line = 1; // from 1
        int column = 0;
    };
    // The line and column of an offset, clamped into the text.
    [[nodiscard]] Position at(std::int64_t offset) const;
    [[nodiscard]] const QString& text() const { return m_text; }

private:
    QString m_text;
    std::vector<std::int64_t> m_lineStarts;
};

// Texts by path for one request; an unreadable file is remembered as none.
class SourceLinesCache {
public:
    explicit SourceLinesCache(SourceTextReader reader);
    [[nodiscard]] const SourceLines* operator[](const QString& path);

private:
    SourceTextReader m_reader;
    QHash<QString, std::shared_ptr<SourceLines>> m_lines;
};

// The path with ".quorl" added when its last segment has no dot.
[[nodiscard]] QString quorlSourceFile(const QString& path);

// The location of the element, or of its use in the top document unless `own`; none when it has
// no source position (also after 20 clone steps).
[[nodiscard]] std::optional<Value> resolveSourceLocation(const QuorlElement& element, bool own,
                                                         SourceLinesCache& sources);

// The chain frames of the element; `idOf` gives the node id of an element that has one.
[[nodiscard]] Value
selectionChainFrames(const QuorlElement& element,
                     const std::function<std::optional<QString>(const QuorlElement&)>& idOf,
                     SourceLinesCache& sources);

} // namespace quorl
