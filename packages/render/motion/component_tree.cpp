/*
 * Turns a markup element and its descendants into one tree of motion components and wraps that
 * tree in a view. The walk is recursive: buildNode calls buildNodeFor, which mounts the element,
 * chooses how to build it from its builder and name, and returns to buildNode for the children
 * through buildChildrenInto. What a subtree inherits travels in a TreeBuildState; a scope that
 * changes it gives its children a separate state, so siblings keep the outer values. The vector of
 * toolkit views is shared by these states, and its positions are the indexes held by the bridge
 * components, so the tree and the views must be handed on together.
 */
#include "render/motion/component_tree.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/captions_component.h"
#include "render/motion/footage_component.h"
#include "render/motion/primitives.h"
#include "render/motion/sound_component.h"
#include "render/motion/sprite_component.h"
#include "render/motion/text_component.h"
#include "render/pipeline.h"

#include "base/value_map.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include "toolkit/widgets/layout_views.h"

#include <map>

namespace quorl {


namespace {

// What the walk carries down the markup.
struct TreeBuildState {
    // Not owned: points into the nearest enclosing *Scene, *Layer or *Delay component, which the
    // tree holds. It is null when there is none above the element, and components are then built
    // with a null clock.
    const QuorlSceneClock* clock = nullptr;
    // The space of the nearest *Scene or *Artboard that declares one; buildNode gives it to
    // components that have none of their own.
    std::optional<QuorlSpaceSpec> spaceSpec{};
    // Set for everything below a *Repeat; of the components built here, the tracks are given it.
    bool silent = false;
    // The loop arguments in force inside *Repeat bodies: "index", "count", then the outer ones.
    QStringList loopNames{};
    // Passed on to the scope of a nested *Repeat, which links the loops; null outside a repeat.
    std::shared_ptr<QuorlArgumentScope> argumentScope{};
    // The views met in the tree, in order; null inside a *Repeat body, whose views are not drawn.
    std::vector<tk::ViewPtr>* toolkitViews = nullptr;
};

// Declared ahead because the builders below recurse into it. Children must go through here and not
// straight to buildNodeFor, or they would miss the inherited space.
QuorlComponentRef buildNode(const QuorlElementRef& element, const QuorlRegister& reg,
                            TreeBuildState& state);

// Views inside a *Repeat body are not drawn; they are reported once per engine.
void reportViewInTree(const QString& name)
{
    // The hook is optional: without one the view is left out with no report, and the build goes on
    // in both cases.
    if (const auto& hook = QuorlRegister::hooks().onRenderError)
        hook(QuorlErrorInfo{name,
                            Value(u"a view element inside a *Repeat body is not drawn: "_qs +
                                  name),
                            std::nullopt, std::nullopt});
}

// Children are added in document order, but one that builds to null, such as a *Marker, takes no
// place. A child's index in the component can therefore be lower than in the markup.
void buildChildrenInto(QuorlComponent& parent, const std::vector<QuorlElementRef>& children,
                       const QuorlRegister& reg, TreeBuildState& state)
{
    for (const QuorlElementRef& child : children)
        if (QuorlComponentRef built = buildNode(child, reg, state))
            parent.addChild(std::move(built));
}

// Reads direct children only. A marker without an id is skipped, one without a readable "at"
// counts as 0 seconds, and a repeated id keeps the last time: "a" at 1 and then at 2 gives 2.
std::map<QString, double> markersOf(const std::vector<QuorlElementRef>& children)
{
    std::map<QString, double> markers;
    for (const QuorlElementRef& child : children) {
        if (child->name() != u"*Marker")
            continue;
        QuorlParamsRef params = QuorlParams::fromElement(child);
        const std::optional<QString> id = params->get<QString>(Value(u"id"_qs));
        if (!id)
            continue;
        markers[*id] =
            quorlSecondsOf(params->get<Value>(Value(u"at"_qs)).value_or(Value())).value_or(0);
    }
    return markers;
}

// The scene has to exist before its children, because it is the clock they are given by address.
// Its markers go in at construction, so they are gathered ahead of the walk.
QuorlComponentRef buildScene(const QuorlElementRef& element, const QuorlRegister& reg,
                             TreeBuildState& state)
{
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    auto scene = std::make_shared<QuorlScene>(QuorlParams::fromElement(element), markersOf(children));
    TreeBuildState inner = state;
    inner.clock = scene.get();
    // Replaced only when the scene declares a space; otherwise the children go on with the one
    // from outside.
    if (std::optional<QuorlSpaceSpec> spec = QuorlSpaceSpec::of(*scene->params()))
        inner.spaceSpec = spec;
    buildChildrenInto(*scene, children, reg, inner);
    return scene;
}

// Makes the expressions of a repeat body read the loop arguments through the repeat's scope;
// an inner *Repeat rewrites its own body when it is built.
void rewriteLoopExpressions(QuorlElement& element, const QStringList& names,
                            const std::shared_ptr<QuorlArgumentScope>& scope)
{
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        const std::shared_ptr<QuorlExpressionContext>& context =
            element.expressionContext(entry.key);
        if (!context)
            continue;
        // The contexts belong to the element and outlast this build, so a second build would add
        // the names again without this test. It also folds nested loops: their list reads index,
        // count, index, count, and each name is added once.
        for (const QString& name : names)
            if (!context->argumentNames.contains(name))
                context->argumentNames.append(name);
        context->argumentScope = scope;
    }
    // An element mounted before (a tree built again) holds its prepared expressions as values.
    const auto rescope = [&scope](const Value& value) {
        if (auto context = value.isHost() ? value.hostAs<QuorlExpressionContext>() : nullptr)
            context->argumentScope = scope;
    };
    for (const auto& [key, value] : element.params())
        rescope(value);
    for (const Value& value : element.positionalParams())
        rescope(value);
    // The test stands after the parameters on purpose: an inner repeat's own parameters still read
    // the outer loop, and only its body is left for the inner scope.
    if (element.name() == u"*Repeat")
        return;
    for (const QuorlElementRef& child : element.childElements())
        rewriteLoopExpressions(*child, names, scope);
}

// Builds the body once, as templates, whatever the number of iterations. The repeat and the
// expressions of its body must hold the same scope object, since the loop arguments reach the
// expressions through it.
QuorlComponentRef buildRepeat(const QuorlElementRef& element, const QuorlRegister& reg,
                              TreeBuildState& state)
{
    auto scope = std::make_shared<QuorlArgumentScope>(std::make_shared<ValueMap>(),
                                                      state.argumentScope);
    QStringList names{u"index"_qs, u"count"_qs};
    names += state.loopNames;
    std::vector<QuorlElementRef> body = quorlIncludedChildren(*element);
    // A body that is a single macros element is unwrapped, so the children of that element become
    // the templates. With two or more elements in the body nothing is unwrapped.
    if (body.size() == 1 && body.front()->kind() == QuorlElementKind::Macros)
        body = quorlIncludedChildren(*body.front());
    // Has to come before buildNode, which mounts the elements: their expressions should already
    // know the loop names and the scope by then.
    for (const QuorlElementRef& child : body)
        rewriteLoopExpressions(*child, names, scope);
    // Filled field by field instead of copied, so toolkitViews falls back to null. States copied
    // from this one further down, for a *Scene in the body for instance, keep it null as well.
    TreeBuildState inner{.clock = state.clock,
                         .spaceSpec = state.spaceSpec,
                         .silent = true,
                         .loopNames = names,
                         .argumentScope = scope};
    std::vector<QuorlComponentRef> templates;
    for (const QuorlElementRef& child : body)
        if (QuorlComponentRef built = buildNode(child, reg, inner))
            templates.push_back(std::move(built));
    return std::make_shared<QuorlRepeat>(QuorlParams::fromElement(element), std::move(scope),
                                         std::move(templates));
}

QuorlComponentRef buildAnimated(const QuorlElementRef& element, const QuorlRegister& reg,
                                TreeBuildState& state)
{
    QuorlParamsRef params = QuorlParams::fromElement(element);
    // "of" wins whenever it is declared, and "controller" is read otherwise. A source that is not
    // reactive leaves the list below empty.
    const Value source =
        params->rawValue(Value(params->declares(u"of"_qs) ? u"of"_qs : u"controller"_qs));
    std::vector<std::shared_ptr<QuorlListenable>> sources;
    if (std::shared_ptr<QuorlListenable> reactive = quorlReactiveSourceOf(source))
        sources.push_back(std::move(reactive));
    auto animated = std::make_shared<QuorlAnimated>(
        params, quorlVariableOf(params->rawValue(Value(u"value"_qs))), std::move(sources));
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    // Several children are gathered in one stack so that the component gets a single child; with
    // one child or none no extra level is added. The stack is made with null params, so walks over
    // the tree must allow for that.
    if (children.size() > 1) {
        auto stack = std::make_shared<QuorlStack>(nullptr);
        buildChildrenInto(*stack, children, reg, state);
        animated->addChild(std::move(stack));
    } else {
        buildChildrenInto(*animated, children, reg, state);
    }
    return animated;
}

// Changes the space for its children as a scene does, but leaves the clock alone: tracks inside
// follow the clock around the artboard.
QuorlComponentRef buildArtboard(const QuorlElementRef& element, const QuorlRegister& reg,
                                TreeBuildState& state)
{
    auto artboard = std::make_shared<QuorlArtboard>(QuorlParams::fromElement(element));
    TreeBuildState inner = state;
    if (std::optional<QuorlSpaceSpec> spec = QuorlSpaceSpec::of(*artboard->params()))
        inner.spaceSpec = spec;
    buildChildrenInto(*artboard, quorlIncludedChildren(*element), reg, inner);
    return artboard;
}

// Splits the children in two: *Keyframe elements become data of the track and get no node in the
// tree, while the others are built as its children.
QuorlComponentRef buildTrack(const QuorlElementRef& element, const QuorlRegister& reg,
                             TreeBuildState& state)
{
    std::vector<QuorlKeyframe> keyframes;
    std::vector<QuorlElementRef> others;
    for (const QuorlElementRef& child : quorlIncludedChildren(*element)) {
        if (child->name() != u"*Keyframe") {
            others.push_back(child);
            continue;
        }
        // Keyframes taken here do not pass through buildNodeFor, which mounts the other elements,
        // so they are mounted before their params are read.
        mountQuorlElement(*child);
        keyframes.push_back(QuorlKeyframeNode(QuorlParams::fromElement(child)).keyframe());
    }
    auto track = std::make_shared<QuorlTrack>(QuorlParams::fromElement(element), state.clock,
                                              std::move(keyframes), state.silent);
    buildChildrenInto(*track, others, reg, state);
    return track;
}

// Chains the clocks: the new clock is derived from the one in force and then becomes the clock of
// its children. For a *Delay in a *Layer in a *Scene, the delay derives from the layer and the
// layer from the scene. The links are plain pointers, so an outer clock must live as long as those
// inside it.
QuorlComponentRef buildClockScope(const QuorlElementRef& element, const QuorlRegister& reg,
                                  TreeBuildState& state, bool layer)
{
    auto clock =
        std::make_shared<QuorlDerivedClock>(QuorlParams::fromElement(element), state.clock, layer);
    TreeBuildState inner = state;
    inner.clock = clock.get();
    buildChildrenInto(*clock, quorlIncludedChildren(*element), reg, inner);
    return clock;
}

// The plain components: made from the params, their children built after them.
QuorlComponentRef makePlain(const QString& name, QuorlParamsRef params)
{
    if (name == u"*Stack")
        return std::make_shared<QuorlStack>(std::move(params));
    if (name == u"*Padding")
        return std::make_shared<QuorlPadding>(std::move(params));
    if (name == u"*Colored")
        return std::make_shared<QuorlColored>(std::move(params));
    if (name == u"*Gradient")
        return std::make_shared<QuorlGradient>(std::move(params));
    if (name == u"*State")
        return std::make_shared<QuorlState>();
    if (name == u"*Opacity")
        return std::make_shared<QuorlOpacity>(std::move(params));
    if (name == u"*Transform")
        return std::make_shared<QuorlTransform>(std::move(params));
    if (name == u"*Clip")
        return std::make_shared<QuorlClip>(std::move(params));
    if (name == u"*Rect")
        return std::make_shared<QuorlRect>(std::move(params));
    if (name == u"*Circle")
        return std::make_shared<QuorlCircle>(std::move(params));
    if (name == u"*Line")
        return std::make_shared<QuorlLine>(std::move(params));
    if (name == u"*Arc")
        return std::make_shared<QuorlArc>(std::move(params));
    if (name == u"*Polygon")
        return std::make_shared<QuorlPolygon>(std::move(params));
    if (name == u"*Points")
        return std::make_shared<QuorlPoints>(std::move(params));
    if (name == u"*Path")
        return std::make_shared<QuorlPathComponent>(std::move(params));
    if (name == u"*Text")
        return std::make_shared<QuorlText>(std::move(params));
    // Null tells buildNodeFor that the name has no component, and it raises QuorlBuildFailure.
    return nullptr;
}

// The order of the tests matters: mount, unwrap a built macro, sort views from components, then go
// by name. A null result means that the element adds nothing to the tree.
QuorlComponentRef buildNodeFor(const QuorlElementRef& element, const QuorlRegister& reg,
                               TreeBuildState& state)
{
    mountQuorlElement(*element);
    if (!element->hasName())
        return nullptr;
    // A built macro leaves no trace in the tree: its child is built in its place with the same
    // state, and without a child it adds nothing.
    if (element->kind() == QuorlElementKind::MacrosBuilt) {
        QuorlElementRef child = static_cast<const QuorlSingleChildElement&>(*element).child();
        return child ? buildNode(child, reg, state) : nullptr;
    }
    const QString name = element->name();
    const QuorlElementBuilder* builder = reg.getBuilder(name);
    // A name the register does not know also lands here and is treated as a view, not as an error.
    if (!builder || builder->builderType() != BuilderType::component) {
        if (!state.toolkitViews) {
            reportViewInTree(name);
            return nullptr;
        }
        tk::ViewPtr view = buildWidgetFromQuorlElement(element);
        // A view that comes out null still takes a slot, as an empty box, so that indexes and
        // positions stay in step. With two views already stored, the third goes to position 2 and
        // the bridge gets 3 - 1 = 2.
        state.toolkitViews->push_back(view ? std::move(view) : tk::SizedBox::shrink());
        return std::make_shared<QuorlToolkitBridgeComponent>(state.toolkitViews->size() - 1);
    }
    // The exception ends the whole build, not just this branch of it.
    if (builder->isPlaceholder())
        throw QuorlBuildFailure(u"not built yet: "_qs + name);
    if (name == u"*Scene")
        return buildScene(element, reg, state);
    if (name == u"*Track")
        return buildTrack(element, reg, state);
    if (name == u"*Artboard")
        return buildArtboard(element, reg, state);
    if (name == u"*Repeat")
        return buildRepeat(element, reg, state);
    if (name == u"*Animated")
        return buildAnimated(element, reg, state);
    if (name == u"*Layer" || name == u"*Delay")
        return buildClockScope(element, reg, state, name == u"*Layer");
    // Its time was read by markersOf if it stands directly in a *Scene; it never gets a component.
    if (name == u"*Marker")
        return nullptr;
    // Reached only by a keyframe outside the direct children of a *Track, for example one inside a
    // *Stack.
    if (name == u"*Keyframe")
        return std::make_shared<QuorlKeyframeNode>(QuorlParams::fromElement(element));
    // This and the three media components after it take the clock in force and return before the
    // child handling below, so elements nested in them are not built.
    if (name == u"*Sound")
        return std::make_shared<QuorlSound>(QuorlParams::fromElement(element), state.clock);
    if (name == u"*Footage")
        return std::make_shared<QuorlFootage>(QuorlParams::fromElement(element), state.clock);
    if (name == u"*Captions")
        return std::make_shared<QuorlCaptions>(QuorlParams::fromElement(element), state.clock);
    if (name == u"*Sprite")
        return std::make_shared<QuorlSprite>(QuorlParams::fromElement(element), state.clock);
    QuorlComponentRef component = makePlain(name, QuorlParams::fromElement(element));
    if (!component)
        throw QuorlBuildFailure(u"not built yet: "_qs + name);
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    // The kind decides how many children fit. A multi component takes them all, while layout and
    // painting follow just the first child of a single or effect component, so several are put in
    // a stack.
    switch (component->kind()) {
    case QuorlComponent::Kind::multi:
        buildChildrenInto(*component, children, reg, state);
        break;
    case QuorlComponent::Kind::single:
    case QuorlComponent::Kind::effect:
        if (children.size() > 1) {
            auto stack = std::make_shared<QuorlStack>(nullptr);
            buildChildrenInto(*stack, children, reg, state);
            component->addChild(std::move(stack));
        } else {
            buildChildrenInto(*component, children, reg, state);
        }
        break;
    // Elements inside a leaf are not walked, so a view among them gets no slot in toolkitViews.
    case QuorlComponent::Kind::leaf:
        break;
    }
    return component;
}

// A space the component already has wins over the inherited one. The state is the one outside the
// element, so what a *Scene or *Artboard declares is handed out here to the components below it,
// not to itself.
QuorlComponentRef buildNode(const QuorlElementRef& element, const QuorlRegister& reg,
                            TreeBuildState& state)
{
    QuorlComponentRef component = buildNodeFor(element, reg, state);
    if (component && !component->space)
        component->space = state.spaceSpec;
    return component;
}

} // namespace

