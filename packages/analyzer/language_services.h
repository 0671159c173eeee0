#pragma once

// The analyzer's language services as the code editor calls them: completion proposals, hover
// information and the literal values that can be edited in place. Each is a synchronous, pure
// question over one analysed document (its AnalysisResult and the text it was made from, lines
// joined with "\n"); providers keep no state between calls and never fail.
//
// CompletionProvider and HoverResolver are interfaces: the analyzer's implementations are made
// for one element vocabulary by whoever owns the vocabulary. ValueAffordanceProvider merges the
// vocabulary's typed finds (a detector it is given) with extra detectors such as
// detectColorAffordances, which finds colour literals after a colon anywhere in the text.
//
// Values are immutable; providers are shared read-only and may be used from any thread.

#include "diagnostics/source_location.h"
#include "vocabulary/builder_metadata.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class AnalysisResult;
class Value;

// ---- Completion

// In this order.
enum class CompletionKind {
    elementName,
    paramName,
    paramValue,
    macroName,
    variableName,
    functionName,
    importPath,
};

struct CompletionItem {
    QString label{};
    CompletionKind kind = CompletionKind::elementName;
    // A short second column: a type, an origin or a signature.
    std::optional<QString> detail{};
    std::optional<QString> documentation{};
    // Inserted instead of the label when given.
    std::optional<QString> insertText{};
    // A child element: it goes on a line of its own when other text precedes the typed word.
    bool nested = false;

    [[nodiscard]] const QString& textToInsert() const { return insertText ? *insertText : label; }

    // {"label", "kind", then "detail", "documentation", "insertText" when given, "nested": true
    // when set}
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};

class CompletionProvider {
public:
    virtual ~CompletionProvider() = default;
    // The proposals at the character offset of `source`, in display order; possibly empty.
    // `importScope` is the document's analysis with its imports resolved, or null.
    [[nodiscard]] virtual std::vector<CompletionItem>
    complete(const AnalysisResult& result, const QString& source, int offset,
             const AnalysisResult* importScope) const = 0;
};

// ---- Hover

struct HoverInfo {
    // The title.
    QString element{};
    // The element's documentation blocks.
    std::vector<ContentBlock> content{};
    std::vector<ParamDescriptor> params{};
    std::optional<SourceRange> range{};
    std::optional<ParamDescriptor> hoveredParam{};
    std::optional<QString> variableInfo{};
    std::optional<QString> macroInfo{};

    // {"element", "content" (when not empty), "params", "range", "hoveredParam", "variableInfo",
    // "macroInfo" (each when present)}; ranges by 0-based line and column.
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const HoverInfo&, const HoverInfo&) = default;
};

class HoverResolver {
public:
    virtual ~HoverResolver() = default;
    // What is known of the thing at the character offset of `source`, or none.
    [[nodiscard]] virtual std::optional<HoverInfo>
    resolve(const AnalysisResult& result, const QString& source, int offset) const = 0;
};

// ---- Value affordances

struct ValueAffordance {
    // "color", "int", "double", "duration" or "enum".
    QString kind{};
    SourceRange range{};
    // The value's text as written.
    QString value{};
    // The allowed texts of an "enum" value.
    std::optional<QStringList> options{};

    // {"kind", "value", "options" (when present), "range": {"start", "end"}}, each location
    // {"line", "column", "offset"}.
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const ValueAffordance&, const ValueAffordance&) = default;
};

// Appends the affordances it finds in the analysed text to `out`.
using ValueAffordanceDetector = std::function<void(
    const AnalysisResult& result, const QString& text, std::vector<ValueAffordance>& out)>;

// The colour literals written after a colon ("#" and 6 or 8 hex digits, or "0x" and 1 to 8),
// in text order, kind "color", starting after the blanks that follow the colon.
void detectColorAffordances(const AnalysisResult& result, const QString& text,
                            std::vector<ValueAffordance>& out);

class ValueAffordanceProvider {
public:
    // `typed` finds the values that the vocabulary's parameter types mark (absent without a
    // vocabulary); the extra detectors run after it, in order.
    ValueAffordanceProvider(ValueAffordanceDetector typed,
                            std::vector<ValueAffordanceDetector> extra);

    // The typed finds first, then each extra detector's finds whose start offset no typed find
    // already has.
    [[nodiscard]] std::vector<ValueAffordance> detect(const AnalysisResult& result,
                                                      const QString& text) const;

private:
    ValueAffordanceDetector m_typed;
    std::vector<ValueAffordanceDetector> m_extra;
};

} // namespace quorl
