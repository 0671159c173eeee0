/*
 * Publishes what the chat composer and the chat status show, both through one view and state class
 * told apart by ChatElement. On a dependency pass the state finds the nearest panel's controller,
 * listens to it and writes the outputs silently; later notifications from the controller publish
 * again with notification. The composer also listens to its draft variable and hands edits back to
 * the controller, so that text travels both ways. Outside a panel the controller is null, and the
 * outputs are still written, with neutral values.
 */
#include "editor_builders/chat_data.h"

#include "editor_builders/editor_rows.h"
#include "editor_builders/services/chat_panel.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/build_context.h"

namespace quorl {

namespace {

enum class ChatElement { composer, status };

class ChatDataView final : public tk::StatefulView {
public:
    struct Props {
        EditorDataConfig config{};
        ChatElement element = ChatElement::composer;
        // The composer's draft input (plain variable or member); empty for the status.
        EditorTextInput draft{};
    };
    TK_VIEW_CLASS(ChatDataView)
    explicit ChatDataView(Props props)
        : tk::StatefulView(props.config.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

QString billingIssueName(AgentBillingIssue issue)
{
    switch (issue) {
    case AgentBillingIssue::signedOut:
        return u"signedOut"_qs;
    case AgentBillingIssue::outOfCredits:
        return u"outOfCredits"_qs;
    case AgentBillingIssue::unavailable:
        return u"unavailable"_qs;
    }
    return {};
}

QString modelStatusName(AgentModelStatus status)
{
    switch (status) {
    case AgentModelStatus::notLoaded:
        return u"notLoaded"_qs;
    case AgentModelStatus::loading:
        return u"loading"_qs;
    case AgentModelStatus::ready:
        return u"ready"_qs;
    case AgentModelStatus::error:
        return u"error"_qs;
    }
    return {};
}

// Puts the prefix before each text, so the command "help" with the prefix "/" becomes "/help"; an
// empty list stays an empty list.
Value textList(const QStringList& texts, QStringView prefix)
{
    ValueList items;
    for (const QString& text : texts)
        items.push_back(Value(prefix.toString() + text));
    return editorList(std::move(items));
}

// The shared behaviour of both chat elements: the controller of the nearest chat panel.
class ChatDataState final : public EditorDataState<ChatDataView> {
    void watchServices(EditorWatches& watches) override
    {
        // The status element has no draft; its updates come through scopedWatches alone.
        if (view().props().element != ChatElement::composer)
            return;
        // The screen's edits of the draft go to the controller; they do not republish.
        watches.keep(listenToVariable(view().props().draft.variable(), [this] { draftEdited(); }));
    }
    // A draft bound to another variable makes didUpdateView subscribe afresh and publish, which
    // writes the controller's draft into the new variable.
    bool servicesDiffer(const ChatDataView& old) const override
    {
        return !old.props().draft.sameSource(view().props().draft);
    }
    bool lookUpScoped(tk::BuildContext& context) override
    {
        const auto* texts = context.dependOn<EditorLocalizationsScope>();
        m_russian = texts && texts->texts().isRussian();
        ChatPanelController* found = ChatPanelScope::of(context);
        // Without m_lookedUp a first pass outside a panel would compare null with null and report
        // no change, and the neutral values would not be written then.
        if (m_lookedUp && found == m_controller)
            return false;
        m_lookedUp = true;
        m_controller = found;
        // Ends the listener on the previous controller, whose notifications would otherwise still
        // make this element publish.
        scopedWatches().clear();
        if (m_controller)
            scopedWatches().add(*m_controller);
        return true;
    }
    // A pass that finds the same controller publishes nothing, since that controller's own changes
    // arrive through scopedWatches.
    std::optional<EditorPublishMode> dependencyPublication(bool scopedChanged) const override
    {
        if (scopedChanged)
            return EditorPublishMode::silent;
        return std::nullopt;
    }
    QuorlAsyncState slotState() const override
    {
        return m_controller ? QuorlAsyncState::ready : QuorlAsyncState::loading;
    }

    void publish(EditorDataWriter& out) override
    {
        if (view().props().element == ChatElement::composer)
            publishComposer(out);
        else
            publishStatus(out);
    }

    // Passes the screen's edit to the controller. The comparison stops an echo: if publish writes
    // the controller's draft into the variable and this listener runs, the texts are equal and
    // setDraft is not called. Values that are not strings are ignored.
    void draftEdited()
    {
        if (!m_controller || !view().props().draft.variable())
            return;
        const Value edited = view().props().draft.variable()->value();
        if (edited.isString() && edited.toString() != m_controller->draft())
            m_controller->setDraft(edited.toString());
    }

    void publishComposer(EditorDataWriter& out) const
    {
        const ChatPanelController* c = m_controller;
        out.write(u"draft", Value(c ? c->draft() : QString()));
        ValueList queued;
        if (c) {
            // "files" carries the number of attachments, not their names, and the remove action
            // names the message: id "m1" gives "chat:queued:remove:m1".
            for (const QueuedChatMessage& message : c->queued())
                queued.push_back(
                    editorRow({{u"id", Value(message.id)},
                               {u"text", Value(message.text)},
                               {u"files", Value(std::int64_t(message.attachments.size()))},
                               {u"removeAction", Value(u"chat:queued:remove:"_qs + message.id)}}));
        }
        // The count is taken before the list is written, because the move on the next line leaves
        // queued without a size to rely on.
        out.write(u"queuedCount", Value(std::int64_t(queued.size())));
        out.write(u"queued", editorList(std::move(queued)));
        out.write(u"sendState", Value(c ? c->sendState() : u"send"_qs));
        const std::optional<AgentBillingIssue> issue = c ? c->billingIssue() : std::nullopt;
        out.write(u"blockedReason", Value(issue ? billingIssueName(*issue) : QString()));
        out.write(u"modelPicker", modelPicker(c));
        out.write(u"permissionPicker", permissionPicker(c));
        out.write(u"commands", textList(c ? c->slashCommands() : QStringList(), u"/"));
        out.write(u"files", textList(c ? c->mentionFiles() : QStringList(), u"@"));
        // An unset value is replaced by an empty list, just as a missing controller is.
        out.write(u"contextChips",
                  c && c->contextChips() ? Value(c->contextChips()) : editorList({}));
        out.write(u"attachments", c && c->attachments() ? Value(c->attachments()) : editorList({}));
        out.write(u"canAttach", Value(c && c->canAttach()));
        // The terminal is offered only while the panel shows the conversation; "showing" is
        // reported independently of that.
        out.write(u"terminal",
                  editorRow({{u"available", Value(c && c->hasTerminal() && c->showsConversation())},
                             {u"showing", Value(c && c->showsTerminal())},
                             {u"action", Value(u"chat:terminal:toggle"_qs)}}));
        out.write(u"spendsCredits", Value(c && c->spendsCredits()));
    }

    QString modelSublabel(const QString& id) const
    {
        if (id == u"deepseek-v4-flash")
            return m_russian ? u"Быстрый ответ"_qs : u"Quick answer"_qs;
        if (id == u"deepseek-v4-pro")
            return m_russian ? u"Дольше, но точнее на сложных правках"_qs
                             : u"Slower, but better on hard edits"_qs;
        return {};
    }

    // The options are filled even when the picker is not visible: one model gives "visible" false
    // and one option. When the selected id is not among the models, no option is marked current.
    Value modelPicker(const ChatPanelController* c) const
    {
        const QStringList models = c ? c->models() : QStringList();
        const QString selected = c ? c->selectedModel() : QString();
        ValueList options;
        for (const QString& id : models)
            options.push_back(editorRow({{u"id", Value(id)},
                                         {u"label", Value(agentModelLabel(id))},
                                         {u"sublabel", Value(modelSublabel(id))},
                                         {u"action", Value(u"chat:model:"_qs + id)},
                                         {u"current", Value(id == selected)}}));
        return editorRow({{u"visible", Value(models.size() > 1)},
                          {u"active", Value(selected)},
                          {u"activeLabel", Value(agentModelLabel(selected))},
                          {u"responding", Value(c ? c->respondingModel() : QString())},
                          {u"options", editorList(std::move(options))}});
    }

    static Value permissionPicker(const ChatPanelController* c)
    {
        const QStringList modes = c ? c->permissionModes() : QStringList();
        // Without a chosen mode this is empty text, so no mode with a non-empty id is marked
        // current.
        const QString current = c ? c->permissionMode().value_or(QString()) : QString();
        ValueList options;
        for (const QString& id : modes)
            options.push_back(editorRow({{u"id", Value(id)},
                                         {u"action", Value(u"chat:permission:"_qs + id)},
                                         {u"current", Value(id == current)}}));
        return editorRow({{u"visible", Value(modes.size() > 1)},
                          {u"active", Value(current)},
                          {u"options", editorList(std::move(options))}});
    }

    void publishStatus(EditorDataWriter& out) const
    {
        const ChatPanelController* c = m_controller;
        const std::optional<QString> phase = c ? c->phase() : std::nullopt;
        out.write(u"phase", Value(phase.value_or(QString())));
        // Busy follows the presence of a phase, not its text, so a phase with empty text still
        // counts as busy.
        out.write(u"busy", Value(phase.has_value()));
        out.write(u"modelStatus",
                  Value(modelStatusName(c ? c->modelStatus() : AgentModelStatus::notLoaded)));
        const auto* requests = c ? &c->permissionRequests() : nullptr;
        out.write(u"permissionCount", Value(std::int64_t(requests ? requests->size() : 0)));
        out.write(u"limits", limitsRow(c));
        // Only the front request is described, while "permissionCount" covers them all: with three
        // waiting, the count is 3 and the row shows the first.
        const AgentPermissionRequest* first =
            requests && !requests->empty() ? &requests->front() : nullptr;
        const QString id = first ? first->id : QString();
        // Builds the action for one answer: id "r1" and verb "deny" give
        // "chat:permission:r1:deny". The mode picker's actions share the prefix but end after the
        // mode id. Without a request the action is empty.
        const auto answer = [&](const char16_t* verb) {
            return Value(first ? u"chat:permission:"_qs + id + u':' + QString::fromUtf16(verb)
                               : QString());
        };
        out.write(u"permission", editorRow({{u"id", Value(id)},
                                            {u"tool", Value(first ? first->toolName : QString())},
                                            {u"summary", Value(first ? requestSummary(*first) : QString())},
                                            {u"allowAction", answer(u"allow")},
                                            {u"denyAction", answer(u"deny")},
                                            {u"alwaysAction", answer(u"always")}}));
    }

    // What the card says of a request: its input when that is a text (no back-end makes one).
    static QString requestSummary(const AgentPermissionRequest& request)
    {
        return request.input.isString() ? request.input.toString() : QString();
    }

    // Derives the context fill and its state from the controller's limits, which are read only
    // while the conversation is shown. With 850 tokens of 1000 the fraction is 0.85 and the state
    // "warning"; with 950 it is 0.95, already "exhausted".
    static Value limitsRow(const ChatPanelController* c)
    {
        const std::optional<AgentLimitsSnapshot> snapshot =
            c && c->showsConversation() ? c->limits() : std::nullopt;
        const std::int64_t tokens = snapshot ? snapshot->contextTokens : 0;
        const std::int64_t window = snapshot ? snapshot->contextMax.value_or(0) : 0;
        // Guards the division: an unknown window counts as 0 and gives the fraction 0, so used
        // tokens are then reported as "ok".
        const double fraction = window >= 1 ? double(tokens) / double(window) : 0.0;
        const double cost = snapshot ? snapshot->costUsd : 0.0;
        // Cost alone counts as usage, so a cost of 0.02 with no tokens gives "ok" rather than
        // "none".
        const bool usage = tokens > 0 || cost > 0;
        QString state = u"none"_qs;
        if (snapshot && usage)
            state =
                fraction >= 0.95 ? u"exhausted"_qs : (fraction >= 0.8 ? u"warning"_qs : u"ok"_qs);
        return editorRow({{u"costUsd", Value(cost)},
                          {u"contextTokens", Value(tokens)},
                          {u"contextMax", Value(window)},
                          {u"contextFraction", Value(fraction)},
                          {u"state", Value(state)}});
    }

    // Borrowed from the scope, not owned; lookUpScoped replaces it together with its subscription.
    ChatPanelController* m_controller = nullptr;
    // Separates a lookup that found no panel from none made yet.
    bool m_lookedUp = false;
    bool m_russian = false;
};

std::unique_ptr<tk::StateBase> ChatDataView::createState() const
{
    return std::make_unique<ChatDataState>();
}

} // namespace

ChatComposerDataBuilder::ChatComposerDataBuilder()
    : EditorDataBuilder(u"ChatComposerData"_qs)
{}

// Names the composer's outputs for binding; each of them is written in publishComposer, and a new
// one needs an entry in both.
const std::vector<QString>& ChatComposerDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {
        u"draft"_qs,         u"queuedCount"_qs,   u"queued"_qs,           u"sendState"_qs,
        u"blockedReason"_qs, u"modelPicker"_qs,   u"permissionPicker"_qs, u"commands"_qs,
        u"files"_qs,         u"contextChips"_qs,  u"attachments"_qs,      u"canAttach"_qs,
        u"terminal"_qs,      u"spendsCredits"_qs,
    };
    return keys;
}

// "draft" is read here as an input and is among outputKeys as well, which gives the element both
// directions on one parameter.
tk::ViewPtr ChatComposerDataBuilder::build(const QuorlParamsRef& params,
                                           const std::vector<QuorlElementRef>& children) const
{
    return tk::make<ChatDataView>({.config = configOf(*params, children, outputKeys()),
                                   .element = ChatElement::composer,
                                   .draft = EditorTextInput::read(*params, u"draft"_qs)});
}

ChatStatusDataBuilder::ChatStatusDataBuilder()
    : EditorDataBuilder(u"ChatStatusData"_qs)
{}

const std::vector<QString>& ChatStatusDataBuilder::outputKeys()
{
    static const std::vector<QString> keys = {u"phase"_qs,       u"busy"_qs,
                                              u"modelStatus"_qs, u"permissionCount"_qs,
                                              u"limits"_qs,      u"permission"_qs};
    return keys;
}

// Leaves the draft at its default, as the status has no text input; watchServices returns before
// it would use it.
tk::ViewPtr ChatStatusDataBuilder::build(const QuorlParamsRef& params,
                                         const std::vector<QuorlElementRef>& children) const
{
    return tk::make<ChatDataView>(
        {.config = configOf(*params, children, outputKeys()), .element = ChatElement::status});
}

} // namespace quorl
