#pragma once

// ComponentExtractor: moves one element and its subtree out of a markup document into a component
// document of its own ("@Name" under a "components" folder, the variables the piece reads as its
// parameters), leaving a "$Name" call and an import in the host; and shrinks an oversized document
// by extracting its largest children until it fits one agent reply.
//
// Works on source lines, reads no files and writes none: the caller writes the component first,
// then the host. Stateless and constant; any thread may call it.

#include "analyzer/document_measures.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quorl {

class MacroIndex;

// What happens to the comment block directly above the extracted element.
enum class CommentMove {
    move, // into the component, out of the host
    keep, // stays in the host only
    copy, // into the component and stays in the host
};

struct ComponentExtraction {
    QString path;
    QString newSource;
    QString componentPath;
    QString componentSource;
    QString componentName;
    QStringList params;
    // 1-based, in the host text before the extraction.
    int startLine = 0;
    int endLine = 0;
    int movedCommentLines = 0;

    // "home.quorl:3–20 → components/card.quorl  ($Card title:)"
    [[nodiscard]] QString summary() const;
};

struct ExtractRefused {
    QString reason;
};

using ExtractOutcome = std::variant<ComponentExtraction, ExtractRefused>;

struct ExtractUntilFitsResult {
    QString finalSource;
    std::vector<ComponentExtraction> extractions;
};

struct ExtractOptions {
    CommentMove comments = CommentMove::move;
    // The component's name, made PascalCase; none derives it from the comment or the element.
    std::optional<QString> name;
};

// The longest component name a caller may ask for.
inline constexpr int kMaxComponentNameLength = 100;

class ComponentExtractor final : public ExtractComponentProvider {
public:
    [[nodiscard]] static std::shared_ptr<const ComponentExtractor> shared();

    // `line` is 0-based; `takenPaths` are the project-relative paths that exist already; without
    // an index only the host's own imports under the component folder are carried over.
    [[nodiscard]] ExtractOutcome extract(const QString& source, const QSet<QString>& takenPaths,
                                         const QString& path, int line, const MacroIndex* index,
                                         const ExtractOptions& options = {}) const;

    // Extracts the largest child of 15+ lines, again and again, until the text fits one reply or
    // nothing is left to extract.
    [[nodiscard]] ExtractUntilFitsResult extractUntilFits(const QString& source,
                                                          const QSet<QString>& takenPaths,
                                                          const QString& path,
                                                          const MacroIndex* index) const;

    [[nodiscard]] std::vector<ExtractCandidate>
    planUntilFits(const QString& source, const QString& filePath) const override;
};

// ---- The naming helpers, for the callers that name things alike

// Russian letters to Latin ones ("Кнопка" → "Knopka"); other characters unchanged.
[[nodiscard]] QString transliterated(const QString& text);
// "CardRow2" → "card_row_2"
[[nodiscard]] QString snakeFileStem(const QString& name);

} // namespace quorl
