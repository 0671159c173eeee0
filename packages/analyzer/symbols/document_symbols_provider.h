#pragma once

// DocumentSymbolsProvider: the outline of one markup document, its named elements nested by the
// columns they start at. Stateless; any thread that owns the analysed tree may call it. The
// nesting, the JSON form and the release of a symbol tree walk without recursion, so a deeply
// nested document does not exhaust the stack.

#include "diagnostics/source_location.h"

#include <QString>

#include <vector>

namespace quorl {

class AnalysisResult;
class Value;

// In this order; the name is the serialised form.
enum class DocumentSymbolKind { element, macro, import_ };

[[nodiscard]] QString documentSymbolKindName(DocumentSymbolKind kind);

struct DocumentSymbol {
    // As written: "Column", "@Card", "$Card", "#padding", "import".
    QString name;
    DocumentSymbolKind kind = DocumentSymbolKind::element;
    SourceRange range;
    // In source order.
    std::vector<DocumentSymbol> children;

    DocumentSymbol() = default;
    DocumentSymbol(QString name, DocumentSymbolKind kind, SourceRange range);
    DocumentSymbol(const DocumentSymbol&) = default;
    DocumentSymbol(DocumentSymbol&&) noexcept = default;
    DocumentSymbol& operator=(const DocumentSymbol&) = default;
    DocumentSymbol& operator=(DocumentSymbol&&) noexcept = default;
    // Releases the subtree level by level.
    ~DocumentSymbol();

    // {"name", "kind", "range": {"start", "end"} by line and column, "children" when any}
    [[nodiscard]] Value toJson() const;
};

class DocumentSymbolsProvider {
public:
    [[nodiscard]] static const DocumentSymbolsProvider& instance();

    // The top-level symbols in source order; empty for a document without elements.
    [[nodiscard]] std::vector<DocumentSymbol> getSymbols(const AnalysisResult& result) const;
};

} // namespace quorl
