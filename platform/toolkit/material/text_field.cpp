/*
 * Builds the text input as nested views: the editable text innermost, then the input decorator, a
 * tap detector and, outermost, a mouse region. The state listens to the controller and focus node
 * in force, the caller's or its own fallbacks, and a notification from either calls setState, so
 * the next build reads text and focus afresh. Fallbacks have to exist before listen() runs, since
 * it resolves both objects through controller() and focusNode(). Without a decoration, build ends
 * at the bare editable text.
 */
#include "toolkit/material/text_field.h"

#include "toolkit/material/input_decorator.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_editing_ops.h"

namespace tk {

namespace {

class TextFieldState final : public State<TextField> {
public:
    void initState() override
    {
        if (!view().props().editable.controller)
            m_ownController = std::make_unique<TextEditingController>();
        if (!view().props().editable.focusNode)
            m_ownFocusNode = std::make_shared<FocusNode>();
        listen();
    }
    void didUpdateView(const View& oldView) override
    {
        const auto& old = static_cast<const TextField&>(oldView).props().editable;
        const auto& now = view().props().editable;
        // A caller may withdraw its controller or node in an update, so a fallback is made at that
        // point too. One made earlier is kept and used again.
        if (!now.controller && !m_ownController)
            m_ownController = std::make_unique<TextEditingController>();
        if (!now.focusNode && !m_ownFocusNode)
            m_ownFocusNode = std::make_shared<FocusNode>();
        // Compares what the caller passed, not the resolved objects. Null before and after means
        // the same fallback is still in force, so the subscriptions can stay.
        if (old.controller != now.controller || old.focusNode != now.focusNode)
            listen();
    }
    void dispose() override
    {
        // Both callbacks capture this, so the subscriptions must not outlast the state.
        m_controllerSubscription.cancel();
        m_focusSubscription.cancel();
    }
    ViewPtr build(BuildContext& context) override;

private:
    // Resolved again on each call and not cached, so a controller swapped in by an update takes
    // effect at once. The fallback is dereferenced unchecked, which is why initState and
    // didUpdateView make it first.
    TextEditingController& controller() const
    {
        auto* given = view().props().editable.controller;
        return given ? *given : *m_ownController;
    }
    FocusNodePtr focusNode() const
    {
        const auto& given = view().props().editable.focusNode;
        return given ? given : m_ownFocusNode;
    }
    bool enabled() const
    {
        const auto& p = view().props();
        // The field's own flag wins over the decoration's: true here with a disabled decoration
        // gives an enabled field. With neither flag nor decoration the field is enabled.
        return p.enabled.value_or(p.decoration ? p.decoration->enabled : true);
    }
    void listen()
    {
        // The mounted() check keeps a late notification from calling setState on a state that has
        // left the tree.
        m_controllerSubscription = controller().addListener([this] {
            if (mounted())
                setState();
        });
        m_focusSubscription = focusNode()->addListener([this] {
            if (mounted())
                setState();
        });
    }

