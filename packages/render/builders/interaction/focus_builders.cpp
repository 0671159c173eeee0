/*
 * Builds the elements that deal with keyboard focus, traversal order, shortcuts and named actions.
 * Focus and FocusableActionDetector go through small stateful views, because they write focus and
 * hover changes into bound variables long after the build; their callbacks look up the current
 * view each time, so a rebuild takes effect at once. The others map parameters straight to toolkit
 * views. CallbackShortcuts and Actions have no fixed parameter list: they collect each parameter
 * that holds a callback and use its key as the key combination or action name.
 */
#include "render/builders/interaction/focus_builders.h"

#include "render/action_intents.h"
#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/quorl_actions.h"
#include "render/quorl_params.h"
#include "render/values/shortcut_parsers.h"

#include "element_parser/expressions/callback_variable.h"

#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/shortcuts.h"

#include <QHash>

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;
using Callback = std::shared_ptr<QuorlCallbackVariable>;

// The named parameters whose unresolved value is a callback value, by their unquoted key, in
// parameter order.
std::vector<std::pair<QString, Callback>> callbackParams(const QuorlParams& params)
{
    std::vector<std::pair<QString, Callback>> found;
    for (const QString& key : params.keys()) {
        // The raw value is needed because it still is the callback itself. Parameters of other
        // kinds give null and are skipped, so the value's type decides and not its key.
        if (auto callback = params.rawValue(Value(key)).hostAs<QuorlCallbackVariable>())
            found.emplace_back(quorlUnquotedParamKey(key), std::move(callback));
    }
    return found;
}

// ---- Focus

class QuorlFocusWidget final : public tk::StatefulView {
public:
    // The key goes to the stateful view and is not repeated on the toolkit view it builds.
    struct Props {
        tk::KeyPtr key{};
        bool autofocus = false;
        Output isFocused{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFocusWidget)
    explicit QuorlFocusWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds no fields; it exists so that the focus callback has something to test for being mounted.
class QuorlFocusWidgetState final : public tk::State<QuorlFocusWidget> {
public:
    tk::ViewPtr build(tk::BuildContext&) override
    {
        return tk::make<tk::Focus>({
            .child = view().props().child,
            .autofocus = view().props().autofocus,
            .onFocusChange =
                [this](bool hasFocus) {
                    // A focus change can arrive when this state has already left the tree, so it
                    // is dropped then. The variable is read from the current view, so after a
                    // rebuild with another "isFocused" the new one is written.
                    if (mounted())
                        quorlWriteNotifying(view().props().isFocused, Value(hasFocus));
                },
        });
    }
};

std::unique_ptr<tk::StateBase> QuorlFocusWidget::createState() const
{
    return std::make_unique<QuorlFocusWidgetState>();
}

// ---- FocusableActionDetector

class QuorlFocusableActionDetectorWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        bool autofocus = false;
        bool enabled = true;
        Output isFocused{};
        Output isHovered{};
        // Empty when the element has no press handler; the build then adds neither a tap detector
        // nor key actions.
        QuorlVoidCallback onPressed{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlFocusableActionDetectorWidget)
    explicit QuorlFocusableActionDetectorWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class QuorlFocusableActionDetectorState final
    : public tk::State<QuorlFocusableActionDetectorWidget> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        tk::ViewPtr child = props.child;
        tk::ActionMap actions;
        // Tap and keyboard activation are added together and lead to the same handler. Without a
        // handler the child stays bare and the action map empty, so this element claims no
        // activation for itself.
        if (props.onPressed) {
            child = tk::make<tk::GestureDetector>(
                {.child = std::move(child), .onTap = [this] { handleActivate(); }});
            actions = actionMap();
        }
        (void)context;
        return tk::make<tk::FocusableActionDetector>({
            .enabled = props.enabled,
            .autofocus = props.autofocus,
            .actions = std::move(actions),
            .onShowFocusHighlight = [this](bool shown) { write(view().props().isFocused, shown); },
            .onShowHoverHighlight = [this](bool shown) { write(view().props().isHovered, shown); },
            .child = std::move(child),
        });
    }

private:
    // Filled on the first build that has a press handler and reused afterwards. Reuse works
    // because the actions capture only this state and find the handler when they run; capturing
    // the handler itself would keep calling an outdated one.
    const tk::ActionMap& actionMap()
    {
        if (m_actionMap.empty()) {
            const auto activate = [this](const tk::Intent&) -> std::optional<Value> {
                handleActivate();
                // The press gives no result to whoever sent the intent.
                return std::nullopt;
            };
            // Both activation intents are bound to one handler, so either of them counts as a
            // press.
            m_actionMap = {
                tk::bindAction<tk::ActivateIntent>(activate),
                tk::bindAction<tk::ButtonActivateIntent>(activate),
            };
        }
        return m_actionMap;
    }
    // The handler of the view current at the press.
    void handleActivate()
    {
        // The handler is checked again because a rebuild may have removed it since the tap or
        // action was set up.
        if (mounted() && view().props().onPressed)
            view().props().onPressed(context());
    }
    // Shared by the focus and hover callbacks; a change reported after unmounting is dropped.
    void write(const Output& output, bool shown)
    {
        if (mounted())
            quorlWriteNotifying(output, Value(shown));
    }

