/*
 * Turns markup elements into toolkit views, and logic elements into child specs. The public build
 * calls mount the root, answer the result kept on the element if there is one, and otherwise
 * choose a builder by the element's name and act on its type. Widget and multi-widget elements
 * pass through wrapOrBuild(), which adds a rebuilding wrapper only where something reactive is
 * involved. Their children are chosen inside the build closure, so each rebuild evaluates the "if"
 * conditions again. Elements are mounted before their parameters are read, and a mounting that
 * fails throws QuorlBuildFailure.
 */
#include "render/pipeline.h"

#include "render/component_boundary.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/inspector_tag.h"
#include "render/params_wrapper.h"
#include "render/quorl_params.h"
#include "render/runtime_scope.h"
#include "render/theme_element.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/widgets/layout_views.h"

#include <algorithm>

namespace quorl {

namespace {

// What the pipeline keeps on an element (QuorlElement::rendererSlot).
struct BuiltObject {
    // One of the two is set: keepView() and keepChildSpec() each replace the whole object, so
    // keeping one drops the other.
    tk::ViewPtr view;
    QuorlChildSpecRef childSpec;
};

// Held in a slot of the engine context, so engines do not share a running build.
struct PipelineState {
    // The register of the multi-view build that is running: nested builds without a register use
    // it.
    QuorlRegisterRef activeRegister;
};

PipelineState& pipelineState()
{
    return EngineContext::require().slot<PipelineState>();
}

// Null until something is kept. The cast relies on the slot holding a BuiltObject, and the pointer
// is good only until the slot is replaced.
const BuiltObject* builtObjectOf(const QuorlElement& element)
{
    return static_cast<const BuiltObject*>(element.rendererSlot().get());
}

void keepView(QuorlElement& element, tk::ViewPtr view)
{
    element.setRendererSlot(std::make_shared<const BuiltObject>(BuiltObject{std::move(view), {}}));
}

void keepChildSpec(QuorlElement& element, QuorlChildSpecRef spec)
{
    element.setRendererSlot(std::make_shared<const BuiltObject>(BuiltObject{{}, std::move(spec)}));
}

// The engine's instance as a shared reference (it lives as long as the engine).
QuorlRegisterRef instanceRef()
{
    QuorlRegister& reg = QuorlRegister::instance();
    // An aliasing pointer with an empty owner: it counts no references and deletes nothing.
    return QuorlRegisterRef(QuorlRegisterRef(), &reg);
}

// The caller's register comes first, then that of the multi-view build now running, then the
// engine's own.
QuorlRegisterRef chooseRegister(QuorlRegisterRef given)
{
    if (given)
        return given;
    if (const QuorlRegisterRef& active = pipelineState().activeRegister)
        return active;
    return instanceRef();
}

QString documentScopeIdOf(QuorlElement& element)
{
    // A root stands for itself, other elements ask for theirs. The scope belongs to the topmost
    // root, so nested documents share its id; an element without a root gets an empty one.
    QuorlRootElement* root = element.kind() == QuorlElementKind::Root
                                 ? static_cast<QuorlRootElement*>(&element)
                                 : element.root();
    return root ? root->topRoot().scopeId() : QString();
}

const QuorlRuntimeScope* surfaceOf(QuorlElement& element)
{
    return quorlSurfaceOf(documentScopeIdOf(element));
}

bool passesUnknownElementsThrough(QuorlElement& element)
{
    // Without a surface the answer is false, and unknown elements show as errors.
    const QuorlRuntimeScope* surface = surfaceOf(element);
    return surface && surface->passThroughUnknownElements;
}

void ensureRootMounted(QuorlElement& element)
{
    QuorlRootElement* root = element.root();
    if (root && !root->isMountedToWidgetTree())
        mountQuorlElement(*root);
}

// Saves and restores the running multi-view build's register, also when the build throws.
class ActiveRegisterScope {
public:
    // The constructor swaps the new register in and keeps the previous one, so an inner multi-view
    // build hands the outer one's register back when it ends.
    explicit ActiveRegisterScope(QuorlRegisterRef reg)
        : m_saved(std::exchange(pipelineState().activeRegister, std::move(reg)))
    {}
    ~ActiveRegisterScope() { pipelineState().activeRegister = std::move(m_saved); }
    // A copy would restore the saved register a second time, at the wrong moment.
    ActiveRegisterScope(const ActiveRegisterScope&) = delete;
    ActiveRegisterScope& operator=(const ActiveRegisterScope&) = delete;

private:
    QuorlRegisterRef m_saved;
};

// Declared early because the closures below build children through it, and it in turn calls the
// functions that make those closures.
tk::ViewPtr buildComponentFromElement(const QuorlElementRef& element, const QuorlRegisterRef& reg);

tk::ViewPtr maybeWrapInspector(const QuorlElementRef& element, const QuorlElementBuilder* builder,
                               tk::ViewPtr view, bool nonVisual = false)
{
    if (!view)
        return nullptr;
    const QuorlRuntimeScope* surface = surfaceOf(*element);
    // Tags are added only on a surface that has an inspector; elsewhere the view goes through
    // unchanged.
    if (!surface || !surface->inspector)
        return view;
    // A tag between a parent-data view (or a sliver) and its parent would break the parent's
    // layout.
    const bool parentData = builder && builder->has<QuorlParentDataMixin>();
    if (parentData || view->isParentDataView() || quorlElementIsSliver(element))
        return view;
    // The caller can force the mark, as buildUnknownElement() does, having no builder to ask.
    const bool markNonVisual = nonVisual || (builder && builder->has<QuorlNonVisualMixin>());
    return tk::make<QuorlInspectorTag>({.element = element,
                                        .registry = surface->inspector,
                                        .nonVisual = markNonVisual,
                                        .child = std::move(view)});
}

// Runs `buildView` now, or puts it into a wrapper that runs it again whenever a reactive value
// of the element or of its children's conditions changes.
tk::ViewPtr wrapOrBuild(const QuorlElementRef& element, const QuorlElementBuilder& builder,
                        std::function<tk::ViewPtr(const QuorlParamsRef&)> buildView)
{
    // Collecting the conditions mounts the children that carry an "if", so this can throw before
    // any view exists.
    QuorlParamsRef params = QuorlParams::fromElement(element);
    std::vector<std::shared_ptr<QuorlListenable>> conditions = quorlChildConditions(*element);
    tk::ViewPtr view;
    // Static elements skip the wrapper and its state. The conditions count as well, because a
    // child's "if" can change while this element's own parameters stay constant.
    if (params->isNeedWrapBuilder() || !conditions.empty()) {
        view = tk::make<QuorlParamsWrapper>({.params = params,
                                             .buildView = std::move(buildView),
                                             .elementName = params->elementName(),
                                             .sourcePath = params->sourcePath(),
                                             .sourceOffset = params->sourceOffset(),
                                             .isSliver = builder.has<QuorlSliverMixin>(),
                                             .conditions = std::move(conditions)});
    } else {
        // A failure shows the error view in this element's place, as the wrapper would, instead
        // of taking down every element around it.
        try {
            view = buildView(params);
        } catch (...) {
            const std::optional<std::int64_t> offset =
                params->sourceOffset() >= 0 ? std::optional(params->sourceOffset()) : std::nullopt;
            // The element's own name fills in when the parameters carry none.
            view = buildQuorlError(params->elementName().value_or(element->name()),
                                   Value(tk::exceptionMessage(std::current_exception())),
                                   params->sourcePath(), offset);
            if (!view)
                view = tk::SizedBox::shrink();
        }
    }
    return maybeWrapInspector(element, &builder, std::move(view));
}

// Whether the element writes a child that is not an object, so that a missing included child
// means a false "if" left it out rather than that nothing was written.
bool writesAChild(const QuorlElement& element)
{
    if (element.isSingleChild()) {
        const QuorlElementRef& child = static_cast<const QuorlSingleChildElement&>(element).child();
        // Object children are parameters in child form and do not count as a written child.
        return child && !child->isObjectElement();
    }
    if (element.isMultiChild()) {
        const auto& children = static_cast<const QuorlMultiChildElement&>(element).children();
        return std::ranges::any_of(
            children, [](const QuorlElementRef& child) { return !child->isObjectElement(); });
    }
    return false;
}

tk::ViewPtr wrapViewElement(const QuorlElementRef& element,
                            const std::shared_ptr<const QuorlWidgetBuilder>& builder,
                            const QuorlRegisterRef& reg)
{
    // The element may keep the resulting view in its slot, and the view holds this closure, so a
    // strong reference here would close a cycle.
    std::weak_ptr<QuorlElement> weakElement = element;
    return wrapOrBuild(element, *builder,
                       [weakElement, builder, reg](const QuorlParamsRef& params) -> tk::ViewPtr {
                           QuorlElementRef self = weakElement.lock();
                           // With the element gone there is nothing to build; a wrapper turns this
                           // null into its error view.
                           if (!self)
                               return nullptr;
                           // Built afresh, not through the child's kept view: the child follows
                           // its own parameters and this element's choice of child.
                           QuorlElementRef child = quorlIncludedChild(*self);
                           // A macro expansion or chain whose only element a false "if" leaves
                           // out shows nothing, as any element left out does; only one written
                           // without a child fails.
                           if (!child && dynamic_cast<const QuorlProxyBuilder*>(builder.get()) &&
                               writesAChild(*self))
                               return tk::SizedBox::shrink();
                           // A null child is passed on, leaving it to the builder to accept or
                           // refuse a missing child.
                           tk::ViewPtr childView =
                               child ? buildComponentFromElement(child, reg) : nullptr;
                           return builder->build(params, childView);
                       });
}

tk::ViewPtr wrapMultiViewElement(const QuorlElementRef& element,
                                 const std::shared_ptr<const QuorlMultiWidgetBuilder>& builder,
                                 const QuorlRegisterRef& reg)
{
    std::weak_ptr<QuorlElement> weakElement = element;
    return wrapOrBuild(element, *builder,
                       [weakElement, builder, reg](const QuorlParamsRef& params) -> tk::ViewPtr {
                           QuorlElementRef self = weakElement.lock();
                           if (!self)
                               return nullptr;
                           // The builder receives elements, not views, and builds them itself.
                           // When it calls buildWidgetFromQuorlElement() without a register,
                           // chooseRegister() finds this one.
                           ActiveRegisterScope active(reg);
                           return builder->build(params, quorlIncludedChildren(*self));
                       });
}

tk::ViewPtr buildUnknownElement(const QuorlElementRef& element, const QuorlRegisterRef& reg)
{
    if (!passesUnknownElementsThrough(*element)) {
        // Where the element is written, so that a host can name the file and line.
        const QString& path = element->sourcePath();
        const std::int64_t offset = element->sourceOffset();
        // No message is given, so buildQuorlError() writes its "Unknown builder" text with the
        // element's name.
        return buildQuorlError(element->name(), std::nullopt,
                               path.isEmpty() ? std::nullopt : std::optional(path),
                               offset >= 0 ? std::optional(offset) : std::nullopt);
    }
    // An unknown element on a pass-through surface is a transparent container of its only child.
    std::vector<QuorlElementRef> children = quorlIncludedChildren(*element);
    tk::ViewPtr view;
    // With no included child, or with several, there is no single child to stand in for the
    // element, and an empty box is shown.
    if (children.size() == 1)
        view = buildComponentFromElement(children.front(), reg);
    if (!view)
        view = tk::SizedBox::shrink();
    // There is no builder to ask, so the tag is marked non-visual explicitly.
    return maybeWrapInspector(element, nullptr, std::move(view), true);
}

// The component's view inside its error boundary; a build that throws shows the boundary's
// placeholder and is reported like a failed layout.
tk::ViewPtr buildComponentView(const QuorlElementRef& element, const QuorlComponentBuilder& builder,
                               const QuorlRegister& reg)
{
    QuorlComponentBuild built;
    tk::ViewPtr view;
    try {
        built = builder.buildComponent(element, reg);
        // Without a node there is nothing for a boundary to hold, so the element gives no view.
        if (!built.node)
            return nullptr;
        if (built.manyChildren) {
            view = built.node->multiChildView(std::move(built.bridgedViews));
        } else {
            // A single-child node takes the first bridged view and ignores further ones; none at
            // all becomes a null child.
            tk::ViewPtr child = built.bridgedViews.empty() ? nullptr : built.bridgedViews.front();
            view = built.node->singleChildView(std::move(child));
        }
    } catch (...) {
        const QString message = tk::exceptionMessage(std::current_exception());
        return tk::make<QuorlComponentBoundary>(
            {.component = element->name(), .buildError = Value(message)});
    }
    return tk::make<QuorlComponentBoundary>(
        {.component = element->name(), .build = built.node, .child = std::move(view)});
}

tk::ViewPtr buildComponentFromElement(const QuorlElementRef& element, const QuorlRegisterRef& reg)
{
    // Shared, so that a wrapper keeps its builder even if a plug-in replaces the name later.
    QuorlElementBuilderRef shared = reg->builderRef(element->name());
    // Unknown elements leave before the mounting below.
    if (!shared)
        return buildUnknownElement(element, reg);
    const QuorlElementBuilder* builder = shared.get();
    // The builders read parameters, which needs a mounted element. A failure throws to the caller;
    // for a child built inside a parent's closure, the error therefore shows in the parent's
    // place.
    mountQuorlElement(*element);
    switch (builder->builderType()) {
    case BuilderType::multiWidget:
        // The static casts here rely on builderType() naming the builder's real base class.
        return wrapMultiViewElement(
            element, std::static_pointer_cast<const QuorlMultiWidgetBuilder>(shared), reg);
    case BuilderType::widget:
        return wrapViewElement(element, std::static_pointer_cast<const QuorlWidgetBuilder>(shared),
                               reg);
    case BuilderType::component:
        // Component views are neither wrapped for reactivity nor tagged here: the motion
        // components follow their values themselves.
        return buildComponentView(element, static_cast<const QuorlComponentBuilder&>(*builder),
                                  *reg);
    // Logic elements have no view; buildLogicFromElement() turns them into child specs.
    case BuilderType::logic:
        return nullptr;
    }
    return nullptr;
}

void reportRenderError(const QString& elementName, const QString& message)
{
    // The hook is optional; without one the message is dropped.
    if (const auto& hook = QuorlRegister::hooks().onRenderError)
        hook(QuorlErrorInfo{elementName, Value(message), std::nullopt, std::nullopt});
}

QuorlChildSpecRef buildLogic(const QuorlElementRef& element, const QuorlRegisterRef& reg)
{
    // An expanded macro stands for its child. The public function is called for it, so the spec is
    // also kept on the child itself.
    if (element->kind() == QuorlElementKind::MacrosBuilt) {
        QuorlElementRef child = static_cast<const QuorlSingleChildElement&>(*element).child();
        return child ? buildLogicFromElement(child, reg) : nullptr;
    }
    // A macro that is not expanded gives no spec, and this is not reported as an error.
    if (element->kind() == QuorlElementKind::Macros)
        return nullptr;
    QuorlElementBuilder* builder = reg->getBuilder(element->name());
    // A view element among logic children is reported and gives null, which buildChildSpecs()
    // skips, so its siblings are still built.
    if (!builder || builder->builderType() != BuilderType::logic) {
        reportRenderError(element->name(), u"Invalid logic building: "_qs + element->name());
        return nullptr;
    }
    if (Result<void> mounted = element->setMountedToWidgetTree(); !mounted)
        throw QuorlBuildFailure(mounted.error().message);
    QuorlParamsRef params = QuorlParams::fromElement(element);
    // The children's specs come first because the builder takes them as an argument. Children left
    // out by a false "if" give none.
    std::vector<QuorlChildSpecRef> children = buildChildSpecs(quorlIncludedChildren(*element));
    return static_cast<const QuorlChildSpecBuilder&>(*builder).build(params, children);
}

// Transparent elements take on the nature of what they contain: unknown ones on a pass-through
// surface, non-visual ones, proxies and the Switcher. Other builders end the search for a sliver.
bool isTransparentForSlivers(const QuorlElementBuilder* builder, bool passThrough)
{
    if (!builder)
        return passThrough;
    if (builder->has<QuorlNonVisualMixin>() || dynamic_cast<const QuorlProxyBuilder*>(builder))
        return true;
    return builder->name() == u"Switcher";
}

bool elementIsSliver(const QuorlElementRef& element, const QuorlRegister& reg, int depth)
{
    // Markup nests only so deep; the bound keeps a pathological tree from exhausting the stack.
    if (depth > 1000)
        return false;
    const QuorlElementBuilder* builder =
        reg.getBuilder(element->hasName() ? element->name() : u""_qs);
    // The element's own builder decides first; only a transparent element is judged by its
    // children.
    if (builder && builder->has<QuorlSliverMixin>())
        return true;
    if (!isTransparentForSlivers(builder, passesUnknownElementsThrough(*element)))
        return false;
    // One included sliver child is enough: a non-visual element around a box and a sliver counts
    // as a sliver. Children left out by "if" have no say.
    for (const QuorlElementRef& child : quorlIncludedChildren(*element)) {
        if (elementIsSliver(child, reg, depth + 1))
            return true;
    }
    return false;
}

} // namespace

// ---- Views

tk::ViewPtr buildWidgetFromQuorlElement(const QuorlElementRef& element, QuorlRegisterRef reg)
{
    if (!element)
        return nullptr;
    ensureRootMounted(*element);
    // The kept view is answered whatever register is passed now, so an element is built once for
    // all callers.
    if (const BuiltObject* built = builtObjectOf(*element); built && built->view)
        return built->view;
    tk::ViewPtr view = buildComponentFromElement(element, chooseRegister(std::move(reg)));
    // A null result is not kept, and the next call tries again.
    if (view)
        keepView(*element, view);
    return view;
}

void mountQuorlElement(QuorlElement& element)
{
    // Makes repeated calls cheap and keeps the local theme from being attached twice; callers need
    // not check first.
    if (element.isMountedToWidgetTree())
        return;
    if (Result<void> mounted = element.setMountedToWidgetTree(); !mounted)
        throw QuorlBuildFailure(mounted.error().message);
    // Comes after the mounting, so an element that failed to mount gets no theme.
    QuorlThemeBuilder::attachLocalTheme(element);
}

// ---- Children

bool quorlChildIsIncluded(const QuorlElementRef& child)
{
    // An element without an "if" is included without being mounted.
    if (!child->params().contains(Value(u"if"_qs)))
        return true;
    mountQuorlElement(*child);
    // A null condition reads as the default, so the child stays included.
    return QuorlParams::fromElement(child)->getValue<bool>(Value(u"if"_qs), true);
}

// Collects what the parent has to listen to, since a child left out has no view that could listen
// for its return. Constant conditions add nothing, which lets wrapOrBuild() do without a wrapper.
// A variable used by two children is listed twice; the wrapper adds and removes its listener once
// per entry.
std::vector<std::shared_ptr<QuorlListenable>> quorlChildConditions(const QuorlElement& element)
{
    std::vector<std::shared_ptr<QuorlListenable>> conditions;
    for (const QuorlElementRef& child : element.childElements()) {
        if (child->isObjectElement())
            continue;
        // A Repeat is watched through its "count" and "values" too, in addition to an "if" it may
        // carry.
        if (child->name() == u"Repeat") {
            mountQuorlElement(*child);
            for (const char16_t* name : {u"count", u"values"}) {
                // The parameter is taken as stored, not evaluated, because the variable or
                // expression itself is what can be listened to.
                const Value value = child->params().value(Value(QString::fromUtf16(name)));
                if (auto variable = quorlVariableOf(value))
                    conditions.push_back(variable);
                else if (auto expression = value.hostAs<QuorlExpressionContext>();
                         expression && expression->isReactive())
                    conditions.push_back(expression);
            }
        }
        if (!child->params().contains(Value(u"if"_qs)))
            continue;
        mountQuorlElement(*child);
        const Value condition = child->params().value(Value(u"if"_qs));
        if (auto variable = quorlVariableOf(condition))
            conditions.push_back(variable);
        else if (auto expression = condition.hostAs<QuorlExpressionContext>();
                 expression && expression->isReactive())
            conditions.push_back(expression);
    }
    return conditions;
}

// The one child to show, or null. Among several children the first included one wins: with
// conditions false, true, true the second is chosen, which makes a row of "if" children work as a
// choice.
QuorlElementRef quorlIncludedChild(const QuorlElement& element)
{
    if (element.isSingleChild()) {
        const QuorlElementRef& child = static_cast<const QuorlSingleChildElement&>(element).child();
        return child && !child->isObjectElement() && quorlChildIsIncluded(child) ? child : nullptr;
    }
    if (element.isMultiChild()) {
        for (const QuorlElementRef& child :
             static_cast<const QuorlMultiChildElement&>(element).children()) {
            if (quorlChildIsIncluded(child))
                return child;
        }
    }
    return nullptr;
}

// Keeps the children in the order they are written. An element that takes no children gives an
// empty list.
std::vector<QuorlElementRef> quorlIncludedChildren(const QuorlElement& element)
{
    std::vector<QuorlElementRef> included;
    if (element.isSingleChild()) {
        if (QuorlElementRef child = quorlIncludedChild(element))
            included.push_back(std::move(child));
        return included;
    }
    if (element.isMultiChild()) {
        const auto& children = static_cast<const QuorlMultiChildElement&>(element).children();
        included.reserve(children.size());
        for (const QuorlElementRef& child : children) {
            if (quorlChildIsIncluded(child))
                included.push_back(child);
        }
    }
    return included;
}

// With duplicate ids the first child wins. A child without an "id" never matches, not even a null
// id.
QuorlElementRef getChildById(const std::vector<QuorlElementRef>& children, const Value& id)
{
    for (const QuorlElementRef& child : children) {
        const Value* own = child->params().find(Value(u"id"_qs));
        if (own && *own == id)
            return child;
    }
    return nullptr;
}

bool quorlElementIsSliver(const QuorlElementRef& element, QuorlRegisterRef reg)
{
    if (!element)
        return false;
    const QuorlRegister& chosen = reg ? *reg : QuorlRegister::instance();
    // The depth starts at 0 here and bounds the recursion through nested transparent elements.
    return elementIsSliver(element, chosen, 0);
}

// ---- Logic elements

QuorlChildSpecRef buildLogicFromElement(const QuorlElementRef& element, QuorlRegisterRef reg)
{
    if (!element)
        return nullptr;
    ensureRootMounted(*element);
    // The slot is shared with views, so a kept object without a child spec counts as not built.
    if (const BuiltObject* built = builtObjectOf(*element); built && built->childSpec)
        return built->childSpec;
    QuorlChildSpecRef spec = buildLogic(element, reg ? std::move(reg) : instanceRef());
    // A null spec is not kept, so an invalid element is tried, and reported, again on the next
    // call.
    if (spec)
        keepChildSpec(*element, spec);
    return spec;
}

// Elements that give no spec are dropped, so the result can be shorter than the input and its
// indices need not match.
std::vector<QuorlChildSpecRef> buildChildSpecs(const std::vector<QuorlElementRef>& elements)
{
    std::vector<QuorlChildSpecRef> specs;
    specs.reserve(elements.size());
    for (const QuorlElementRef& element : elements) {
        if (QuorlChildSpecRef spec = buildLogicFromElement(element, instanceRef()))
            specs.push_back(std::move(spec));
    }
    return specs;
}

// ---- Errors

tk::ViewPtr buildQuorlError(const QString& elementName, std::optional<Value> message,
                            std::optional<QString> sourcePath,
                            std::optional<std::int64_t> sourceOffset)
{
    // Without a hook the answer is null, and callers that need a view put an empty box in its
    // place.
    const auto& hook = QuorlRegister::hooks().errorViewBuilder;
    if (!hook)
        return nullptr;
    return hook(QuorlErrorInfo{elementName,
                               message.value_or(Value(u"Unknown builder: "_qs + elementName)),
                               std::move(sourcePath), sourceOffset});
}

} // namespace quorl
