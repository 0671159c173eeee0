/*
 * Keeps alive, across rebuilds, what a text field needs: its text controller, its focus node and
 * its listeners. The bound state passes text both ways between a variable's notifier and its
 * controller, and remembers the last text it took so that repeated notifications do not overwrite
 * typing. The own-controller state only seeds a controller and holds it. The controlled state
 * registers a borrowed controller and its own focus node with QuorlInputController, handles keys
 * and writes token and focus outputs. Each state hands what it owns to a builder function from its
 * view's props, and releases it in dispose.
 */
#include "render/builders/inputs/text_field_state.h"

#include "render/builders/element_outputs.h"
#include "render/components/input_controller.h"
#include "render/value_notifier.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <utility>

namespace quorl {

QString quorlBoundText(const Value& value)
{
    if (value.isNull())
        return {};
    // A string bypasses valueToText, so it is shown exactly as it is stored.
    return value.isString() ? value.toString() : valueToText(value);
}

// ---- The bound field

namespace {

// Owns the controller for as long as the field is mounted, so text and caret survive rebuilds.
// Typing arrives through syncToVariable, variable changes through onVariableChanged, and each one
// stops when the other side already holds the text, which ends the round trip.
class BoundTextFieldState final : public tk::State<QuorlBoundTextField> {
public:
    void initState() override
    {
        // The listener is kept in a member because the same object is needed later to unsubscribe.
        m_listener = makeQuorlListener([this] { onVariableChanged(); });
        subscribe(view().props().notifier);
        // The remembered text and the controller start equal, so a first notification that brings
        // the same text changes nothing.
        m_shownBound = boundText();
        m_controller = std::make_unique<tk::TextEditingController>(m_shownBound);
        m_changed = [this](const QString& text) { syncToVariable(text); };
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlBoundTextField&>(oldView).props().notifier;
        const auto& now = view().props().notifier;
        // A missing notifier counts as no variable, so a field that stays unbound returns early
        // below.
        const auto variableOf = [](const std::shared_ptr<QuorlValueNotifier>& notifier) {
            return notifier ? notifier->variable().get() : nullptr;
        };
        if (old == now || variableOf(old) == variableOf(now))
            return;
        // Bound to another variable: follow it.
        if (old)
            old->removeListener(m_listener);
        subscribe(now);
        // Subscribing alone would leave the old variable's text on show. If both variables print
        // the same text, the comparison in onVariableChanged leaves the field as it is; if the
        // binding is gone, the bound text is empty.
        onVariableChanged();
    }

    void dispose() override
    {
        // The listener captures this state, so it is removed before the controller goes.
        if (const auto& notifier = view().props().notifier)
            notifier->removeListener(m_listener);
        m_controller.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return view().props().builder(*m_controller, m_changed);
    }

private:
    void subscribe(const std::shared_ptr<QuorlValueNotifier>& notifier)
    {
        if (notifier)
            notifier->addListener(m_listener);
    }

    QString boundText() const
    {
        const auto& notifier = view().props().notifier;
        return notifier ? quorlBoundText(notifier->value()) : QString();
    }

    // The user changed the text: into the variable, unless it already holds it (a member path
    // ignores the write) or it follows an expression (the write would last only until the
    // expression computes again, and then look like a new value that replaces the typing).
    void syncToVariable(const QString& text)
    {
        const auto& notifier = view().props().notifier;
        if (!notifier || notifier->followsExpression() || notifier->value() == Value(text))
            return;
        notifier->setValue(Value(text));
    }

    // The variable changed: into the field, unless it already shows it. Writing through the
    // controller raises no change handler, so nothing is written back. A variable that tells
    // without its text changing (a list republished whole, a member path the typing does not
    // write) leaves what the person is typing alone.
    void onVariableChanged()
    {
        // The listener may run when the view is no longer mounted or the controller does not
        // exist, before its creation or after dispose.
        if (!mounted() || !m_controller)
            return;
        const QString text = boundText();
        // exchange stores the new text and returns the previous one, so m_shownBound is up to date
        // on both paths. Example: the variable holds "a" and the person has typed "ab" into a
        // member path. A notification that still brings "a" returns here and "ab" stays; one that
        // brings "c" goes on and replaces it.
        if (text == std::exchange(m_shownBound, text))
            return;
        // After ordinary typing the controller already holds this text, so the echo of the field's
        // own write does not set it again.
        if (m_controller->text() != text)
            m_controller->setText(text);
    }

