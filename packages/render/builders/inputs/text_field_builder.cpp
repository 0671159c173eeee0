/*
 * Builds the "TextField" element in one of three modes. When "value" has a notifier, a
 * QuorlBoundTextField supplies the controller; with an initial text or a control parameter, a
 * QuorlOwnControllerTextField does; otherwise a plain toolkit field manages itself. Each mode ends
 * in TextFieldBuild::field, either directly or through controlledField, which adds the focus node,
 * key bindings, submitting and output variables. The key goes on the outermost view.
 */
#include "render/builders/inputs/text_field_builder.h"

#include "render/builders/builder_reads.h"
#include "render/builders/callback_arguments.h"
#include "render/builders/element_outputs.h"
#include "render/builders/inputs/text_field_params.h"
#include "render/builders/inputs/text_field_state.h"
#include "render/quorl_params.h"
#include "render/value_notifier.h"
#include "render/values/shortcut_parsers.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/text_editing_controller.h"

namespace quorl {

using namespace builderReads;

// Treats each entry of "keys" except "enabled" as a shortcut with its callback. Entries that
// cannot be used are passed over, and if none is left the result is the same as without "keys".
std::optional<QuorlKeyBindings> quorlKeyBindingsOf(const QuorlParams& params)
{
    const QuorlParamsRef keys = object(params, u"keys"_qs);
    if (!keys)
        return std::nullopt;
    QuorlKeyBindings bindings;
    for (const QString& name : keys->keys()) {
        if (name == u"enabled")
            continue;
        // A copy, because the lookup of the callback needs the name as written, quotes included.
        // For 'ctrl+enter', 12 characters with its quotes, mid(1, 10) leaves ctrl+enter for the
        // parser.
        QString shortcut = name;
        // A shortcut written in quotes, such as 'ctrl+enter'.
        if (shortcut.size() >= 2 && (shortcut.startsWith(u'"') || shortcut.startsWith(u'\'')))
            shortcut = shortcut.mid(1, shortcut.size() - 2);
        const std::optional<tk::SingleActivator> activator =
            QuorlValueParser::parseShortcut(shortcut);
        auto callback = keys->rawValue(Value(name)).hostAs<QuorlCallbackVariable>();
        // An unreadable shortcut or a value that is not a callback drops this entry only; the
        // others still apply.
        if (!activator || !callback)
            continue;
        bindings.bindings.emplace_back(*activator, [callback] { (void)callback->call(); });
    }
    if (bindings.bindings.empty())
        return std::nullopt;
    // Bindings that are switched off are still returned. ControlParams::controlled tests only that
    // they exist, so switching them on or off does not move the field to another mode, which would
    // replace its view.
    bindings.enabled = keys->getValue<bool>(Value(u"enabled"_qs), true);
    return bindings;
}

namespace {

// Everything one build of the element decides, shared by the views of every mode.
struct TextFieldBuild {
    QuorlParamsRef params;
    std::vector<QuorlElementRef> children;
    std::shared_ptr<QuorlCallbackVariable> onChanged;
    std::shared_ptr<QuorlCallbackVariable> onSubmitted;

    // The toolkit field over the controller (none: its own) and the focus node (none: its own).
    tk::ViewPtr field(tk::TextEditingController* controller, const QuorlTextChanged& sync,
                      const tk::FocusNodePtr& focusNode, tk::KeyPtr key) const
    {
        // Read anew on each call, because the properties are changed below and then moved into the
        // view.
        QuorlTextFieldParams read = quorlReadTextFieldParams(*params, children);
        tk::EditableText::Props& editable = read.field.editable;
        read.field.key = std::move(key);
        editable.controller = controller;
        editable.focusNode = focusNode;
        // The variable receives the text before the document's callback is called.
        editable.onChanged = [sync, onChanged = onChanged](const QString& text) {
            if (sync)
                sync(text);
            quorlCallWithArguments(onChanged, {{u"value"_qs, Value(text)}});
        };
        if (onSubmitted)
            editable.onSubmitted = [onSubmitted = onSubmitted](const QString& text) {
                quorlCallWithArguments(onSubmitted, {{u"value"_qs, Value(text)}});
            };
        // The field's properties are given away to the toolkit field here, so quorlWrapTextField
        // must rely only on the other parts of read.
        return quorlWrapTextField(read, tk::make<tk::TextField>(std::move(read.field)));
    }
};

// The parameters that a plain toolkit field cannot serve and that call for a QuorlControlledField.
struct ControlParams {
    QString id;
    bool submitOnEnter = false;
    std::optional<QuorlKeyBindings> keyBindings;
    std::shared_ptr<QuorlSubscribeVariable> token;
    std::shared_ptr<QuorlSubscribeVariable> tokenStart;
    std::shared_ptr<QuorlSubscribeVariable> focused;

