#include "render/motion/component_tree.h"

#include "render/element_register.h"
#include "render/motion/primitives.h"
#include "render/motion/text_component.h"
#include "render/host_hooks.h"
#include "render/pipeline.h"

#include "base/value_map.h"
#include "element_parser/expressions/argument_scope.h"
#include "element_parser/expressions/deferred_notify.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/listenable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"

#include <algorithm>
#include <map>

namespace quorl {

namespace {

// What the walk carries down the markup.
struct TreeBuildState {
    const QuorlSceneClock* clock = nullptr;
    std::optional<QuorlSpaceSpec> spaceSpec{};
    bool silent = false;
    // The loop arguments in force inside *Repeat bodies: "index", "count", then the outer ones.
    QStringList loopNames{};
    std::shared_ptr<QuorlArgumentScope> argumentScope{};
    // The views met in the tree, in order; null inside a *Repeat body, whose views are not drawn.
    std::vector<tk::ViewPtr>* toolkitViews = nullptr;
};

QuorlComponentRef buildNode(const QuorlElementRef& element, const QuorlRegister& reg,
                            TreeBuildState& state);

// Views inside a *Repeat body are not drawn; they are reported once per engine.
void reportViewInTree(const QString& name)
{
    if (const auto& hook = QuorlRegister::hooks().onRenderError)
        hook(QuorlErrorInfo{name,
                            Value(u"a view element inside a *Repeat body is not drawn: "_qs +
                                  name),
                            std::nullopt, std::nullopt});
}

void buildChildrenInto(QuorlComponent& parent, const std::vector<QuorlElementRef>& children,
                       const QuorlRegister& reg, TreeBuildState& state)
{
    for (const QuorlElementRef& child : children)
        if (QuorlComponentRef built = buildNode(child, reg, state))
            parent.addChild(std::move(built));
}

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

QuorlComponentRef buildScene(const QuorlElementRef& element, const QuorlRegister& reg,
                             TreeBuildState& state)
{
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    auto scene = std::make_shared<QuorlScene>(QuorlParams::fromElement(element), markersOf(children));
    TreeBuildState inner = state;
    inner.clock = scene.get();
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
    if (element.name() == u"*Repeat")
        return;
    for (const QuorlElementRef& child : element.childElements())
        rewriteLoopExpressions(*child, names, scope);
}

QuorlComponentRef buildRepeat(const QuorlElementRef& element, const QuorlRegister& reg,
                              TreeBuildState& state)
{
    auto scope = std::make_shared<QuorlArgumentScope>(std::make_shared<ValueMap>(),
                                                      state.argumentScope);
    QStringList names{u"index"_qs, u"count"_qs};
    names += state.loopNames;
    std::vector<QuorlElementRef> body = quorlIncludedChildren(*element);
    if (body.size() == 1 && body.front()->kind() == QuorlElementKind::Macros)
        body = quorlIncludedChildren(*body.front());
    for (const QuorlElementRef& child : body)
        rewriteLoopExpressions(*child, names, scope);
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

// The reactive source among raw parameter values, or none.
std::shared_ptr<QuorlListenable> reactiveSourceOf(const Value& raw)
{
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(raw))
        return variable;
    if (auto expression = raw.isHost() ? raw.hostAs<QuorlExpressionContext>() : nullptr;
        expression && expression->isReactive())
        return expression;
    return nullptr;
}

QuorlComponentRef buildAnimated(const QuorlElementRef& element, const QuorlRegister& reg,
                                TreeBuildState& state)
{
    QuorlParamsRef params = QuorlParams::fromElement(element);
    const Value source =
        params->rawValue(Value(params->declares(u"of"_qs) ? u"of"_qs : u"controller"_qs));
    std::vector<std::shared_ptr<QuorlListenable>> sources;
    if (std::shared_ptr<QuorlListenable> reactive = reactiveSourceOf(source))
        sources.push_back(std::move(reactive));
    auto animated = std::make_shared<QuorlAnimated>(
        params, quorlVariableOf(params->rawValue(Value(u"value"_qs))), std::move(sources));
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    if (children.size() > 1) {
        auto stack = std::make_shared<QuorlStack>(nullptr);
        buildChildrenInto(*stack, children, reg, state);
        animated->addChild(std::move(stack));
    } else {
        buildChildrenInto(*animated, children, reg, state);
    }
    return animated;
}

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
        mountQuorlElement(*child);
        keyframes.push_back(QuorlKeyframeNode(QuorlParams::fromElement(child)).keyframe());
    }
    auto track = std::make_shared<QuorlTrack>(QuorlParams::fromElement(element), state.clock,
                                              std::move(keyframes), state.silent);
    buildChildrenInto(*track, others, reg, state);
    return track;
}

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
    return nullptr;
}

