/*
 * Reports a viewport element that has an intrinsic measurer above it with no fixed size for the
 * measured dimension in between. The registry supplies the viewport names, and the check climbs
 * from each matching element through its line parents. On the way it collects the sizes it passes,
 * and the first measurer it meets decides the outcome. The error names both elements and the
 * dimension to fix.
 */
#include "analyzer/viewport_intrinsics_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QSet>

namespace quorl {

namespace {

// `dimension` is `height` or `width`, which is also the parameter key that would fix it; the
// search and the message both rely on this.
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
    // Dimensions given by the elements passed so far. The climb starts at the parent, so a size
    // written on the viewport itself is not counted.
    QSet<QString> fixed;
    for (const QuorlElement* at = lineParentOf(result, element); at;
         at = lineParentOf(result, *at)) {
        if (!at->hasName())
            continue;
        // Inside a macro definition the climb stops without a finding, even if a measurer stands
        // further up.
        if (isMacroDefinitionElement(*at))
            return std::nullopt;
        const QString dimension = measuredDimension(at->name());
        if (!dimension.isEmpty()) {
            // The nearest measurer settles the matter. For a viewport in a `SizedBox` with
            // `height` under `IntrinsicHeight`, `fixed` holds `height` and nothing is reported;
            // with `width` alone, the measurer is returned. Measurers further up are not looked at
            // in either case.
            if (fixed.contains(dimension))
                return std::nullopt;
            return Measurer{at->name(), dimension};
        }
        // Sizes are recorded after the measurer test, so a size written on the measurer itself
        // does not count. The presence of the key is enough.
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

class ViewportIntrinsicsCheck final : public ElementCheck {
public:
    ViewportIntrinsicsCheck(const AnalysisResult& result, const QStringList& viewportNames)
        : m_result(result)
        , m_viewports(viewportNames.begin(), viewportNames.end())
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        if (!element->hasName() || !m_viewports.contains(element->name()))
            return;
        if (const std::optional<Measurer> measurer = measuringAncestor(m_result, *element))
            found.push_back(underIntrinsic(element->name(), *measurer, range));
    }

private:
    // Must outlive the check, which climbs through this result for every viewport it meets.
    const AnalysisResult& m_result;
    const QSet<QString> m_viewports;
};

} // namespace

void ViewportIntrinsicsValidator::validate(AnalysisResult& result,
                                           const BuilderRegistry& registry) const
{
    // `elementCheck` returns null when there is nothing to look for, and the run over the elements
    // is then skipped.
    if (std::unique_ptr<ElementCheck> check = elementCheck(result, registry))
        runElementCheck(result, *check);
}

std::unique_ptr<ElementCheck>
ViewportIntrinsicsValidator::elementCheck(const AnalysisResult& result,
                                          const BuilderRegistry& registry) const
{
    // A vocabulary without viewports has nothing to check.
    const QStringList names = registry.viewportNames();
    if (names.isEmpty())
        return nullptr;
    return std::make_unique<ViewportIntrinsicsCheck>(result, names);
}

} // namespace quorl