    // Empty until first needed, which is also the sign that it has not been filled yet.
    tk::ActionMap m_actionMap;
};

std::unique_ptr<tk::StateBase> QuorlFocusableActionDetectorWidget::createState() const
{
    return std::make_unique<QuorlFocusableActionDetectorState>();
}

std::shared_ptr<const tk::FocusTraversalPolicy> traversalPolicy(const std::optional<QString>& word)
{
    // The two words are synonyms. Comparing an empty optional gives false, so a missing policy
    // falls through, like an unknown word, to reading order at the end.
    if (word == u"ordered"_qs || word == u"numerical"_qs)
        return std::make_shared<tk::OrderedTraversalPolicy>();
    if (word == u"widgetOrder"_qs)
        return std::make_shared<tk::WidgetOrderTraversalPolicy>();
    return std::make_shared<tk::ReadingOrderTraversalPolicy>();
}

} // namespace

QString quorlUnquotedParamKey(const QString& key)
{
    // The first character alone decides whether the key counts as quoted; the first and last are
    // then cut, so "ctrl+s" with its quotes, 8 characters, gives the 6 between them. The size test
    // covers a lone quote, which gives an empty key.
    if (key.startsWith(u'"') || key.startsWith(u'\''))
        return key.size() < 2 ? QString() : key.mid(1, key.size() - 2);
    return key;
}

tk::ViewPtr QuorlFocusBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    // The bound variable is handed over as an object and not as its value, since the state writes
    // to it later.
    return tk::make<QuorlFocusWidget>({
        .key = params->getWidgetKey(),
        .autofocus = params->getValue<bool>(Value(u"autofocus"_qs), false),
        .isFocused = quorlOutputVariable(*params, u"isFocused"_qs),
        .child = childOrEmptyBox(child),
    });
}

// Reports nothing back to a variable, so the toolkit view is enough and no state of its own is
// needed.
tk::ViewPtr QuorlFocusScopeBuilder::build(const QuorlParamsRef& params,
                                          const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    return tk::make<tk::FocusScope>({
        .key = p.getWidgetKey(),
        .child = childOrEmptyBox(child),
        .autofocus = p.getValue<bool>(Value(u"autofocus"_qs), false),
        .canRequestFocus = p.getValue<bool>(Value(u"canRequestFocus"_qs), true),
        .skipTraversal = p.getValue<bool>(Value(u"skipTraversal"_qs), false),
    });
}

tk::ViewPtr QuorlFocusTraversalGroupBuilder::build(const QuorlParamsRef& params,
                                                   const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    const std::optional<QString> policy = p.get<QString>(Value(u"policy"_qs));
    const bool focusable = p.getValue<bool>(Value(u"descendantsAreFocusable"_qs), true);
    const bool traversable = p.getValue<bool>(Value(u"descendantsAreTraversable"_qs), true);
    // Without a child there is nothing to group, so no view results, unlike the builders here that
    // put in an empty box.
    if (!child)
        return nullptr;
    return tk::make<tk::FocusTraversalGroup>({
        .key = p.getWidgetKey(),
        .policy = traversalPolicy(policy),
        .descendantsAreFocusable = focusable,
        .descendantsAreTraversable = traversable,
        .child = child,
    });
}

tk::ViewPtr QuorlFocusTraversalOrderBuilder::build(const QuorlParamsRef& params,
                                                   const tk::ViewPtr& child) const
{
    const double order = params->getValue<double>(Value(u"order"_qs), 0.0);
    // An order only has meaning for a child, so none gives no view. An unwritten order counts as
    // 0.
    if (!child)
        return nullptr;
    return tk::make<tk::FocusTraversalOrder>(
        {.key = params->getWidgetKey(), .order = order, .child = child});
}