QuorlComponentRef buildNodeFor(const QuorlElementRef& element, const QuorlRegister& reg,
                               TreeBuildState& state)
{
    mountQuorlElement(*element);
    if (!element->hasName())
        return nullptr;
    if (element->kind() == QuorlElementKind::MacrosBuilt) {
        QuorlElementRef child = static_cast<const QuorlSingleChildElement&>(*element).child();
        return child ? buildNode(child, reg, state) : nullptr;
    }
    const QString name = element->name();
    const QuorlElementBuilder* builder = reg.getBuilder(name);
    if (!builder || builder->builderType() != BuilderType::component) {
        if (!state.toolkitViews) {
            reportViewInTree(name);
            return nullptr;
        }
        tk::ViewPtr view = buildWidgetFromQuorlElement(element);
        state.toolkitViews->push_back(view ? std::move(view) : tk::SizedBox::shrink());
        return std::make_shared<QuorlToolkitBridgeComponent>(state.toolkitViews->size() - 1);
    }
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
    if (name == u"*Marker")
        return nullptr;
    if (name == u"*Keyframe")
        return std::make_shared<QuorlKeyframeNode>(QuorlParams::fromElement(element));
    QuorlComponentRef component = makePlain(name, QuorlParams::fromElement(element));
    if (!component)
        throw QuorlBuildFailure(u"not built yet: "_qs + name);
    const std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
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
    case QuorlComponent::Kind::leaf:
        break;
    }
    return component;
}

QuorlComponentRef buildNode(const QuorlElementRef& element, const QuorlRegister& reg,
                            TreeBuildState& state)
{
    QuorlComponentRef component = buildNodeFor(element, reg, state);
    if (component && !component->space)
        component->space = state.spaceSpec;
    return component;
}

// ---- Layout

tk::Size smallestOf(const tk::BoxConstraints& c)
{
    return c.constrain(tk::Size{0, 0});
}

tk::Size biggestOrSmallest(const tk::BoxConstraints& c)
{
    if (c.hasBoundedWidth() && c.hasBoundedHeight())
        return {c.maxWidth, c.maxHeight};
    return smallestOf(c);
}

tk::BoxConstraints deflate(const tk::BoxConstraints& c, const QuorlEdgeInsets& insets)
{
    const double minW = std::max(0.0, c.minWidth - (insets.left + insets.right));
    const double minH = std::max(0.0, c.minHeight - (insets.top + insets.bottom));
    return {minW, std::max(minW, c.maxWidth - (insets.left + insets.right)), minH,
            std::max(minH, c.maxHeight - (insets.top + insets.bottom))};
}