    QuorlListener m_listener;
    // The variable's text when the field last took it.
    QString m_shownBound;
    std::unique_ptr<tk::TextEditingController> m_controller;
    QuorlTextChanged m_changed;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlBoundTextField::createState() const
{
    return std::make_unique<BoundTextFieldState>();
}

// ---- The own-controller field

namespace {

class OwnControllerTextFieldState final : public tk::State<QuorlOwnControllerTextField> {
public:
    void initState() override
    {
        // The initial text is read here and nowhere else; with no didUpdateView, a rebuild with
        // another literal keeps the controller as it is.
        m_controller = std::make_unique<tk::TextEditingController>(view().props().initialText);
    }
    void dispose() override { m_controller.reset(); }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().builder(*m_controller); }

private:
    std::unique_ptr<tk::TextEditingController> m_controller;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlOwnControllerTextField::createState() const
{
    return std::make_unique<OwnControllerTextFieldState>();
}

// ---- The controlled field

namespace {

// The controller is borrowed from the props and may be null, while the focus node belongs to this
// state and stays the same over rebuilds. Handlers read the current props when they run, so new
// key bindings or a new onSubmit need no registration.
class ControlledFieldState final : public tk::State<QuorlControlledField> {
public:
    void initState() override
    {
        // Created before attach, which takes the node along with the controller.
        m_focusNode = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = u"QuorlControlledField"_qs,
                                   .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                                       return onKey(event);
                                   }});
        const QuorlControlledField::Props& p = view().props();
        QuorlInputController::attach(p.id, p.scopeId, p.controller, m_focusNode, p.syncToVariable);
        if (view().publishesFocus()) {
            m_focusListener = m_focusNode->addListener([this] { publishFocus(); });
            // The first value is written after the frame, since initState runs while views are
            // still being built. publishFocus checks mounted() because the field may be gone by
            // then.
            postFrame([this] { publishFocus(); });
        }
        if (view().publishesToken()) {
            listenToController(p.controller);
            postFrame([this] { publishToken(); });
        }
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const QuorlControlledField::Props& old =
            static_cast<const QuorlControlledField&>(oldView).props();
        const QuorlControlledField::Props& p = view().props();
        if (old.id == p.id && old.controller == p.controller && old.scopeId == p.scopeId)
            return;
        // Detach uses the old id and controller, the pair the registration was made with, and
        // comes before attach so that the two do not overlap.
        QuorlInputController::detach(old.id, old.controller);
        QuorlInputController::attach(p.id, p.scopeId, p.controller, m_focusNode, p.syncToVariable);
        if (old.controller != p.controller && view().publishesToken())
            listenToController(p.controller);
    }

    void dispose() override
    {
        // Both listeners are cancelled before the node is released, so the teardown does not
        // publish through them.
        m_tokenListener.cancel();
        m_focusListener.cancel();
        const QuorlControlledField::Props& p = view().props();
        QuorlInputController::detach(p.id, p.controller);
        m_focusNode.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        return view().props().fieldBuilder(m_focusNode);
    }

private:
    void listenToController(tk::TextEditingController* controller)
    {
        // Cancelled even when the new controller is null, so a listener on the previous one does
        // not linger.
        m_tokenListener.cancel();
        if (controller)
            m_tokenListener = controller->addListener([this] { publishToken(); });
    }

    // Sees every key before the field turns it into text.
    tk::KeyEventResult onKey(const tk::KeyEvent& event)
    {
        if (event.kind != tk::KeyEventKind::down)
            return tk::KeyEventResult::ignored;
        const QuorlControlledField::Props& p = view().props();
        // Bindings come before submit, so one that accepts Enter takes the key and onSubmit does
        // not run. The first match ends the search. With enabled false the bindings are skipped,
        // but Enter can still submit.
        if (p.keyBindings && p.keyBindings->enabled) {
            for (const auto& [activator, run] : p.keyBindings->bindings) {
                if (activator.accepts(event)) {
                    run();
                    return tk::KeyEventResult::handled;
                }
            }
        }
        // The main Enter key only: the keypad's Enter is a key of its own.
        if (p.onSubmit && event.logical == tk::LogicalKeyboardKey::enter &&
            (event.modifiers & tk::kShiftModifier) == 0) {
            // Only Shift is tested: Shift+Enter falls through as ignored and stays available to
            // the field, while Ctrl+Enter submits.
            p.onSubmit();
            return tk::KeyEventResult::handled;
        }
        return tk::KeyEventResult::ignored;
    }

    void publishToken()
    {
        if (!mounted())
            return;
        const QuorlControlledField::Props& p = view().props();
        if (!p.controller)
            return;
        const tk::TextEditingValue& value = p.controller->value();
        // A negative selectionBase means there is no caret, and the end of the text stands in: for
        // "hello" with -1 the caret becomes 5.
        const int caret = value.selectionBase < 0 ? int(value.text.size()) : value.selectionBase;
        const auto [start, word] = quorlTokenAt(value.text, caret);
        if (p.token)
            quorlWriteFrameSafe(p.token, Value(word), anchor());
        // Start and word come from the same quorlTokenAt call, so the two outputs describe the
        // same text and caret.
        if (p.tokenStart)
            quorlWriteFrameSafe(p.tokenStart, Value(std::int64_t(start)), anchor());
    }

    void publishFocus()
    {
        if (!mounted() || !m_focusNode)
            return;
        if (const auto& focused = view().props().focused)
            quorlWriteFrameSafe(focused, Value(m_focusNode->hasFocus()), anchor());
    }

    tk::FocusNodePtr m_focusNode;
    Subscription m_tokenListener;
    Subscription m_focusListener;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlControlledField::createState() const
{
    return std::make_unique<ControlledFieldState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlBoundTextField)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlOwnControllerTextField)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlControlledField)
