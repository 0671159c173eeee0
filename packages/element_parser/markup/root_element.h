#pragma once

// QuorlRootElement: the top of one parsed document. It holds the top-level elements, the
// document's own parameters, the packed-name table of a packed document, the macro uses waiting
// for their definitions and the expansion budget.
//
// The roots of imported documents are chained to the importing root (parent()); the import table
// lives on the top root of the chain and the budget is shared along it. Whoever parsed the
// document holds the root, and with it the whole tree (see element.h).

#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/expansion_budget.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace quorl {

class QuorlRootElement : public QuorlMultiChildElement {
public:
    QuorlRootElement();
    // Releases the variables that the document's elements hold as parameters (see
    // QuorlSubscribeVariable::release): a variable holding a callback that reads the same
    // variable is a cycle of shared pointers that would outlive the document otherwise.
    ~QuorlRootElement() override;

    QuorlElementKind kind() const override { return QuorlElementKind::Root; }

    // The root of the document that imported this one, or null for an entry document.
    QuorlRootElement* parentRoot() const;
    void setParentRoot(QuorlRootElement* parentRoot);
    // The root at the top of the import chain (this root for an entry document).
    QuorlRootElement& topRoot();

    // The fixed limits record, the same for every root.
    const QuorlLimits& limits() const { return kQuorlDefaultLimits; }

    // Top-level parameter lines give the document its own parameters at once, reactive ones
    // ("@name: value") as variables, without mounting.
    void setKeyOrValue(const QString& text, QString& pendingKey) override;
    // Fails: a root is never cloned.
    [[nodiscard]] Result<QuorlElementRef> createElement() const override;

    // ---- Host settings

    // The id of the runtime scope the document renders in (its data loader, cache keys, action
    // handlers); empty when the document renders in no scope of its own.
    const QString& scopeId() const { return m_scopeId; }
    void setScopeId(QString scopeId) { m_scopeId = std::move(scopeId); }

    // ---- Packed form

    bool isPacked() const { return m_isPacked; }
    // Alias to full name; empty unless packed.
    const QHash<QString, QString>& packedKeys() const { return m_packedKeys; }
    void setPacked(QHash<QString, QString> packedKeys);
    // The full name for an alias, or a null string.
    QString getUnpackedKey(const QString& alias) const { return m_packedKeys.value(alias); }

    // ---- Macro uses waiting for their definitions

    const std::vector<std::shared_ptr<QuorlFutureLoadingElement>>& futureLoadingElements() const
    {
        return m_futureLoadingElements;
    }
    bool hasPendingFutureLoading() const { return m_hasPendingFutureLoading; }
    void registerFutureLoadingElement(std::shared_ptr<QuorlFutureLoadingElement> use);
    // Empties the list (and clears the pending flag), handing its entries over.
    std::vector<std::shared_ptr<QuorlFutureLoadingElement>> takeFutureLoadingElements();

    // ---- Expansion budget

    const std::shared_ptr<QuorlExpansionBudget>& expansionBudget() const { return m_budget; }
    void setExpansionBudget(std::shared_ptr<QuorlExpansionBudget> budget);

    // ---- Imports (kept on the top root of the chain)

    // Registers the text paths of an import line, normalised against the importer's path.
    void registerImports(const QuorlImportElement& importElement, const QString& importerPath);
    // Registered paths with their loaded flags, in registration order.
    const std::vector<std::pair<QString, bool>>& imports();
    QStringList neededImports();
    void setImportAsLoaded(const QString& path);
    bool isNeededLoadingImports();
    // Gives the top root of the chain an imported document's parameters (those it has already
    // win) and its macro definitions (which become top-level elements of the top root).
    void applyImportMacrosAndParams(QuorlRootElement& imported);

    // The nesting limit is told once per document: true the first time it is asked, so that the
    // caller reports; false after.
    bool claimNestingReport() { return !std::exchange(m_nestingReported, true); }

    // While a parse that no observer watches fills this tree, nothing outside the parser holds its
    // elements: an element replaced by promotion may hand its content over instead of copying it.
    bool isParsingUnwatched() const { return m_parsingUnwatched; }
    void setParsingUnwatched(bool unwatched) { m_parsingUnwatched = unwatched; }

private:
    QString m_scopeId;
    bool m_isPacked = false;
    bool m_nestingReported = false;
    bool m_parsingUnwatched = false;
    QHash<QString, QString> m_packedKeys;
    std::vector<std::shared_ptr<QuorlFutureLoadingElement>> m_futureLoadingElements;
    bool m_hasPendingFutureLoading = false;
    std::shared_ptr<QuorlExpansionBudget> m_budget;
    std::vector<std::pair<QString, bool>> m_imports;
    bool m_needsImports = false;
};

// The path of an import as written in the document at `importerPath` ("/"-separated): "/..." as
// it is; "./" and "../" paths resolved against the importer's folder; any other path appended to
// that folder.
[[nodiscard]] QString normalizeImportPath(const QString& importerPath, const QString& writtenPath);

} // namespace quorl