tk::Size layoutGroup(QuorlComponent& group, const tk::BoxConstraints& c)
{
    tk::Size size;
    if (c.isTight()) {
        size = {c.maxWidth, c.maxHeight};
    } else {
        double width = 0;
        double height = 0;
        for (const QuorlComponentRef& child : group.children()) {
            const tk::Size measured =
                layoutQuorlComponent(*child, tk::BoxConstraints{0, c.maxWidth, 0, c.maxHeight});
            width = std::max(width, measured.width);
            height = std::max(height, measured.height);
        }
        size = c.constrain(tk::Size{c.hasBoundedWidth() ? c.maxWidth : width,
                                    c.hasBoundedHeight() ? c.maxHeight : height});
    }
    const tk::Size frame = group.frameWithin(size).value_or(size);
    const tk::Offset offset{(size.width - frame.width) / 2, (size.height - frame.height) / 2};
    group.childOffsets.clear();
    group.childSizes.clear();
    for (const QuorlComponentRef& child : group.children()) {
        layoutQuorlComponent(*child, tk::BoxConstraints::tight(frame));
        group.childOffsets.push_back(offset);
        group.childSizes.push_back(frame);
    }
    return size;
}

// A repeat under tight constraints takes them without laying its body out; otherwise its first
// iteration is measured under loose constraints.
tk::Size layoutRepeat(QuorlRepeat& repeat, const tk::BoxConstraints& c)
{
    const int count = repeat.resolveRepeatData();
    if (c.isTight())
        return {c.maxWidth, c.maxHeight};
    double width = 0;
    double height = 0;
    if (count >= 1) {
        repeat.setRepeatIteration(0);
        for (const QuorlComponentRef& body : repeat.templates()) {
            const tk::Size measured =
                layoutQuorlComponent(*body, tk::BoxConstraints{0, c.maxWidth, 0, c.maxHeight});
            width = std::max(width, measured.width);
            height = std::max(height, measured.height);
        }
    }
    return c.constrain(tk::Size{c.hasBoundedWidth() ? c.maxWidth : width,
                                c.hasBoundedHeight() ? c.maxHeight : height});
}

// ---- Depth

// The children of a node and, for a *Repeat, its templates.
std::vector<QuorlComponent*> nodesBelow(const QuorlComponent& node)
{
    std::vector<QuorlComponent*> below;
    for (const QuorlComponentRef& child : node.children())
        below.push_back(child.get());
    if (const auto* repeat = dynamic_cast<const QuorlRepeat*>(&node))
        for (const QuorlComponentRef& body : repeat->templates())
            below.push_back(body.get());
    return below;
}

bool subtreeDeclaresDepth(const QuorlComponent& node)
{
    if (node.declaresDepth())
        return true;
    return std::ranges::any_of(nodesBelow(node), [](const QuorlComponent* child) {
        return subtreeDeclaresDepth(*child);
    });
}

// Tracks and the other components that follow a clock publish the values of the iteration that
// is about to be laid out and painted.
void republishClockNodes(QuorlComponent& node)
{
    if (node.isAnimated() && node.followsClock())
        node.publishResting();
    for (QuorlComponent* below : nodesBelow(node))
        republishClockNodes(*below);
}

// The depth a child takes among its siblings: its own, else (unless it is a group that orders
// its own children) the first found below it. A *Layer out of its time has none.
std::optional<double> depthOf(const QuorlComponent& node)
{
    if (!node.isLive() || !subtreeDeclaresDepth(node))
        return std::nullopt;
    if (std::optional<double> own = node.depth())
        return own;
    if (node.isLayering() || dynamic_cast<const QuorlRepeat*>(&node))
        return std::nullopt;
    for (const QuorlComponentRef& child : node.children())
        if (std::optional<double> d = depthOf(*child))
            return d;
    return std::nullopt;
}

// One child to paint: its index, and for a *Repeat child one of its iterations.
struct PaintRecord {
    std::size_t index = 0;
    std::optional<int> iteration{};
};

