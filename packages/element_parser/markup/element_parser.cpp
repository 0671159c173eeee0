/*
 * Forwards each markup request to the code that does the work. A plain parse is one call of
 * parseMarkupDocument, while the two import entries drive an ImportLoadingSession with the same
 * loop, one blocking in the loader and the other awaiting it. In both, nextImport and deliver must
 * alternate until no path is left, and only then is the root taken.
 */
#include "element_parser/markup/element_parser.h"

#include "element_parser/markup/document_parser.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/import_loading.h"
#include "element_parser/markup/macro_expansion.h"
#include "element_parser/markup/root_element.h"

#include "async/task.h"

namespace quorl {

std::shared_ptr<QuorlRootElement> QuorlElementParser::fromString(const QString& text,
                                                                 const Options& options)
{
    return parseMarkupDocument(text, options.observer, nullptr, options.sourcePath, nullptr);
}

Result<std::shared_ptr<QuorlRootElement>>
QuorlElementParser::fromStringWithImports(const QString& text, const QString& sourcePath,
                                          const ImportLoader& loadImport,
                                          const ImportOptions& options)
{
    ImportLoadingSession session(options.observer, options.parent);
    session.start(text, sourcePath);
    while (std::optional<QString> path = session.nextImport()) {
        Result<std::optional<QString>> loaded = loadImport(*path);
        if (!loaded)
            return tl::unexpected(std::move(loaded).error());
        // A missing document is delivered too: deliver marks the path as loaded, and otherwise
        // nextImport would offer it again.
        session.deliver(*path, std::move(*loaded));
    }
    return session.takeRoot();
}

// Text, path and loader are taken by value because the coroutine frame must own them: references
// could dangle once the caller moves on during an await.
QCoro::Task<Result<std::shared_ptr<QuorlRootElement>>>
QuorlElementParser::asyncFromString(QString text, QString sourcePath, AsyncImportLoader loadImport,
                                    ImportOptions options)
{
    ImportLoadingSession session(options.observer, options.parent);
    session.start(text, sourcePath);
    while (std::optional<QString> path = session.nextImport()) {
        auto loading = loadImport(*path);
        Result<std::optional<QString>> loaded = co_await std::move(loading);
        if (!loaded)
            co_return tl::unexpected(std::move(loaded).error());
        session.deliver(*path, std::move(*loaded));
    }
    co_return session.takeRoot();
}

Result<std::shared_ptr<QuorlMacrosBuiltElement>>
QuorlElementParser::createElementFromMacros(QuorlElement& use, const QuorlMacrosElement& definition,
                                            std::int64_t lineDepth,
                                            std::shared_ptr<QuorlExpansionBudget> budget)
{
    MacroExpansion expansion = expandMacroUse(use, definition, lineDepth, std::move(budget));
    // The expansion has already taken the use's place in the tree by now, so returning the error
    // does not bring the use back.
    if (expansion.body == MacroBodyOutcome::Failed)
        return tl::unexpected(std::move(expansion.failure));
    return expansion.element;
}

} // namespace quorl
