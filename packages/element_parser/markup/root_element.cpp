/*
 * Keeps the state a parse gathers around its tree: document parameters, parked macro uses, the
 * expansion budget and the import table. The import methods go through topRoot, so a call on any
 * root of a chain works on one table; a root must therefore be chained before it registers
 * imports. Registering adds a path as not loaded, marking it clears that state, and the needed
 * flag follows the table.
 */
#include "element_parser/markup/root_element.h"

#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/subscribe_variable.h"

#include <QStringList>

#include <algorithm>

namespace quorl {

QuorlRootElement::QuorlRootElement()
    : m_budget(std::make_shared<QuorlExpansionBudget>())
{
    setName(QStringLiteral("root"));
    setRoot(this);
    setDepth(-1);
    setLineDepth(-1);
}

// The kind check guards the cast: a parent that is not a root counts as no parent root, which also
// ends the climb in topRoot.
QuorlRootElement* QuorlRootElement::parentRoot() const
{
    QuorlElement* above = parent();
    return above && above->kind() == QuorlElementKind::Root ? static_cast<QuorlRootElement*>(above)
                                                            : nullptr;
}

void QuorlRootElement::setParentRoot(QuorlRootElement* parentRoot)
{
    setParent(parentRoot);
}

// Runs while the children and the parked uses still exist. The parked uses are walked separately
// from the children, so that variables held by uses that were never resolved are released too.
QuorlRootElement::~QuorlRootElement()
{
    auto releaseVariables = [](QuorlElement& element) {
        for (const Value& value : element.positionalParams()) {
            if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
                variable->release();
        }
        for (const auto& [key, value] : element.params()) {
            if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value))
                variable->release();
        }
    };
    releaseVariables(*this);
    for (const QuorlElementRef& child : children())
        forEachElementInSubtree(child, releaseVariables);
    for (const std::shared_ptr<QuorlFutureLoadingElement>& use : m_futureLoadingElements)
        forEachElementInSubtree(use, releaseVariables);
}

QuorlRootElement& QuorlRootElement::topRoot()
{
    QuorlRootElement* top = this;
    while (QuorlRootElement* above = top->parentRoot())
        top = above;
    return *top;
}

void QuorlRootElement::setKeyOrValue(const QString& text, QString& pendingKey)
{
    // Null, not empty, means that no key is waiting: an empty but non-null key still makes a named
    // parameter. The exchange below sets the key back to null, so the next text starts afresh.
    if (pendingKey.isNull()) {
        positionalParams().push_back(parseStringValue(text));
        return;
    }
    QString key = std::exchange(pendingKey, QString());
    Value value = parseStringValue(text);
    // "@count" is stored under "count". A value that already is a variable is kept, not wrapped in
    // a second one.
    if (key.startsWith(u'@')) {
        key.remove(0, 1);
        // Reactive document parameters are variables right after the parse.
        if (!isQuorlVariable(value))
            value = Value(HostRef(QuorlSubscribeVariable::create(std::move(value))));
    }
    params().insert(Value(key), std::move(value));
}

Result<QuorlElementRef> QuorlRootElement::createElement() const
{
    return fail(QString(markup_errors::kUnimplemented), QStringLiteral("Root element not cloning"));
}

// ---- Packed form

void QuorlRootElement::setPacked(QHash<QString, QString> packedKeys)
{
    // The flag is set apart from the table, so a document with an empty table still counts as
    // packed.
    m_isPacked = true;
    m_packedKeys = std::move(packedKeys);
}

// ---- Macro uses

void QuorlRootElement::registerFutureLoadingElement(std::shared_ptr<QuorlFutureLoadingElement> use)
{
    m_futureLoadingElements.push_back(std::move(use));
    m_hasPendingFutureLoading = true;
}

std::vector<std::shared_ptr<QuorlFutureLoadingElement>>
QuorlRootElement::takeFutureLoadingElements()
{
    // List and flag are reset together, so a use registered while the caller works through the
    // returned entries raises the flag again and waits for the next take.
    m_hasPendingFutureLoading = false;
    return std::exchange(m_futureLoadingElements, {});
}