// The paint order of a group: document order, or by depth (ascending, equal depths in creation
// order) when it is a layering group and something below it declares depth. A *Repeat child
// takes part once per iteration, with the depth its body has in that iteration.
std::vector<PaintRecord> paintOrder(const QuorlComponent& group)
{
    const std::vector<QuorlComponentRef>& children = group.children();
    std::vector<PaintRecord> records;
    const bool byDepth = group.isLayering() && subtreeDeclaresDepth(group);
    std::vector<double> keys;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* repeat = dynamic_cast<QuorlRepeat*>(children[i].get());
        if (!repeat || !byDepth) {
            records.push_back({i, std::nullopt});
            keys.push_back(byDepth ? depthOf(*children[i]).value_or(0) : 0);
            continue;
        }
        const int count = repeat->resolveRepeatData();
        for (int j = 0; j < count; ++j) {
            repeat->setRepeatIteration(j);
            std::optional<double> key;
            for (const QuorlComponentRef& body : repeat->templates()) {
                republishClockNodes(*body);
                if (!key)
                    key = depthOf(*body);
            }
            records.push_back({i, j});
            keys.push_back(key.value_or(0));
        }
    }
    if (!byDepth)
        return records;
    std::vector<std::size_t> order(records.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<PaintRecord> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order)
        sorted.push_back(records[i]);
    return sorted;
}

void collectAnimated(QuorlComponent& node, std::vector<QuorlComponent*>& out)
{
    if (node.isAnimated())
        out.push_back(&node);
    for (QuorlComponent* below : nodesBelow(node))
        collectAnimated(*below, out);
}

// The reactive values the tree's parameters read: a change lays the tree out and paints it
// again, since components read their parameters live.
void collectParamSources(const QuorlComponent& node,
                         std::vector<std::shared_ptr<QuorlListenable>>& out)
{
    if (node.params())
        for (const std::shared_ptr<QuorlListenable>& source : node.params()->listenables())
            if (std::ranges::find(out, source) == out.end())
                out.push_back(source);
    for (const QuorlComponent* below : nodesBelow(node))
        collectParamSources(*below, out);
}

} // namespace

QuorlComponentRef buildQuorlComponentTree(const QuorlElementRef& element, const QuorlRegister& reg,
                                          std::vector<tk::ViewPtr>* toolkitViews)
{
    TreeBuildState state{.toolkitViews = toolkitViews};
    return buildNode(element, reg, state);
}

tk::Size layoutQuorlComponent(QuorlComponent& node, const tk::BoxConstraints& c)
{
    tk::Size size;
    switch (node.kind()) {
    case QuorlComponent::Kind::multi:
        if (auto* repeat = dynamic_cast<QuorlRepeat*>(&node))
            size = layoutRepeat(*repeat, c);
        else
            size = layoutGroup(node, c);
        break;
    case QuorlComponent::Kind::effect:
        size = node.firstChild() ? layoutQuorlComponent(*node.firstChild(), c) : smallestOf(c);
        node.laidInsets = {};
        break;
    case QuorlComponent::Kind::leaf:
    case QuorlComponent::Kind::single: {
        if (const auto* bridge = dynamic_cast<const QuorlToolkitBridgeComponent*>(&node)) {
            QuorlBridgeHost* host = QuorlBridgeHost::current();
            const std::optional<tk::Size> laid =
                host ? host->layoutBridge(bridge->index(), c) : std::nullopt;
            size = laid.value_or(smallestOf(c));
            break;
        }
        QuorlEdgeInsets insets;
        std::optional<tk::Size> own;
        if (node.hasLayout()) {
            auto [delta, ownSize] = node.layout(c);
            insets = delta.value_or(QuorlEdgeInsets{});
            own = ownSize;
        }
        node.laidInsets = insets;
        if (QuorlComponent* child = node.firstChild(); child && node.kind() != QuorlComponent::Kind::leaf) {
            const tk::Size inner = layoutQuorlComponent(*child, deflate(c, insets));
            size = {inner.width + insets.left + insets.right,
                    inner.height + insets.top + insets.bottom};
        } else {
            size = own.value_or(biggestOrSmallest(c));
        }
        break;
    }
    }
    node.laidSize = size;
    return size;
}

namespace {

void paintRepeatIteration(tk::Canvas& canvas, QuorlRepeat& repeat, int iteration,
                          tk::Offset offset, tk::Size size)
{
    repeat.setRepeatIteration(iteration);
    for (const QuorlComponentRef& body : repeat.templates()) {
        republishClockNodes(*body);
        layoutQuorlComponent(*body, tk::BoxConstraints::tight(size));
        paintQuorlComponent(canvas, *body, offset, size);
    }
}

} // namespace