// Only gathers parameters; the press handling and the writes to both variables happen in the state
// above.
tk::ViewPtr QuorlFocusableActionDetectorBuilder::build(const QuorlParamsRef& params,
                                                       const tk::ViewPtr& child) const
{
    const QuorlParams& p = *params;
    return tk::make<QuorlFocusableActionDetectorWidget>({
        .key = p.getWidgetKey(),
        .autofocus = p.getValue<bool>(Value(u"autofocus"_qs), false),
        .enabled = p.getValue<bool>(Value(u"enabled"_qs), true),
        .isFocused = quorlOutputVariable(p, u"isFocused"_qs),
        .isHovered = quorlOutputVariable(p, u"isHovered"_qs),
        .onPressed = p.getVoidCallback(Value(u"onPressed"_qs)),
        .child = childOrEmptyBox(child),
    });
}

tk::ViewPtr QuorlCallbackShortcutsBuilder::build(const QuorlParamsRef& params,
                                                 const tk::ViewPtr& child) const
{
    std::vector<tk::CallbackShortcut> bindings;
    for (auto& [combination, callback] : callbackParams(*params)) {
        const std::optional<tk::SingleActivator> activator =
            QuorlValueParser::parseShortcut(combination);
        // A callback whose key does not parse as a key combination is left out, and the remaining
        // shortcuts still work.
        if (!activator)
            continue;
        // The binding holds its own share of the callback, which keeps it alive after the local
        // list is gone. The call's result is dropped, as a shortcut has nobody to give it to.
        bindings.push_back({.activator = *activator,
                            .callback = [callback = callback] { (void)callback->call(); }});
    }
    return tk::make<tk::CallbackShortcuts>(
        {.bindings = std::move(bindings), .child = childOrEmptyBox(child)});
}

tk::ViewPtr QuorlActionsBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr& child) const
{
    QHash<QString, Callback> named;
    // A later entry replaces an earlier one of the same name. Since quotes are stripped, save and
    // "save" are one name, and the later parameter wins.
    for (auto& [name, callback] : callbackParams(*params))
        named.insert(name, std::move(callback));
    // The closures each keep their own copy of the name table, so they do not depend on this
    // builder or the parameters after the build.
    const tk::ActionBinding intentAction = tk::bindAction<QuorlActionIntent>(
        [named](const QuorlActionIntent& intent) -> std::optional<Value> {
            const Callback callback = named.value(intent.action());
            // An unlisted name gives a null callback, and no value is returned.
            if (!callback)
                return std::nullopt;
            Result<Value> result = callback->call();
            // A failed call still returns a value, a default-made one, so a listed action that
            // failed differs from an unlisted one, which returns none.
            return result ? std::optional<Value>(*result) : std::optional<Value>(Value());
        });
    // The intent binding replaces the handler's own for intents from below, so that they get the
    // callback's result; action(...) calls reach the handler.
    return tk::make<QuorlActions>({
        .onAction =
            [named](const QString& action) {
                const Callback callback = named.value(action);
                // False tells the caller that this element does not know the action; true means
                // that the callback was called, whatever its result.
                if (!callback)
                    return false;
                (void)callback->call();
                return true;
            },
        .actions = {intentAction},
        .scopeId = params->scopeId(),
        .child = childOrEmptyBox(child),
    });
}

QuorlElementBuilderRef makeFocusBuilder(const QString& name)
{
    // Same scheme as a table of factories: made at the first call, with a new builder for each
    // name found and null for the rest.
    static const QHash<QString, std::function<QuorlElementBuilderRef()>> builders = {
        {u"Focus"_qs, [] { return std::make_shared<QuorlFocusBuilder>(); }},
        {u"FocusScope"_qs, [] { return std::make_shared<QuorlFocusScopeBuilder>(); }},
        {u"FocusTraversalGroup"_qs,
         [] { return std::make_shared<QuorlFocusTraversalGroupBuilder>(); }},
        {u"FocusTraversalOrder"_qs,
         [] { return std::make_shared<QuorlFocusTraversalOrderBuilder>(); }},
        {u"FocusableActionDetector"_qs,
         [] { return std::make_shared<QuorlFocusableActionDetectorBuilder>(); }},
        {u"CallbackShortcuts"_qs, [] { return std::make_shared<QuorlCallbackShortcutsBuilder>(); }},
        {u"Actions"_qs, [] { return std::make_shared<QuorlActionsBuilder>(); }},
    };
    const auto make = builders.find(name);
    return make == builders.end() ? nullptr : make.value()();
}

} // namespace quorl
