#pragma once

// AutofixEngine: one pass of repairs over a markup document for the diagnostics whose catalogue
// row is marked fixable. Unknown names are renamed to the nearest known one or commented out,
// imports are added or corrected, small slips are rewritten and an over-long file is split into
// components. Every diagnostic is handled once, the edits are applied in one sweep, and the
// result records what was fixed and what was left; a record in `fixed` always matches the text.
//
// A stateless constant: it reads no files and writes none (the caller writes the created
// component files first, then the fixed text). Runs on the calling engine's thread; repetition
// and its bound belong to the caller.

#include "diagnostics/diagnostic.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class AnalysisResult;
class BuilderRegistry;
class MacroIndex;
class Value;

struct AmbiguityInfo {
    QString chosen;
    QStringList alternatives;

    [[nodiscard]] Value toJson() const;
};

struct FixRecord {
    // 1-based line of the diagnostic.
    int line = 0;
    QString code;
    QString description;
    std::optional<QString> from;
    QString to;
    std::optional<AmbiguityInfo> ambiguous;

    // {"line", "code", "description", "from"?, "to", "ambiguous"?}
    [[nodiscard]] Value toJson() const;
};

struct UnresolvedRecord {
    int line = 0;
    QString code;
    QString message;
    QString reason;

    [[nodiscard]] Value toJson() const;
};

struct AutofixResult {
    // The input text itself when nothing was edited.
    QString fixedSource;
    std::vector<FixRecord> fixed;
    std::vector<UnresolvedRecord> unresolved;
    // Project-relative path and text of each component a split created, in creation order.
    std::vector<std::pair<QString, QString>> createdFiles;

    // {"fixed": [...], "unresolved": [...], "createdFiles": [paths]}
    [[nodiscard]] Value toJson() const;
};

class AutofixEngine {
public:
    [[nodiscard]] static const AutofixEngine& instance();

    // `analysis` must be the analysis of `source`; its diagnostics, in order, are the work list.
    // `projectFiles` are the project-relative paths of the project's sources (the paths a new
    // component must not take); `path` is the document's own, with "/" separators.
    [[nodiscard]] AutofixResult
    fixFile(const QString& source, const QSet<QString>& projectFiles, bool extractComponents,
            const QString& path, const MacroIndex& macroIndex, const BuilderRegistry& registry,
            const AnalysisResult& analysis, bool sweepWholeFile = true) const;

    // Fixes the one diagnostic (a file_too_long one splits the file; an unresolved_macro one is
    // fixed only by the whole-file pass, so never here).
    [[nodiscard]] AutofixResult fixOne(const QString& source, const Diagnostic& diagnostic,
                                       const QSet<QString>& projectFiles, const QString& path,
                                       const MacroIndex& macroIndex,
                                       const BuilderRegistry& registry,
                                       const AnalysisResult& analysis) const;
};

// ---- Import paths, as the engine resolves and writes them

// The project path an import names from a document in `dir` (no ".quorl"; "/x" from the root).
[[nodiscard]] QString resolvedImportPath(const QString& dir, const QString& import);
// The import a document in `dir` writes for the project path `target`.
[[nodiscard]] QString relativeImportPath(const QString& dir, const QString& target);

} // namespace quorl