void paintQuorlComponent(tk::Canvas& canvas, QuorlComponent& node, tk::Offset offset,
                         tk::Size size)
{
    if (const auto* bridge = dynamic_cast<const QuorlToolkitBridgeComponent*>(&node)) {
        if (QuorlBridgeHost* host = QuorlBridgeHost::current())
            host->paintBridge(bridge->index(), offset);
        return;
    }
    if (auto* repeat = dynamic_cast<QuorlRepeat*>(&node)) {
        const int count = repeat->resolveRepeatData();
        for (int i = 0; i < count; ++i)
            paintRepeatIteration(canvas, *repeat, i, offset, size);
        return;
    }
    if (!node.isLive())
        return;
    if (node.kind() == QuorlComponent::Kind::effect) {
        node.paintBracketed(canvas, offset, size, [&] {
            if (QuorlComponent* child = node.firstChild())
                paintQuorlComponent(canvas, *child, offset, size);
        });
        return;
    }
    if (node.paints())
        node.paint(canvas, QuorlEdgeInsets{offset.dx, 0, offset.dy, 0}, size);
    if (node.kind() == QuorlComponent::Kind::multi) {
        for (const PaintRecord& record : paintOrder(node)) {
            const std::size_t i = record.index;
            if (i >= node.childOffsets.size())
                continue;
            const tk::Offset at{offset.dx + node.childOffsets[i].dx,
                                offset.dy + node.childOffsets[i].dy};
            QuorlComponent& child = *node.children()[i];
            if (record.iteration)
                paintRepeatIteration(canvas, static_cast<QuorlRepeat&>(child), *record.iteration,
                                     at, node.childSizes[i]);
            else
                paintQuorlComponent(canvas, child, at, node.childSizes[i]);
        }
        return;
    }
    if (node.kind() == QuorlComponent::Kind::single) {
        if (QuorlComponent* child = node.firstChild()) {
            const QuorlEdgeInsets& insets = node.laidInsets;
            paintQuorlComponent(canvas, *child,
                                {offset.dx + insets.left, offset.dy + insets.top},
                                {std::max(0.0, size.width - insets.left - insets.right),
                                 std::max(0.0, size.height - insets.top - insets.bottom)});
        }
    }
}

// ---- The render box

QuorlComponentRenderBox::QuorlComponentRenderBox() = default;

QuorlComponentRenderBox::~QuorlComponentRenderBox()
{
    teardown();
}

void QuorlComponentRenderBox::setTree(QuorlComponentRef tree)
{
    if (tree == m_tree)
        return;
    if (m_ticker)
        m_ticker->stop();
    m_lastTickMs = 0;
    teardown();
    m_tree = std::move(tree);
    markNeedsLayout();
}

void QuorlComponentRenderBox::teardown()
{
    for (const auto& [source, listener] : m_listening)
        source->removeListener(listener);
    m_listening.clear();
    m_animated.clear();
    m_registered = false;
}

void QuorlComponentRenderBox::listenTo(const std::shared_ptr<QuorlListenable>& source,
                                       std::function<void()> onChange)
{
    QuorlListener listener = makeQuorlListener(std::move(onChange));
    source->addListener(listener);
    m_listening.emplace_back(source, std::move(listener));
}

void QuorlComponentRenderBox::retarget(QuorlComponent& component)
{
    if (!component.onSourceChanged())
        return;
    ensureTicking();
    component.arm(m_lastTickMs);
    markNeedsLayout();
    markNeedsPaint();
}

void QuorlComponentRenderBox::ensureTicking()
{
    if (!attached())
        return;
    if (!m_ticker)
        m_ticker = std::make_unique<tk::Ticker>(tk::Binding::current().scheduler(),
                                                [this](Duration elapsed) { onTick(elapsed); });
    if (!m_ticker->isActive()) {
        m_lastTickMs = 0;
        m_ticker->start();
    }
}

