#pragma once

// QuorlElementParser: the entries through which every subsystem reads markup. The text becomes a
// QuorlRootElement tree with source positions; macro uses are expanded within the expansion
// budget; the import entries load imported documents through a loader that the caller supplies
// (the project's loader is ProjectImportLoader) and apply their macros and parameters.
//
// All entries run on the calling engine's thread. The observer, when given, must outlive the
// parse, also across the awaits of asyncFromString. The returned root owns the tree.

#include "base/result.h"

#include <QString>

#include <qcoro/qcorofwd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlElement;
class QuorlMacrosBuiltElement;
class QuorlMacrosElement;
class QuorlParseObserver;
class QuorlRootElement;
struct QuorlExpansionBudget;

// Options of QuorlElementParser::fromString.
struct QuorlParseOptions {
    QuorlParseObserver* observer = nullptr;
    // The document's path ("/"-separated); with it, elements get their source positions.
    QString sourcePath;
};

// Options of the import entries of QuorlElementParser.
struct QuorlImportParseOptions {
    QuorlParseObserver* observer = nullptr;
    // A root of which the new root becomes a child document (variables and macros of the parent
    // chain stay visible; the import table is the chain's).
    QuorlRootElement* parent = nullptr;
};

class QuorlElementParser {
public:
    using Options = QuorlParseOptions;
    using ImportOptions = QuorlImportParseOptions;

    // Loaders receive the import path already normalised against the importing document's folder
    // and answer with the document's text, nothing when there is none (reported as a missing
    // import), or an error, which fails the whole parse.
    using ImportLoader =
        std::function<Result<std::optional<QString>>(const QString& normalizedPath)>;
    using AsyncImportLoader =
        std::function<QCoro::Task<Result<std::optional<QString>>>(QString normalizedPath)>;

    // Parses without loading imports; macros resolve among the document's own definitions and
    // unresolved uses are not reported.
    [[nodiscard]] static std::shared_ptr<QuorlRootElement> fromString(const QString& text,
                                                                      const Options& options = {});

    // Parses, loads every import (depth first, each normalised path once) with the loader,
    // applies the imported macros and parameters, resolves macros and reports what stays
    // unresolved.
    [[nodiscard]] static Result<std::shared_ptr<QuorlRootElement>>
    fromStringWithImports(const QString& text, const QString& sourcePath,
                          const ImportLoader& loadImport, const ImportOptions& options = {});

    // As fromStringWithImports, awaiting the loader between documents.
    [[nodiscard]] static QCoro::Task<Result<std::shared_ptr<QuorlRootElement>>>
    asyncFromString(QString text, QString sourcePath, AsyncImportLoader loadImport,
                    ImportOptions options = {});

    // Expands one macro use in its place: a QuorlMacrosBuiltElement with the definition's
    // parameters overridden by the use's, and a copy of the definition's body as its child
    // (counted against `budget` when given). When the body cannot be copied because the budget
    // ran out (or the copy would nest too deep), the expansion keeps no body. Any other copy
    // failure also leaves the expansion without a body, and is returned.
    [[nodiscard]] static Result<std::shared_ptr<QuorlMacrosBuiltElement>>
    createElementFromMacros(QuorlElement& use, const QuorlMacrosElement& definition,
                            std::int64_t lineDepth,
                            std::shared_ptr<QuorlExpansionBudget> budget = nullptr);
};

} // namespace quorl
