#pragma once

// What a parse tells its watcher. The analyzer collects positions and problems through it, the
// preview collects missing imports and macros. Every callback has an empty default, so an
// observer overrides only what it needs. Callbacks run synchronously on the parsing thread, in
// document order; an observer must outlive the parse it watches (also across the awaits of the
// asynchronous entry). Positions are UTF-16 offsets into the document text.

#include <QString>

#include <cstdint>
#include <memory>

namespace quorl {

class QuorlElement;

class QuorlParseObserver {
public:
    virtual ~QuorlParseObserver() = default;

    // Before the import-loading entry parses a document (the entry document and each import).
    virtual void onSource(const QString& sourcePath, const QString& text);
    // After every line that produced or added to an element (also the packed header line, and a
    // macro-use line before it is parked).
    virtual void onElementParsed(const std::shared_ptr<QuorlElement>& element,
                                 std::int64_t lineStart, std::int64_t lineEnd);
    // A line's content starts with a tab, which is not indentation.
    virtual void onTabIndent(std::int64_t position);
    // A line is indented by an odd number of spaces; the odd one is dropped.
    virtual void onOddIndent(std::int64_t position, std::int64_t spaces);
    // An indented line found no element above it and landed on the root.
    virtual void onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces);
    // The loader had no document for an import (normalised path).
    virtual void onMissingImport(const QString& path);
    // A macro use is still unresolved after a resolution pass ("$" included; empty when the use
    // has no name). The same name may be reported by several passes.
    virtual void onUnresolvedMacro(const QString& name);
    // A line (or a macro's child line) would nest deeper than kMaxElementDepth and was left out of
    // the tree. Told once per document, for the first such line: the lines after it are left out
    // as well.
    virtual void onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit);
    // An element's line sits under an object parameter's line (`parameter` is its name, "#padding"),
    // which holds parameters only: the element (and what is under it) gets no place in the tree.
    virtual void onElementUnderObjectParameter(std::int64_t lineStart, const QString& parameter);
};

} // namespace quorl