void QuorlComponentRenderBox::attach(tk::PipelineOwner& owner)
{
    tk::RenderBox::attach(owner);
    if (m_registered)
        startTickerIfRunning();
}

void QuorlComponentRenderBox::detach()
{
    if (m_ticker)
        m_ticker->stop();
    tk::RenderBox::detach();
}

void QuorlComponentRenderBox::registerAnimated()
{
    m_registered = true;
    m_animated.clear();
    if (!m_tree)
        return;
    collectAnimated(*m_tree, m_animated);
    // Written during layout: the listeners hear of it after the frame.
    QuorlDeferredNotify::begin();
    try {
        for (QuorlComponent* component : m_animated)
            component->publishResting();
    } catch (...) {
        (void)QuorlDeferredNotify::end();
        throw;
    }
    QuorlDeferredNotify::Variables changed = QuorlDeferredNotify::end();
    if (!changed.empty())
        tk::Binding::current().scheduler().addPostFrameCallback(
            [changed = std::move(changed)](Duration) {
                for (const auto& variable : changed)
                    variable->notifyListeners();
            });
    for (QuorlComponent* component : m_animated)
        for (const std::shared_ptr<QuorlListenable>& source : component->animatedSources())
            listenTo(source, [this, component] { retarget(*component); });
    std::vector<std::shared_ptr<QuorlListenable>> paramSources;
    collectParamSources(*m_tree, paramSources);
    for (const std::shared_ptr<QuorlListenable>& source : paramSources)
        listenTo(source, [this] {
            markNeedsLayout();
            markNeedsPaint();
        });
    startTickerIfRunning();
}

void QuorlComponentRenderBox::startTickerIfRunning()
{
    const bool running = std::ranges::any_of(
        m_animated, [](const QuorlComponent* component) { return component->isRunning(); });
    if (running)
        ensureTicking();
}

void QuorlComponentRenderBox::onTick(Duration elapsed)
{
    m_lastTickMs = double(elapsed.microseconds) / 1000.0;
    bool wantsMore = false;
    for (QuorlComponent* component : m_animated)
        wantsMore = component->tick(m_lastTickMs) || wantsMore;
    markNeedsLayout();
    markNeedsPaint();
    if (!wantsMore && m_ticker)
        m_ticker->stop();
}

void QuorlComponentRenderBox::refreshAnimatedNodes()
{
    for (QuorlComponent* component : m_animated)
        component->tick(m_lastTickMs);
    markNeedsLayout();
    markNeedsPaint();
}

void QuorlComponentRenderBox::performLayout()
{
    if (!m_registered)
        registerAnimated();
    const tk::BoxConstraints& c = constraints();
    m_laidOut.assign(children().size(), false);
    tk::Size laid = c.constrain(tk::Size{0, 0});
    if (m_tree) {
        QuorlBridgeHost::Scope hosting(this);
        laid = c.constrain(layoutQuorlComponent(*m_tree, c));
    }
    // A view the walk did not reach (out of range, or under a component that lays nothing out)
    // still gets a size, so that nothing reads a child that was never laid out.
    for (std::size_t i = 0; i < children().size(); ++i)
        if (!m_laidOut[i])
            children()[i]->layout(tk::BoxConstraints::tight({0, 0}));
    setSize(laid);
}

std::optional<tk::Size> QuorlComponentRenderBox::layoutBridge(std::size_t index,
                                                              const tk::BoxConstraints& c)
{
    if (index >= children().size())
        return std::nullopt;
    tk::RenderBox& child = *children()[index];
    child.layout(c, tk::ParentUsesSize::Yes);
    if (index < m_laidOut.size())
        m_laidOut[index] = true;
    return child.size();
}

void QuorlComponentRenderBox::paintBridge(std::size_t index, tk::Offset offset)
{
    if (index >= children().size() || !m_paintContext)
        return;
    tk::RenderBox& child = *children()[index];
    setChildOffset(child, {offset.dx - m_paintOrigin.dx, offset.dy - m_paintOrigin.dy});
    m_paintContext->paintChild(child, offset);
    m_painted.push_back(&child);
}