    std::unique_ptr<TextEditingController> m_ownController;
    FocusNodePtr m_ownFocusNode;
    quorl::Subscription m_controllerSubscription;
    quorl::Subscription m_focusSubscription;
    bool m_hovering = false;
};

ViewPtr TextFieldState::build(BuildContext& context)
{
    const auto& p = view().props();
    const ThemeData theme = Theme::of(context);
    const bool isEnabled = enabled();
    FocusNodePtr node = focusNode();
    // Repeated in each build so that the node, a caller's one included, follows the enabled flag.
    // A field disabled while it holds the focus is also told to give it up.
    node->setCanRequestFocus(isEnabled);
    if (!isEnabled && node->hasFocus())
        node->unfocus();

    EditableText::Props editable = p.editable;
    // The resolved objects replace the caller's possibly null ones, so the editor and this state
    // work on the same controller and node.
    editable.controller = &controller();
    editable.focusNode = node;
    // Disabling can only add read-only; it does not lift one the caller asked for.
    editable.readOnly = editable.readOnly || !isEnabled;
    // Later merges win: the theme's style, then the normal or dimmed colour, then the caller's
    // style. A colour set by the caller therefore also applies while the field is disabled.
    editable.style =
        theme.textTheme.bodyLarge
            .merge(TextStyle{.color = isEnabled ? theme.colorScheme.onSurface
                                                : theme.colorScheme.onSurface.withOpacity(0.38)})
            .merge(editable.style);
    const bool error = p.decoration && (p.decoration->error || p.decoration->errorText);
    // This exact value counts as an unset caret colour and gives way to the theme. Another colour
    // is kept as given, in the error state too. The selection colour below follows the same scheme
    // with its own value.
    if (editable.cursorColor == Color(0xFF000000))
        editable.cursorColor = error ? p.cursorErrorColor.value_or(theme.colorScheme.error)
                                     : theme.colorScheme.primary;
    if (editable.selectionColor == Color(0x663399FF))
        editable.selectionColor = theme.colorScheme.primary.withOpacity(0.4);
    if (p.textAlignVertical)
        editable.textAlignVertical = *p.textAlignVertical;
    // The options are moved away here, so the steps below read p.editable instead.
    ViewPtr field = make<EditableText>(std::move(editable));
    if (!p.decoration)
        return field;

    InputDecoration decoration = *p.decoration;
    // The resolved flag overwrites the decoration's own, so that decorator and editor agree.
    decoration.enabled = isEnabled;
    const auto& maxLength = p.editable.maxLength;
    // A buildCounter replaces even a counter set in the decoration, with or without a maximum
    // length. The generated text needs a positive limit and a decoration without a counter of its
    // own: "abc" with a limit of 20 gives "3/20".
    if (p.buildCounter) {
        decoration.counter = p.buildCounter;
    } else if (maxLength && *maxLength > 0 && !decoration.counter && !decoration.counterText) {
        decoration.counterText =
            QStringLiteral("%1/%2").arg(graphemeCount(controller().text())).arg(*maxLength);
    }
    // The decorator takes the caller's own style as its base, not the merged one used for the
    // editor.
    ViewPtr decorated = make<InputDecorator>({.decoration = std::move(decoration),
                                              .baseStyle = p.editable.style,
                                              .isFocused = node->hasFocus(),
                                              .isHovering = m_hovering,
                                              .isEmpty = controller().text().isEmpty(),
                                              .expands = p.editable.expands,
                                              .textAlignVertical = p.textAlignVertical,
                                              .child = std::move(field)});
    // A click anywhere on the decorator (its floating label, its padding) focuses the field;
    // one on the text itself goes to the editable text, which wins the tap. The detector is
    // there also while disabled, so enabling the field does not remount its editor.
    std::function<void()> focusOnTap;
    // Captures the shared node and not this, so the callback keeps the node alive by itself. While
    // disabled the function stays empty.
    if (isEnabled)
        focusOnTap = [node] { node->requestFocus(); };
    decorated = make<GestureDetector>({.child = std::move(decorated),
                                       .behavior = HitTestBehavior::opaque,
                                       .onTap = std::move(focusOnTap)});
    return make<MouseRegion>({.onEnter =
                                  [this](const PointerEvent&) {
                                      // The guard spares a rebuild when the flag would not change;
                                      // the exit handler does the same.
                                      if (!m_hovering)
                                          setState([&] { m_hovering = true; });
                                  },
                              .onExit =
                                  [this](const PointerEvent&) {
                                      if (m_hovering)
                                          setState([&] { m_hovering = false; });
                                  },
                              .opaque = false,
                              .child = std::move(decorated)});
}

} // namespace

std::unique_ptr<StateBase> TextField::createState() const
{
    return std::make_unique<TextFieldState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::TextField)
