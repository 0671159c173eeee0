#include "render/placeholder_builders.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"
#include "render/quorl_params.h"

#include "engine/engine_context.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QSet>

namespace quorl {

namespace {

constexpr tk::Color kPlaceholderFill{0x26FF9800};
constexpr tk::Color kPlaceholderLabel{0xFF9A4A00};

struct PlaceholderReports {
    QSet<QString> reported;
};

// Once per element name and engine.
void reportPlaceholder(const QString& name)
{
    // The slot belongs to the current engine, so a second engine reports the same name again.
    PlaceholderReports& reports = EngineContext::require().slot<PlaceholderReports>();
    if (reports.reported.contains(name))
        return;
    // Recorded before the hook runs, so a hook that causes another build of this name returns
    // above instead of reporting twice. The name is recorded even when no hook is set.
    reports.reported.insert(name);
    if (const auto& hook = QuorlRegister::hooks().onRenderError)
        hook(QuorlErrorInfo{name, Value(placeholderLabel(name)), std::nullopt, std::nullopt});
}

tk::ViewPtr placeholderBox(const QString& name, std::vector<tk::ViewPtr> children)
{
    reportPlaceholder(name);
    // Children that rendered nothing arrive as null and are dropped here, so the box can add its
    // rows without testing them.
    std::erase(children, nullptr);
    return tk::make<QuorlPlaceholderBox>({.elementName = name, .children = std::move(children)});
}

// Keeps the order of the elements and leaves nulls in place for placeholderBox to drop. No
// register is passed, so the pipeline chooses it.
std::vector<tk::ViewPtr> buildAll(const std::vector<QuorlElementRef>& elements)
{
    std::vector<tk::ViewPtr> views;
    views.reserve(elements.size());
    for (const QuorlElementRef& element : elements)
        views.push_back(buildWidgetFromQuorlElement(element));
    return views;
}

class PlaceholderView : public QuorlWidgetBuilder {
public:
    bool isPlaceholder() const override { return true; }
    tk::ViewPtr build(const QuorlParamsRef&, const tk::ViewPtr& child) const override
    {
        // The child is already built. A null one leaves the list empty, and the box then shows its
        // label alone.
        return placeholderBox(name(), {child});
    }
};

class PlaceholderMultiView : public QuorlMultiWidgetBuilder {
public:
    bool isPlaceholder() const override { return true; }
    tk::ViewPtr build(const QuorlParamsRef&,
                      const std::vector<QuorlElementRef>& children) const override
    {
        return placeholderBox(name(), buildAll(children));
    }
};

// Carries its own copy of the name, because its methods receive only views.
class PlaceholderNode final : public QuorlComponentNode {
public:
    explicit PlaceholderNode(QString name)
        : m_name(std::move(name))
    {}
    tk::ViewPtr singleChildView(tk::ViewPtr child) const override
    {
        return placeholderBox(m_name, {std::move(child)});
    }
    tk::ViewPtr multiChildView(std::vector<tk::ViewPtr> children) const override
    {
        return placeholderBox(m_name, std::move(children));
    }

private:
    QString m_name;
};

class PlaceholderComponent : public QuorlComponentBuilder {
public:
    bool isPlaceholder() const override { return true; }
    QuorlComponentBuild buildComponent(const QuorlElementRef& element,
                                       const QuorlRegister&) const override
    {
        // Children whose "if" excludes them are left out before anything is built.
        std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
        // The flag counts included elements, not views: two included children of which one renders
        // nothing still give true.
        return {std::make_shared<PlaceholderNode>(name()), buildAll(children), children.size() > 1};
    }
};

// Adds the trait mixins as base classes of the builder; with no traits given it is the plain base.
template <class Base, class... Traits> class Placeholder final : public Base, public Traits... {};

} // namespace

QString placeholderLabel(const QString& elementName)
{
    return u"not built yet: "_qs + elementName;
}

// The first matching test decides and further traits are ignored: a view with both nonVisual and
// sliver gets only the non-visual mixin. The narrower nonVisual plus variantContainer test must
// therefore stay ahead of variantContainer alone.
QuorlElementBuilderRef makePlaceholderBuilder(ElementBuilderKind kind, ElementTrait traits)
{
    using T = ElementTrait;
    const bool nonVisual = hasTrait(traits, T::nonVisual);
    switch (kind) {
    case ElementBuilderKind::component:
        return std::make_shared<Placeholder<PlaceholderComponent>>();
    case ElementBuilderKind::view:
        if (nonVisual)
            return std::make_shared<Placeholder<PlaceholderView, QuorlNonVisualMixin>>();
        if (hasTrait(traits, T::parentData))
            return std::make_shared<Placeholder<PlaceholderView, QuorlParentDataMixin>>();
        if (hasTrait(traits, T::sliver))
            return std::make_shared<Placeholder<PlaceholderView, QuorlSliverMixin>>();
        return std::make_shared<Placeholder<PlaceholderView>>();
    case ElementBuilderKind::multiView:
        if (nonVisual && hasTrait(traits, T::variantContainer))
            return std::make_shared<Placeholder<PlaceholderMultiView, QuorlNonVisualMixin,
                                                QuorlVariantContainerMixin>>();
        if (hasTrait(traits, T::variantContainer))
            return std::make_shared<
                Placeholder<PlaceholderMultiView, QuorlVariantContainerMixin>>();
        if (hasTrait(traits, T::sliver))
            return std::make_shared<Placeholder<PlaceholderMultiView, QuorlSliverMixin>>();
        if (hasTrait(traits, T::viewport))
            return std::make_shared<Placeholder<PlaceholderMultiView, QuorlViewportMixin>>();
        return std::make_shared<Placeholder<PlaceholderMultiView>>();
    }
    // Reached only by a kind the switch does not handle.
    return std::make_shared<Placeholder<PlaceholderView>>();
}

tk::ViewPtr QuorlPlaceholderBox::build(tk::BuildContext&) const
{
    std::vector<tk::ViewPtr> rows;
    rows.reserve(m_props.children.size() + 1);
    rows.push_back(
        tk::make<tk::Text>({.data = placeholderLabel(m_props.elementName),
                            .style = tk::TextStyle{.color = kPlaceholderLabel, .fontSize = 11.0}}));
    // Copied, not moved: build is const and may run again on the same view.
    for (const tk::ViewPtr& child : m_props.children)
        rows.push_back(child);
    return tk::make<tk::ColoredBox>(
        {.color = kPlaceholderFill,
         .child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(4),
              .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                             .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                             .children = std::move(rows)})})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlPlaceholderBox)