bool QuorlComponentRenderBox::hitTestChildren(tk::BoxHitTestResult& result, tk::Offset position)
{
    for (auto it = m_painted.rbegin(); it != m_painted.rend(); ++it) {
        tk::RenderBox& child = **it;
        const tk::Offset at = childOffset(child);
        if (child.hitTest(result, {position.dx - at.dx, position.dy - at.dy}))
            return true;
    }
    return false;
}

void QuorlComponentRenderBox::paint(tk::PaintingContext& context, tk::Offset offset)
{
    if (!m_tree)
        return;
    tk::Canvas& canvas = context.canvas();
    canvas.save();
    canvas.clipRect(tk::Rect::fromLTWH(offset.dx, offset.dy, size().width, size().height));
    m_paintContext = &context;
    m_paintOrigin = offset;
    m_painted.clear();
    try {
        QuorlBridgeHost::Scope hosting(this);
        paintQuorlComponent(canvas, *m_tree, offset, size());
    } catch (...) {
        m_paintContext = nullptr;
        context.canvas().restore();
        throw;
    }
    m_paintContext = nullptr;
    context.canvas().restore();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlComponentTreeView)

namespace quorl {

std::unique_ptr<tk::RenderObject>
QuorlComponentTreeView::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<QuorlComponentRenderBox>(*this, context);
}

void QuorlComponentTreeView::updateRenderObject(tk::BuildContext&,
                                                tk::RenderObject& renderObject) const
{
    tk::renderObjectAs<QuorlComponentRenderBox>(renderObject).setTree(m_props.tree);
}

// ---- Builders

namespace {

class MotionTreeNode final : public QuorlComponentNode {
public:
    explicit MotionTreeNode(QuorlComponentRef tree)
        : m_tree(std::move(tree))
    {}
    tk::ViewPtr singleChildView(tk::ViewPtr child) const override
    {
        std::vector<tk::ViewPtr> children;
        if (child)
            children.push_back(std::move(child));
        return tk::make<QuorlComponentTreeView>({.tree = m_tree, .children = std::move(children)});
    }
    tk::ViewPtr multiChildView(std::vector<tk::ViewPtr> children) const override
    {
        return tk::make<QuorlComponentTreeView>({.tree = m_tree, .children = std::move(children)});
    }

private:
    QuorlComponentRef m_tree;
};

class MotionComponentBuilder final : public QuorlComponentBuilder {
public:
    QuorlComponentBuild buildComponent(const QuorlElementRef& element,
                                       const QuorlRegister& reg) const override
    {
        std::vector<tk::ViewPtr> views;
        QuorlComponentRef tree = buildQuorlComponentTree(element, reg, &views);
        if (!tree)
            return {};
        return {std::make_shared<MotionTreeNode>(std::move(tree)), std::move(views), true};
    }
};

} // namespace

QuorlElementBuilderRef makeMotionComponentBuilder(const QString& name)
{
    static const QStringList kDrawn = {
        u"*Scene"_qs,  u"*Track"_qs,   u"*Keyframe"_qs,  u"*Layer"_qs, u"*Delay"_qs,
        u"*Marker"_qs, u"*Stack"_qs,   u"*Padding"_qs,   u"*Colored"_qs, u"*Gradient"_qs, u"*State"_qs,
        u"*Opacity"_qs, u"*Transform"_qs, u"*Clip"_qs, u"*Rect"_qs,   u"*Circle"_qs,
        u"*Line"_qs, u"*Arc"_qs, u"*Polygon"_qs, u"*Points"_qs, u"*Path"_qs, u"*Artboard"_qs, u"*Text"_qs, u"*Repeat"_qs, u"*Animated"_qs};
    if (!kDrawn.contains(name))
        return nullptr;
    return std::make_shared<MotionComponentBuilder>();
}

} // namespace quorl
