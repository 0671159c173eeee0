/*
 * Keeps a stack of documents whose imports are still loading and works on the top one. nextImport
 * offers a path the top document needs; deliver parses the answer and either pushes the new
 * document or applies it to its importer at once. A document with nothing left to load is popped,
 * has its macros resolved and is then applied to the one below it. The entry document lies at the
 * bottom.
 */
#include "element_parser/markup/import_loading.h"

#include "element_parser/markup/document_parser.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/macro_expansion.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"

namespace quorl {

ImportLoadingSession::ImportLoadingSession(QuorlParseObserver* observer, QuorlRootElement* parent)
    : m_observer(observer)
    , m_parent(parent)
{}

void ImportLoadingSession::start(const QString& text, const QString& sourcePath)
{
    m_entry = parseDocument(text, sourcePath, m_parent);
    // The entry document always finishes with reported passes, so that its unresolved macros
    // are told also when it imports nothing.
    m_loading.push_back(m_entry);
}

std::shared_ptr<QuorlRootElement> ImportLoadingSession::parseDocument(const QString& text,
                                                                      const QString& path,
                                                                      QuorlRootElement* parent)
{
    if (m_observer)
        m_observer->onSource(path, text);
    // Imported documents share the importing chain's budget; an entry document has its own.
    std::shared_ptr<QuorlExpansionBudget> budget;
    // The entry document is parsed with m_parent itself, so a different non-null parent means an
    // import.
    if (parent && parent != m_parent)
        budget = parent->expansionBudget();
    std::shared_ptr<QuorlRootElement> root =
        parseMarkupDocument(text, m_observer, parent, path, std::move(budget));
    for (const QuorlElementRef& child : root->children()) {
        if (child->kind() == QuorlElementKind::Import)
            root->registerImports(static_cast<const QuorlImportElement&>(*child), path);
    }
    return root;
}

std::optional<QString> ImportLoadingSession::nextImport()
{
    while (!m_loading.empty()) {
        QStringList needed = m_loading.back()->neededImports();
        if (!needed.isEmpty())
            return needed.first();
        // Held locally because the pop may drop the last reference while the document is still to
        // be finished and applied.
        std::shared_ptr<QuorlRootElement> finished = std::move(m_loading.back());
        m_loading.pop_back();
        finishDocument(*finished);
        if (!m_loading.empty())
            m_loading.back()->applyImportMacrosAndParams(*finished);
    }
    return std::nullopt;
}

void ImportLoadingSession::deliver(const QString& path, std::optional<QString> text)
{
    QuorlRootElement& importer = *m_loading.back();
    // Marked before parsing, so that a document importing its own path does not have it requested
    // again.
    importer.setImportAsLoaded(path);
    if (!text) {
        if (m_observer)
            m_observer->onMissingImport(path);
        return;
    }
    std::shared_ptr<QuorlRootElement> imported = parseDocument(*text, path, &importer);
    // The importer is asked, not the imported document. If A imports B and C, C is still needed
    // when B arrives, so B is pushed and C loads on top of it before B is applied to A.
    if (importer.isNeededLoadingImports())
        m_loading.push_back(std::move(imported));
    else
        importer.applyImportMacrosAndParams(*imported);
}

void ImportLoadingSession::finishDocument(QuorlRootElement& root)
{
    runMacroResolutionPasses(root, m_observer, ReportUnresolvedMacros::Yes);
    markBudgetIfUsedUp(root);
}

std::shared_ptr<QuorlRootElement> ImportLoadingSession::takeRoot()
{
    return std::move(m_entry);
}

} // namespace quorl
