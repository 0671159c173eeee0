#include "analyzer/viewport_intrinsics_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QSet>

namespace quorl {

namespace {

struct Measurer {
    QString name;
    QString dimension;
};

// The dimension an intrinsic measurer asks for, or empty.
QString measuredDimension(const QString& name)
{
    if (name == u"IntrinsicHeight")
        return QStringLiteral("height");
    if (name == u"IntrinsicWidth")
        return QStringLiteral("width");
    return QString();
}

// The nearest measurer above whose dimension no element on the way fixes.
std::optional<Measurer> measuringAncestor(const AnalysisResult& result, const QuorlElement& element)
{
    QSet<QString> fixed;
    for (const QuorlElement* at = lineParentOf(result, element); at;
         at = lineParentOf(result, *at)) {
        if (!at->hasName())
            continue;
        if (isMacroDefinitionElement(*at))
            return std::nullopt;
        const QString dimension = measuredDimension(at->name());
        if (!dimension.isEmpty()) {
            if (fixed.contains(dimension))
                return std::nullopt;
            return Measurer{at->name(), dimension};
        }
        for (const QString& key : {QStringLiteral("height"), QStringLiteral("width")}) {
            if (hasParamKey(*at, key))
                fixed.insert(key);
        }
    }
    return std::nullopt;
}

Diagnostic underIntrinsic(const QString& viewport, const Measurer& measurer,
                          const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        u'\'' + viewport +
            QStringLiteral(
                "' is a scrolling viewport and will not report an intrinsic size, but '") +
            measurer.name +
            QStringLiteral("' above it asks for one — so the layout throws on every frame and the "
                           "screen stays empty. Give it a fixed size on the way down (`SizedBox ") +
            measurer.dimension +
            QStringLiteral(":…`), or use a `Column` with a `Repeat` inside — a run of children "
                           "rather than a viewport."),
        QStringLiteral("viewport_under_intrinsic"),
        QStringLiteral("«") + viewport +
            QStringLiteral("» — прокрутка, внутренний размер она не отдаёт, а «") + measurer.name +
            QStringLiteral("» выше его спрашивает: раскладка падает на каждом кадре и экран "
                           "остаётся пустым. Задайте по пути фиксированный размер (`SizedBox ") +
            measurer.dimension +
            QStringLiteral(":…`) или возьмите `Column` с `Repeat` — это ряд детей, а не вьюпорт.")};
}

} // namespace

void ViewportIntrinsicsValidator::validate(AnalysisResult& result,
                                           const BuilderRegistry& registry) const
{
    const QStringList names = registry.viewportNames();
    if (names.isEmpty())
        return;
    const QSet<QString> viewports(names.begin(), names.end());
    std::vector<Diagnostic> found;
    result.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            if (!element->hasName() || !viewports.contains(element->name()))
                return;
            if (const std::optional<Measurer> measurer = measuringAncestor(result, *element))
                found.push_back(underIntrinsic(element->name(), *measurer, range));
        });
    result.diagnostics.insert(result.diagnostics.end(), found.begin(), found.end());
}

} // namespace quorl