QuorlComponentRef buildQuorlComponentTree(const QuorlElementRef& element, const QuorlRegister& reg,
                                          std::vector<tk::ViewPtr>* toolkitViews)
{
    // The other fields keep their defaults, so a root *Track, with no scene around it, is built
    // with a null clock and no inherited space.
    TreeBuildState state{.toolkitViews = toolkitViews};
    return buildNode(element, reg, state);
}


// ---- Builders

namespace {

// Keeps a finished tree and makes a view of it whenever child views are supplied. The children
// have to arrive in the order in which the walk stored them, because the bridges refer to them by
// index.
class MotionTreeNode final : public QuorlComponentNode {
public:
    explicit MotionTreeNode(QuorlComponentRef tree)
        : m_tree(std::move(tree))
    {}
    tk::ViewPtr singleChildView(tk::ViewPtr child) const override
    {
        std::vector<tk::ViewPtr> children;
        // A null child gives an empty list, not a list with a null entry.
        if (child)
            children.push_back(std::move(child));
        return tk::make<QuorlComponentTreeView>({.tree = m_tree, .children = std::move(children)});
    }
    tk::ViewPtr multiChildView(std::vector<tk::ViewPtr> children) const override
    {
        return tk::make<QuorlComponentTreeView>({.tree = m_tree, .children = std::move(children)});
    }

private:
    // Shared with the views made here: a view made again shows the same component objects, with
    // the state they hold.
    QuorlComponentRef m_tree;
};

// Has no state of its own and is the same for every name, since the walk reads the name from the
// element.
class MotionComponentBuilder final : public QuorlComponentBuilder {
public:
    QuorlComponentBuild buildComponent(const QuorlElementRef& element,
                                       const QuorlRegister& reg) const override
    {
        std::vector<tk::ViewPtr> views;
        QuorlComponentRef tree = buildQuorlComponentTree(element, reg, &views);
        // An element that builds nothing, such as a *Marker, gives an empty result instead of a
        // node around a null tree.
        if (!tree)
            return {};
        return {std::make_shared<MotionTreeNode>(std::move(tree)), std::move(views), true};
    }
};

} // namespace

