/*
 * Warns about a scrolling element that has another scroller above it on the same axis. The
 * registry's viewport names decide what counts as a scroller; the element check tests the element
 * it is given, then climbs the line parents for the nearest active scroller of equal direction.
 * validate() runs that check over the result, and elementCheck() gives it out to a caller that
 * runs it itself.
 */
#include "analyzer/nested_scroller_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QSet>

namespace quorl {

namespace {

bool scrollsHorizontally(const QuorlElement& element)
{
    // Any text but `horizontal` counts as vertical.
    return paramText(element, QStringLiteral("scrollDirection")) == QStringLiteral("horizontal");
}

bool isSwitchedOff(const QuorlElement& element)
{
    return paramText(element, QStringLiteral("physics")) == QStringLiteral("never");
}

// The nearest scroller above that scrolls and runs along the same axis.
const QuorlElement* scrollerAbove(const AnalysisResult& result, const QuorlElement& element,
                                  const QSet<QString>& viewports, bool horizontal)
{
    for (const QuorlElement* at = lineParentOf(result, element); at;
         at = lineParentOf(result, *at)) {
        // A scroller written in a macro definition is compared only with those inside the same
        // definition, not with what surrounds the definition.
        if (isMacroDefinitionElement(*at))
            return nullptr;
        if (!at->hasName() || !viewports.contains(at->name()))
            continue;
        // A scroller that is switched off or runs along the other axis is passed over and the
        // climb goes on: a vertical list in a horizontal one in a vertical one is still reported
        // against the outermost.
        if (!isSwitchedOff(*at) && scrollsHorizontally(*at) == horizontal)
            return at;
    }
    return nullptr;
}

Diagnostic nested(const QString& inner, const QString& outer, bool horizontal,
                  const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        u'\'' + inner + QStringLiteral("' scrolls ") +
            (horizontal ? QStringLiteral("horizontally") : QStringLiteral("vertically")) +
            QStringLiteral(" inside '") + outer +
            QStringLiteral("', which scrolls the same way. The inner one takes the wheel, so the "
                           "page under the cursor stands still while a block nobody aimed at "
                           "moves. Add `physics:never` to it, or use a `Column` with a `Repeat` "
                           "inside, which is not a scroller at all."),
        QStringLiteral("nested_scroller"),
        QStringLiteral("«") + inner + QStringLiteral("» прокручивается ") +
            (horizontal ? QStringLiteral("по горизонтали") : QStringLiteral("по вертикали")) +
            QStringLiteral(" внутри «") + outer +
            QStringLiteral("», который прокручивается так же. Колесо забирает внутренний, поэтому "
                           "страница под курсором стоит, а едет блок, в который никто не "
                           "целился. Поставьте ему `physics:never` или возьмите `Column` с "
                           "`Repeat` внутри — это не прокрутка вовсе.")};
}

class NestedScrollerCheck final : public ElementCheck {
public:
    // The names become a set because they are looked up for the element and again for its
    // ancestors.
    NestedScrollerCheck(const AnalysisResult& result, const QStringList& viewportNames)
        : m_result(result)
        , m_viewports(viewportNames.begin(), viewportNames.end())
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        if (!element->hasName() || !m_viewports.contains(element->name()) ||
            isSwitchedOff(*element))
            return;
        const bool horizontal = scrollsHorizontally(*element);
        // One finding per inner scroller, against the nearest: three nested vertical ones give two
        // findings, the middle against the outer and the innermost against the middle.
        if (const QuorlElement* outer = scrollerAbove(m_result, *element, m_viewports, horizontal))
            found.push_back(nested(element->name(), outer->name(), horizontal, range));
    }

private:
    // Not owned: the result must outlive the check, since scrollerAbove() reads the line parents
    // from it.
    const AnalysisResult& m_result;
    const QSet<QString> m_viewports;
};

} // namespace

void NestedScrollerValidator::validate(AnalysisResult& result,
                                       const BuilderRegistry& registry) const
{
    if (std::unique_ptr<ElementCheck> check = elementCheck(result, registry))
        runElementCheck(result, *check);
}

std::unique_ptr<ElementCheck>
NestedScrollerValidator::elementCheck(const AnalysisResult& result,
                                      const BuilderRegistry& registry) const
{
    // A vocabulary without viewports has nothing to check.
    const QStringList names = registry.viewportNames();
    // Callers must expect null, as validate() does.
    if (names.isEmpty())
        return nullptr;
    return std::make_unique<NestedScrollerCheck>(result, names);
}

} // namespace quorl
