/*
 * Turns a markup element into a code entry: one offstage text field holds the typed text, and a
 * row of macro cells mirrors it digit by digit. Typing changes the controller, whose listener
 * strips the text to digits, saves or clears the value in the form, rebuilds the cells and submits
 * a full code from a microtask. The builder picks the cell template and the parameters; the state
 * owns the controller, the focus node and the memory of what was last saved and submitted.
 */
#include "app_builders/pincode_field.h"

#include "render/action_intents.h"
#include "render/builder_kinds.h"
#include "render/quorl_macros_builder.h"
#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "engine/microtask_queue.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <vector>

namespace quorl {

namespace {

constexpr int kDefaultLength = 6;
constexpr int kMaxLength = 32;
constexpr double kCellGap = 16;

// Keeps the ASCII digits in their order and stops at the wanted count: "12a-345" with length 4
// gives "1234". The stop tests for equality, so length must be at least 1, which pincodeLength
// provides.
QString digitsOf(const QString& text, int length)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        if (digits.size() == length)
            break;
    }
    return digits;
}

// The cell template reads its parameters as variables, so a plain value is wrapped in a new one. A
// build makes new variables instead of updating those of the build before.
Value variableValue(Value value)
{
    return Value(HostRef(QuorlSubscribeVariable::create(std::move(value))));
}