    // One of them is enough: submitOnEnter alone makes the field controlled. An empty id counts as
    // none.
    bool controlled() const
    {
        return submitOnEnter || keyBindings || !id.isEmpty() || token || tokenStart || focused;
    }
};

ControlParams controlParamsOf(const QuorlParams& p)
{
    return {
        .id = p.getValue<QString>(Value(u"id"_qs), QString()),
        .submitOnEnter = p.getValue<bool>(Value(u"submitOnEnter"_qs), false),
        .keyBindings = quorlKeyBindingsOf(p),
        .token = quorlOutputVariable(p, u"token"_qs),
        .tokenStart = quorlOutputVariable(p, u"tokenStart"_qs),
        .focused = quorlOutputVariable(p, u"focused"_qs),
    };
}

// Puts the field inside a QuorlControlledField that works on the same controller. Both closures
// keep the controller's address, so the caller's controller must outlive the returned view.
tk::ViewPtr controlledField(const std::shared_ptr<const TextFieldBuild>& shared,
                            const ControlParams& control, tk::TextEditingController& controller,
                            QuorlTextChanged sync)
{
    std::function<void()> onSubmit;
    if (control.submitOnEnter) {
        // The text is read from the controller when the submit happens. Capturing the text itself
        // would send what the field held at build time.
        onSubmit = [controller = &controller, onSubmitted = shared->onSubmitted] {
            quorlCallWithArguments(onSubmitted, {{u"value"_qs, Value(controller->text())}});
        };
    }
    return tk::make<QuorlControlledField>({
        .id = control.id,
        .scopeId = shared->params->scopeId(),
        .controller = &controller,
        .syncToVariable = sync,
        .keyBindings = control.keyBindings,
        .onSubmit = std::move(onSubmit),
        .fieldBuilder =
            [shared, controller = &controller, sync](const tk::FocusNodePtr& node) {
                // The focus node comes from the controlled field, so that it and the toolkit field
                // share one focus.
                return shared->field(controller, sync, node, nullptr);
            },
        .token = control.token,
        .tokenStart = control.tokenStart,
        .focused = control.focused,
    });
}

} // namespace

tk::ViewPtr QuorlTextFieldBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    // Shared because the builders below run again after this method has returned.
    auto shared = std::make_shared<TextFieldBuild>(TextFieldBuild{
        .params = params,
        .children = children,
        .onChanged = p.getCallbackVariable(Value(u"onChanged"_qs)),
        .onSubmitted = p.getCallbackVariable(Value(u"onSubmitted"_qs)),
    });
    const std::shared_ptr<QuorlValueNotifier> notifier = p.getValueNotifier(Value(u"value"_qs));
    const ControlParams control = controlParamsOf(p);

    if (notifier) {
        return tk::make<QuorlBoundTextField>(
            {.key = p.getWidgetKey(),
             .notifier = notifier,
             .builder = [shared, control](tk::TextEditingController& controller,
                                          const QuorlTextChanged& changed) -> tk::ViewPtr {
                 // Without control parameters the bound field needs no focus node from outside and
                 // skips the extra view.
                 if (!control.controlled())
                     return shared->field(&controller, changed, nullptr, nullptr);
                 return controlledField(shared, control, controller, changed);
             }});
    }

    // Without a notifier, "value" is just a starting text and comes before "initialValue". With
    // only "initialValue" set to "draft", the controller starts with "draft".
    std::optional<QString> initialText = p.get<QString>(Value(u"value"_qs));
    if (!initialText)
        initialText = p.get<QString>(Value(u"initialValue"_qs));
    // With nothing to fill in or control, the toolkit field uses its own controller and focus
    // node.
    if (!control.controlled() && (!initialText || initialText->isEmpty()))
        return shared->field(nullptr, {}, nullptr, p.getWidgetKey());
    return tk::make<QuorlOwnControllerTextField>(
        {.key = p.getWidgetKey(),
         .initialText = initialText.value_or(QString()),
         .builder = [shared, control](tk::TextEditingController& controller) -> tk::ViewPtr {
             // There is no variable to write to, so sync is empty. A field that has only an
             // initial text also comes this way, with every control part unset.
             return controlledField(shared, control, controller, {});
         }});
}

} // namespace quorl
