/*
 * Reports an element whose name the registry lists as a sliver when its parent is a known builder
 * that cannot hold one. The vocabulary's sliver names decide whether there is a check at all:
 * elementCheck builds one only for a non-empty list, and validate runs that same check over the
 * result. The check looks up the parent of a sliver, lets acceptsSliver rule out the doubtful
 * cases, and adds an error at the sliver's own range.
 */
#include "analyzer/sliver_placement_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "analyzer/macro_names.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"
#include "vocabulary/builder_registry.h"

#include <QSet>

namespace quorl {

namespace {

// Parents under which a sliver is in place, or which this check cannot judge.
bool acceptsSliver(const QuorlElement& parent, const QSet<QString>& slivers,
                   const BuilderRegistry& registry)
{
    // The kind and the missing name are settled first, so the lookups below work with a real name.
    if (parent.kind() == QuorlElementKind::Macros || !parent.hasName())
        return true;
    const QString& name = parent.name();
    // A sliver under another sliver passes here, because the outer one is checked against its own
    // parent: with `SliverPadding` wrongly under a box, the error falls on `SliverPadding` and not
    // on the slivers inside it.
    if (isMacroDeclarationName(name) || name == u"Chain" || name == u"CustomScrollView" ||
        slivers.contains(name) || name == u"Macros" || name == u"State" || name == u"Switcher")
        return true;
    // A parent the registry does not know gets the benefit of the doubt, so a misspelt wrapper
    // draws no second error from this check.
    const BuilderMetadata* metadata = registry.getBuilder(name);
    return !metadata || metadata->variantContainer;
}

Diagnostic outsideScrollView(const QString& element, const QString& parent,
                             const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        u'\'' + element + QStringLiteral("' is a sliver, and '") + parent +
            QStringLiteral("' is not a scroll view — the render protocols do not meet, so this "
                           "throws at layout and the screen does not open at all. Put it inside a "
                           "`CustomScrollView`, or use the sliver counterpart of the wrapper "
                           "(`SliverPadding`, `SliverVisibility`, `SliverMainAxisGroup`)."),
        QStringLiteral("sliver_outside_scroll_view"),
        QStringLiteral("«") + element + QStringLiteral("» — слайвер, а «") + parent +
            QStringLiteral("» не скролл-вью: протоколы рендера не сходятся, раскладка падает и "
                           "экран не открывается вовсе. Положите его внутрь `CustomScrollView` "
                           "или возьмите слайверный аналог обёртки (`SliverPadding`, "
                           "`SliverVisibility`, `SliverMainAxisGroup`).")};
}

class SliverPlacementCheck final : public ElementCheck {
public:
    // The result and the registry are held by reference and must outlive the check; the names are
    // copied into a set, so the caller's list may go.
    SliverPlacementCheck(const AnalysisResult& result, const BuilderRegistry& registry,
                         const QStringList& sliverNames)
        : m_result(result)
        , m_registry(registry)
        , m_slivers(sliverNames.begin(), sliverNames.end())
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        if (!element->hasName() || !m_slivers.contains(element->name()))
            return;
        const QuorlElement* parent = lineParentOf(m_result, *element);
        if (!parent || acceptsSliver(*parent, m_slivers, m_registry))
            return;
        found.push_back(outsideScrollView(element->name(), parent->name(), range));
    }

private:
    const AnalysisResult& m_result;
    const BuilderRegistry& m_registry;
    const QSet<QString> m_slivers;
};

} // namespace

void SliverPlacementValidator::validate(AnalysisResult& result,
                                        const BuilderRegistry& registry) const
{
    // A null check means there is nothing to run.
    if (std::unique_ptr<ElementCheck> check = elementCheck(result, registry))
        runElementCheck(result, *check);
}

std::unique_ptr<ElementCheck>
SliverPlacementValidator::elementCheck(const AnalysisResult& result,
                                       const BuilderRegistry& registry) const
{
    // A vocabulary without slivers has nothing to check.
    const QStringList names = registry.sliverNames();
    if (names.isEmpty())
        return nullptr;
    return std::make_unique<SliverPlacementCheck>(result, registry, names);
}

} // namespace quorl