QuorlElementBuilderRef makeMotionComponentBuilder(const QString& name)
{
    // Must match the names handled in buildNodeFor and makePlain. A name listed here without a
    // branch there ends in QuorlBuildFailure, and a branch whose name is missing here gets no
    // builder from this function.
    static const QStringList kDrawn = {
        u"*Scene"_qs,  u"*Track"_qs,   u"*Keyframe"_qs,  u"*Layer"_qs, u"*Delay"_qs,
        u"*Marker"_qs, u"*Stack"_qs,   u"*Padding"_qs,   u"*Colored"_qs, u"*Gradient"_qs, u"*State"_qs,
        u"*Opacity"_qs, u"*Transform"_qs, u"*Clip"_qs, u"*Rect"_qs,   u"*Circle"_qs,
        u"*Line"_qs, u"*Arc"_qs, u"*Polygon"_qs, u"*Points"_qs, u"*Path"_qs, u"*Artboard"_qs, u"*Text"_qs, u"*Repeat"_qs, u"*Animated"_qs, u"*Sound"_qs, u"*Footage"_qs, u"*Sprite"_qs, u"*Captions"_qs};
    if (!kDrawn.contains(name))
        return nullptr;
    return std::make_shared<MotionComponentBuilder>();
}

} // namespace quorl