void QuorlRootElement::setExpansionBudget(std::shared_ptr<QuorlExpansionBudget> budget)
{
    // A null argument gives a fresh budget, so m_budget is never null.
    m_budget = budget ? std::move(budget) : std::make_shared<QuorlExpansionBudget>();
}

// ---- Imports

void QuorlRootElement::registerImports(const QuorlImportElement& importElement,
                                       const QString& importerPath)
{
    QuorlRootElement& top = topRoot();
    for (const Value& written : importElement.positionalParams()) {
        if (!written.isString())
            continue;
        QString path = normalizeImportPath(importerPath, written.toString());
        // Compared after normalising, so two spellings of one path make one entry, and a path
        // already loaded is not asked for again.
        bool known = std::any_of(top.m_imports.begin(), top.m_imports.end(),
                                 [&](const auto& entry) { return entry.first == path; });
        if (!known) {
            top.m_imports.emplace_back(path, false);
            top.m_needsImports = true;
        }
    }
}

// The reference points into the top root's table; registering an import while iterating over it
// can invalidate the iterators. neededImports returns a copy instead.
const std::vector<std::pair<QString, bool>>& QuorlRootElement::imports()
{
    return topRoot().m_imports;
}

QStringList QuorlRootElement::neededImports()
{
    QStringList needed;
    for (const auto& [path, loaded] : topRoot().m_imports) {
        if (!loaded)
            needed.append(path);
    }
    return needed;
}

void QuorlRootElement::setImportAsLoaded(const QString& path)
{
    QuorlRootElement& top = topRoot();
    for (auto& [registered, loaded] : top.m_imports) {
        if (registered == path)
            loaded = true;
    }
    // Recomputed from the whole table, so the flag drops only when no entry is left unloaded; an
    // unknown path changes no entry.
    top.m_needsImports = std::any_of(top.m_imports.begin(), top.m_imports.end(),
                                     [](const auto& entry) { return !entry.second; });
}

bool QuorlRootElement::isNeededLoadingImports()
{
    return topRoot().m_needsImports;
}

void QuorlRootElement::applyImportMacrosAndParams(QuorlRootElement& imported)
{
    // Like the rest of the bookkeeping this works on the top root of the chain: an import of an
    // import gives its parameters and macros to the entry document, not to the one in between.
    QuorlRootElement& top = topRoot();
    // The first value for a key stays: if two imports both give "color", the one applied earlier
    // wins, and the entry document's own value beats both.
    for (const auto& [key, value] : imported.params()) {
        if (!top.params().contains(key))
            top.params().insert(key, value);
    }
    QuorlElementRef topRef = top.shared_from_this();
    for (const QuorlElementRef& child : imported.children()) {
        if (child->kind() != QuorlElementKind::Macros)
            continue;
        top.linkChild(*child, 0);
        child->setSourceParent(topRef);
        top.appendChild(child);
        // The definition's body now belongs to the top tree: its root link must follow, since
        // the imported root is not kept.
        forEachElementInSubtree(child, [&top](QuorlElement& element) { element.setRoot(&top); });
    }
}

// ---- Import paths

QString normalizeImportPath(const QString& importerPath, const QString& writtenPath)
{
    // From "pages/home/main.quorl", "../ui/card" becomes "pages/ui/card" and plain "card" becomes
    // "pages/home/card".
    if (writtenPath.startsWith(u'/'))
        return writtenPath;
    qsizetype lastSlash = importerPath.lastIndexOf(u'/');
    QString directory = lastSlash < 0 ? QString() : importerPath.left(lastSlash);
    if (writtenPath.startsWith(u"./") || writtenPath.startsWith(u"../")) {
        QStringList kept;
        QStringList segments = directory.split(u'/') + writtenPath.split(u'/');
        for (const QString& segment : segments) {
            // A ".." with nothing left to remove is dropped: from "a/x.quorl", "../../b" gives
            // "b".
            if (segment == u"..") {
                if (!kept.isEmpty())
                    kept.removeLast();
            } else if (!segment.isEmpty() && segment != u".") {
                kept.append(segment);
            }
        }
        return kept.join(u'/');
    }
    return directory.isEmpty() ? writtenPath : directory + u'/' + writtenPath;
}

} // namespace quorl
