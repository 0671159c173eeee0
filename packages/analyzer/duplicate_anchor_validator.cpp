/*
 * Collects the hashed `key:` values of a document in one table while its elements are visited, and
 * builds an error, in English and Russian, for each one met again. Both entries work with the same
 * kind of check object: validate() runs one over the tree itself, elementCheck() hands a new one
 * to its caller. The order of the visits decides which use counts as the first.
 */
#include "analyzer/duplicate_anchor_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QHash>

namespace quorl {

namespace {

Diagnostic duplicateAnchor(const QString& anchor, int firstLine, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        QStringLiteral("`key:#") + anchor +
            QStringLiteral("` is already used above (first used at line ") +
            QString::number(firstLine + 1) +
            QStringLiteral("). A hashed key is a name for the whole page — "
                           "the app throws `Duplicate keys found` on a second one, and a page "
                           "gets two elements with the same id. Give this one a name of its own."),
        QStringLiteral("duplicate_anchor"),
        QStringLiteral("`key:#") + anchor + QStringLiteral("` уже занято выше (впервые в строке ") +
            QString::number(firstLine + 1) +
            QStringLiteral("). Ключ с решёткой — имя на всю страницу: приложение "
                           "на втором таком падает с «Duplicate keys found», а страница получает "
                           "два элемента с одним id. Дайте этому своё имя.")};
}

class DuplicateAnchorCheck final : public ElementCheck {
public:
    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        const std::optional<QString> key = paramText(*element, QStringLiteral("key"));
        // A lone `#` names nothing and is passed over, like a key without the hash; `key:#top` is
        // stored as `top`.
        if (!key || key->size() < 2 || !key->startsWith(u'#'))
            return;
        const QString anchor = key->mid(1);
        if (const auto first = m_seen.constFind(anchor); first != m_seen.constEnd())
            found.push_back(duplicateAnchor(anchor, *first, range));
        else
            m_seen.insert(anchor, range.start.line);
    }

private:
    // Keeps the first line of each anchor, so a third use is also reported against the first. A
    // check must serve one document only, or the anchors of the previous one would count as used.
    QHash<QString, int> m_seen;
};

} // namespace

void DuplicateAnchorValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    DuplicateAnchorCheck check;
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck> DuplicateAnchorValidator::elementCheck(const AnalysisResult&,
                                                                     const DocumentFacts&) const
{
    return std::make_unique<DuplicateAnchorCheck>();
}

} // namespace quorl