class APincodeField final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString name = u"pincode"_qs;
        int length = kDefaultLength;
        bool enabled = true;
        std::shared_ptr<QuorlMacrosElement> cellTemplate{};
    };
    TK_VIEW_CLASS(APincodeField)
    explicit APincodeField(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class APincodeFieldState final : public tk::State<APincodeField> {
public:
    void initState() override
    {
        // Compared with the remembered flag, so a focus notification that changes nothing for this
        // field causes no rebuild.
        m_focusListening = m_focus->addListener([this] {
            if (m_focus->hasFocus() != m_focused)
                setState([this] { m_focused = m_focus->hasFocus(); });
        });
        m_textListening = m_controller.addListener([this] { textChanged(); });
    }

    void dispose() override
    {
        // Both callbacks capture this and call setState, so they are dropped before the state
        // goes.
        m_focusListening = {};
        m_textListening = {};
    }

    void didUpdateView(const tk::View&) override
    {
        // A shorter code cuts what was typed; the cells follow the new length.
        const QString kept = digitsOf(m_controller.text(), view().props().length);
        // Written only when something was cut, so an ordinary rebuild of the parent leaves the
        // caret where it is. With the length going from 6 to 4, "123456" becomes "1234" with the
        // caret at 4.
        if (kept != m_controller.text())
            m_controller.setValue({.text = kept,
                                   .selectionBase = int(kept.size()),
                                   .selectionExtent = int(kept.size())});
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const APincodeField::Props& props = view().props();
        const QString text = m_controller.text();
        std::vector<tk::ViewPtr> cells;
        // With "12" typed and a length of 4, cells 0 and 1 show digits, cell 2 is the current one
        // and cell 3 is empty. A full code has no current cell, since i stays below the text's
        // size.
        for (int i = 0; i < props.length; ++i) {
            if (i > 0)
                cells.push_back(tk::make<tk::SizedBox>({.width = kCellGap}));
            const QString digit = i < text.size() ? QString(text[i]) : QString();
            cells.push_back(tk::make<QuorlMacrosBuilder>(
                {.key = tk::valueKey(Value(std::int64_t(i))),
                 .macroTemplate = props.cellTemplate,
                 .params = {{u"focused"_qs, variableValue(Value(m_focused))},
                            {u"isCurrent"_qs, variableValue(Value(i == text.size()))},
                            {u"value"_qs, variableValue(Value(digit))}}}));
        }
        tk::ViewPtr field = tk::make<tk::Offstage>(
            {.child = tk::make<tk::EditableText>(
                 {.controller = &m_controller,
                  .focusNode = m_focus,
                  .readOnly = !props.enabled,
                  .autofocus = true,
                  // Hidden: no caret to blink.
                  .showCursor = false,
                  .keyboardType = tk::TextInputType::numberWithOptions(false, false)})});
        tk::ViewPtr row = tk::make<tk::Row>({.mainAxisAlignment = tk::MainAxisAlignment::center,
                                             .mainAxisSize = tk::MainAxisSize::min,
                                             .children = std::move(cells)});
        // The tap handler holds copies because it outlives this call; enabled is the value of this
        // build, and a later build brings a new handler.
        const tk::FocusNodePtr focus = m_focus;
        const bool enabled = props.enabled;
        return tk::make<tk::GestureDetector>(
            {.child = tk::make<tk::Center>(
                 {.child = tk::make<tk::Stack>({.alignment = tk::Alignment::center(),
                                                .children = {std::move(field), std::move(row)}})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [focus, enabled] {
                 if (enabled)
                     focus->requestFocus();
             }});
    }

private:
    // Runs on a controller notification, whether or not the digits changed; the remembered texts
    // keep it from saving or submitting the same code again.
    void textChanged()
    {
        const APincodeField::Props& props = view().props();
        const QString text = m_controller.text();
        const QString digits = digitsOf(text, props.length);
        if (digits != text) {
            // Letters pasted or typed never reach the code, nor digits past its length: the
            // field keeps the digits alone, the caret after them. (The field's own length limit
            // would cut a paste before its letters are dropped.)
            m_controller.setValue({.text = digits,
                                   .selectionBase = int(digits.size()),
                                   .selectionExtent = int(digits.size())});
            // The write above notifies this listener again, and that inner call saves and submits.
            // Going on here would work with the stale text, such as "12a" after it became "12".
            return;
        }
        // The remembered text starts empty, so an untouched empty field sends no clear action to
        // the form.
        if (text != m_reported) {
            m_reported = text;
            if (text.isEmpty())
                QuorlFormClearActionIntent::invoke(context(), props.name);
            else
                QuorlFormSaveActionIntent::invoke(context(), props.name, text);
        }
        // An incomplete code arms the submit again: 123456, then 12345, then 123456 submits twice.
        if (text.size() < props.length)
            m_submitted.clear();
        setState();
        // Remembered before the microtask runs, so a further notification with the same code
        // queues no second submit. A different full code still submits.
        if (text.size() == props.length && text != m_submitted) {
            m_submitted = text;
            const tk::StateAnchor anchor = this->anchor();
            // Deferred so that the submit follows the end of this notification. The view may be
            // gone by then, hence the check of the anchor before context() is used.
            scheduleMicrotask([this, anchor] {
                if (anchor.mounted())
                    QuorlFormSubmitActionIntent::invoke(context());
            });
        }
    }

    tk::FocusNodePtr m_focus = std::make_shared<tk::FocusNode>(
        tk::FocusNode::Options{.debugLabel = u"PincodeTextField"_qs});
    // Declared before the subscriptions, like the focus node, and therefore destroyed after them.
    tk::TextEditingController m_controller;
    Subscription m_focusListening;
    Subscription m_textListening;
    bool m_focused = false;
    QString m_reported;
    QString m_submitted;
};

std::unique_ptr<tk::StateBase> APincodeField::createState() const
{
    return std::make_unique<APincodeFieldState>();
}

class APincodeFieldBuilder final : public QuorlMultiWidgetBuilder {
public:
    APincodeFieldBuilder()
        : QuorlMultiWidgetBuilder(u"APincodeField"_qs)
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        std::shared_ptr<QuorlMacrosElement> cell;
        // The assignment sits in the condition, so cell is null after the loop when no child is a
        // macro element.
        for (const QuorlElementRef& child : children)
            if ((cell = std::dynamic_pointer_cast<QuorlMacrosElement>(child)))
                break;
        // Without a template there is no hidden field either, so nothing reaches the form.
        if (!cell)
            return tk::make<tk::SizedBox>({});
        // Read and accepted; the template decides what a cell shows.
        (void)params->getValue<bool>(Value(u"isHidden"_qs), true);
        return tk::make<APincodeField>(
            {.key = params->getWidgetKey(),
             .name = params->getValue<QString>(Value(u"name"_qs), u"pincode"_qs),
             .length =
                 pincodeLength(params->getValue<std::int64_t>(Value(u"length"_qs), kDefaultLength)),
             .enabled = params->getValue<bool>(Value(u"enabled"_qs), true),
             .cellTemplate = cell});
    }
};

} // namespace

int pincodeLength(long long requested)
{
    if (requested < 1)
        return kDefaultLength;
    // Bounded while still a long long: narrowed first, 4294967300 would turn into 4 instead of 32.
    return int(std::min<long long>(requested, kMaxLength));
}

std::shared_ptr<QuorlMultiWidgetBuilder> makePincodeFieldBuilder()
{
    return std::make_shared<APincodeFieldBuilder>();
}

} // namespace quorl
