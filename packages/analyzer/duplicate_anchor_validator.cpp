#include "analyzer/duplicate_anchor_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QSet>

namespace quorl {

namespace {

Diagnostic duplicateAnchor(const QString& anchor, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        QStringLiteral("`key:#") + anchor +
            QStringLiteral("` is already used above. A hashed key is a name for the whole page — "
                           "the app throws `Duplicate keys found` on a second one, and a page "
                           "gets two elements with the same id. Give this one a name of its own."),
        QStringLiteral("duplicate_anchor"),
        QStringLiteral("`key:#") + anchor +
            QStringLiteral("` уже занято выше. Ключ с решёткой — имя на всю страницу: приложение "
                           "на втором таком падает с «Duplicate keys found», а страница получает "
                           "два элемента с одним id. Дайте этому своё имя.")};
}

} // namespace

void DuplicateAnchorValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    QSet<QString> seen;
    std::vector<Diagnostic> found;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            const std::optional<QString> key = paramText(*element, QStringLiteral("key"));
            if (!key || key->size() < 2 || !key->startsWith(u'#'))
                return;
            const QString anchor = key->mid(1);
            if (seen.contains(anchor))
                found.push_back(duplicateAnchor(anchor, range));
            else
                seen.insert(anchor);
        });
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
