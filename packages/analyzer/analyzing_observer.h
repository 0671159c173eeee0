#pragma once

// AnalyzingObserver: the record the markup parser fills while it parses the analysed document:
// element ranges, parameter-line owners, indentation findings, missing imports and unresolved
// macros. Every offset is the offset of the first character after the line's leading spaces.
//
// The import-loading parse begins each document (the analysed one, then its imports) with
// onSource; the observer records only the first one: `recording` becomes !started, then started
// becomes true. Missing imports and unresolved macros are recorded whatever `recording` says.
//
// Owned by whoever runs the parse; after it, the AnalysisResult shares the range and owner tables
// (not copies). Used on the parsing engine's thread only.

#include "element_parser/markup/parse_observer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;

// An element's recorded span: the start of its line's text and where the parser stood after
// reading the line (the line break that ends it).
struct ElementSpan {
    int start = 0;
    int end = 0;

    friend bool operator==(const ElementSpan&, const ElementSpan&) = default;
};

// Positions by element address, for ElementRanges: open addressing in one array of a power of two
// slots, at most half of them used, so that recording an element and looking one up each cost
// one probe or a few and no allocation of their own.
class ElementPositions {
public:
    // Room for `count` elements without growing.
    void reserve(std::size_t count);
    // The position stored for the element (counted from 1), made 0 for an element not met yet,
    // for the caller to fill. Valid until the next call.
    std::size_t& positionFor(const QuorlElement* element);
    // The element's position (counted from 1), or 0.
    [[nodiscard]] std::size_t find(const QuorlElement* element) const;

private:
    struct Slot {
        const QuorlElement* element = nullptr;
        std::size_t position = 0;
    };

    [[nodiscard]] std::size_t firstSlotOf(const QuorlElement* element) const;
    void grow(std::size_t slots);

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Identity map from element to span, in insertion order (which is source order). Holds the
// elements alive, also those the parse later dropped from the tree (an element replaced by its
// sibling group, an object parameter written twice); such an element has no parent once its
// parent is gone.
class ElementRanges {
public:
    struct Entry {
        std::shared_ptr<QuorlElement> element;
        ElementSpan span;
        // The element the line was written under, as the parse first placed it. Macro expansion
        // later moves a call's child lines into its copy of the body, so the tree's parent links
        // no longer show which call a line was written under.
        std::shared_ptr<QuorlElement> parsedParent;
    };

    ElementRanges() = default;
    ElementRanges(const ElementRanges&) = delete;
    ElementRanges& operator=(const ElementRanges&) = delete;
    ~ElementRanges();

    // Room for `count` entries, so that recording a page's elements grows neither table.
    void reserve(std::size_t count);
    // Records the span unless the element has one already; returns whether it was added.
    bool insert(const std::shared_ptr<QuorlElement>& element, ElementSpan span,
                std::shared_ptr<QuorlElement> parsedParent = nullptr);
    [[nodiscard]] bool contains(const QuorlElement* element) const;
    [[nodiscard]] std::optional<ElementSpan> find(const QuorlElement* element) const;
    // The parent the element's line was first placed under, or null (not recorded, or a line at
    // the document's top).
    [[nodiscard]] QuorlElement* parsedParentOf(const QuorlElement* element) const;
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
    // The element's position in m_entries, counted from 1.
    ElementPositions m_index;
};

// Map from the offset of a parameter continuation line to the element it belongs to, in
// insertion order; writing an offset again replaces its element in place.
class ParamLineOwners {
public:
    struct Entry {
        int offset = 0;
        std::shared_ptr<QuorlElement> element;
    };

    void insert(int offset, const std::shared_ptr<QuorlElement>& element);
    [[nodiscard]] QuorlElement* find(int offset) const;
    // The offsets of the element's parameter lines, in insertion order.
    [[nodiscard]] std::vector<int> offsetsOf(const QuorlElement* element) const;
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<Entry> m_entries;
    QHash<int, std::size_t> m_index;
    // The positions in m_entries of each element's lines, ascending.
    QHash<const QuorlElement*, std::vector<std::size_t>> m_entriesOf;
};

class AnalyzingObserver final : public QuorlParseObserver {
public:
    AnalyzingObserver();

    std::shared_ptr<ElementRanges> ranges;
    std::shared_ptr<ParamLineOwners> paramLineOwners;
    // Without repeats, in the order first reported.
    QStringList missingImports;
    QStringList unresolvedMacros;
    // (offset, indentation spaces)
    std::vector<std::pair<int, int>> oddIndents;
    std::vector<int> tabIndents;
    // (offset, indentation) of indented element lines that ended up at the root.
    std::vector<std::pair<int, int>> indentedRoots;
    // (offset, parameter name) of element lines under an object parameter's line.
    std::vector<std::pair<int, QString>> elementsUnderObjects;
    bool recording = true;
    bool started = false;

    // ---- QuorlParseObserver

    void onSource(const QString& sourcePath, const QString& text) override;
    void onElementParsed(const std::shared_ptr<QuorlElement>& element, std::int64_t lineStart,
                         std::int64_t lineEnd) override;
    void onTabIndent(std::int64_t position) override;
    void onOddIndent(std::int64_t position, std::int64_t spaces) override;
    void onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces) override;
    void onElementUnderObjectParameter(std::int64_t lineStart, const QString& parameter) override;
    void onMissingImport(const QString& path) override;
    void onUnresolvedMacro(const QString& name) override;
};

} // namespace quorl
