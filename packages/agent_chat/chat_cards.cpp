/*
 * Builds the interactive cards shown under a chat message: clarification questions, a plan to
 * approve, and a project action to consent to. messageCards turns the optional parts of a message
 * into cards and hands each one its callbacks. The question and plan cards keep local state so
 * they can close at the user's press, while an answer or decision passed in from outside closes
 * them as well. The consent card has no state and depends wholly on the decision it is given.
 * Callbacks run after the local state is updated, and an empty callback is skipped.
 */
#include "agent_chat/chat_cards.h"

#include "agent_chat/chat_blocks.h"
#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/text_field.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/selectable_text.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QRegularExpression>

#include <map>

namespace quorl {

namespace {

// Marker entry in an option list. It is never drawn as a row of its own; its presence makes a
// single-select card show the free text field.
const QString kTypeSomething = QStringLiteral("Type something.");
// Stands in wherever a question was left without an answer, so answer lists keep one entry per
// question.
const QString kNoAnswer = QStringLiteral("—");

tk::ViewPtr cardText(const QString& text, tk::Color color, double size = 12.0, int weight = 400)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color, .fontSize = size, .fontWeight = weight}});
}

tk::ViewPtr cardBox(const QuorlColors& colors, std::vector<tk::ViewPtr> rows, double maxWidth = 520)
{
    return tk::make<tk::Align>({
        .alignment = tk::Alignment::centerLeft(),
        .child = tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(12)),
            .decoration = tk::BoxDecoration::make(
                {.color = colors.backgroundElevated,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
            .constraints = tk::BoxConstraints{.maxWidth = maxWidth},
            .margin = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 8, 12, 4}),
            .child = tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                           .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                           .children = std::move(rows)}),
        }),
    });
}

// The icon is drawn two units larger than the text, so size 12 gives a 14 unit icon. Flexible
// leaves the text only the width that remains beside it.
tk::ViewPtr iconLine(const tk::IconData& icon, const QString& text, tk::Color color, double size)
{
    return tk::make<tk::Row>(
        {.children = {tk::make<tk::Icon>({.icon = icon, .size = size + 2, .color = color}),
                      tk::make<tk::SizedBox>({.width = 6.0}),
                      tk::make<tk::Flexible>({.child = cardText(text, color, size)})}});
}

// A full-width option row; highlighted by its border.
tk::ViewPtr optionRow(const QuorlColors& colors, const QString& keyText, const QString& label,
                      bool highlighted, std::optional<bool> ticked, std::function<void()> onTap)
{
    // ticked has three states: no value draws no checkbox at all (single choice), while true and
    // false draw a full or an empty box. The test below is therefore for presence, not for the
    // value inside.
    std::vector<tk::ViewPtr> row;
    if (ticked) {
        row.push_back(tk::make<tk::Icon>(
            {.icon =
                 tk::IconData::material(*ticked ? u"check_box"_qs : u"check_box_outline_blank"_qs),
             .size = 16.0,
             .color = *ticked ? colors.accent : colors.textFaint}));
        row.push_back(tk::make<tk::SizedBox>({.width = 8.0}));
    }
    row.push_back(tk::make<tk::Flexible>({.child = cardText(label, colors.textPrimary)}));
    return tk::make<tk::Padding>(
        {.key = tk::valueKey(Value(keyText)),
         .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 3, 0, 3}),
         .child = tk::make<tk::Material>({
             .color = colors.backgroundSurface,
             .borderRadius = tk::BorderRadius::circular(6),
             .child = tk::make<tk::InkWell>({
                 .child = tk::make<tk::Container>({
                     .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{10, 7, 10, 7}),
                     .decoration = tk::BoxDecoration::make(
                         {.border = tk::Border::all(
                              tk::BorderSide{.color = highlighted ? colors.accent : colors.border}),
                          .borderRadius = tk::BorderRadius::circular(6)}),
                     .child = tk::make<tk::Row>({.children = std::move(row)}),
                 }),
                 .onTap = std::move(onTap),
                 .borderRadius = tk::BorderRadius::circular(6),
             }),
         })});
}

// ---- One question

class ClarificationCardState final : public tk::State<ClarificationCard> {
public:
    // Only the title and the options decide whether this is a new question. A parent that rebuilds
    // with the same two, as the group does for its cards, leaves the ticks, the typed text and the
    // local answer alone, and a change in the answer alone resets nothing.
    void didUpdateView(const tk::View& old) override
    {
        const auto& before = static_cast<const ClarificationCard&>(old).props();
        const auto& now = view().props();
        // A new question opens the card again; the highlighted option stays.
        if (before.title != now.title || before.options != now.options) {
            m_localAnswer.reset();
            m_ticked.clear();
            m_field.setText(QString());
        }
    }

    // Picks one of three layouts: a closed line once answered, checkboxes with a Done button for
    // multi-select, or tappable rows with an optional text field for a single choice. The first
    // two return early, so the text field belongs to single choice only.
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        const QuorlColors& colors = chatColors(context);
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<tk::ViewPtr> rows;
        if (!props.title.isEmpty()) {
            rows.push_back(cardText(props.title, colors.textPrimary, 12.5, 600));
            rows.push_back(tk::make<tk::SizedBox>({.height = 8.0}));
        }
        // The closed card shows a fixed line and not the answer itself, so for display it only
        // matters that an answer exists.
        if (answered()) {
            rows.push_back(tk::make<tk::Padding>(
                {.key = tk::valueKey(Value(u"clarify-answered"_qs)),
                 .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{}),
                 .child = iconLine(chat_glyphs::circleCheck(), texts.pick(u"Answered", u"Отвечено"),
                                   colors.textSecondary, 12.0)}));
            return cardBox(colors, std::move(rows));
        }
        const QStringList options = filteredClarificationOptions(props.options);
        if (props.multiSelect) {
            // Each callback captures option by value. The loop variable refers into a list local
            // to this call, which is gone by the time the row is tapped.
            for (const QString& option : options)
                rows.push_back(optionRow(colors, u"clarify-option-"_qs + option, option,
                                         m_ticked.contains(option), m_ticked.contains(option),
                                         [this, option] { toggle(option); }));
            rows.push_back(tk::make<tk::Align>(
                {.alignment = tk::Alignment::centerRight(),
                 .child = tk::make<tk::FilledButton>(
                     {.key = tk::valueKey(Value(u"clarify-done"_qs)),
                      .onPressed = [this] { submitMulti(); },
                      .child = tk::make<tk::Text>({.data = texts.pick(u"Done", u"Готово")})})}));
            return cardBox(colors, std::move(rows));
        }
        // The highlight comes from m_selected, which is filled only when lockOnPick is false. With
        // locking on, the first pick closes the card and no row gets to be highlighted.
        for (const QString& option : options)
            rows.push_back(optionRow(colors, u"clarify-option-"_qs + option, option,
                                     m_selected == option, std::nullopt,
                                     [this, option] { pick(option); }));
        // Looks at the unfiltered list, because filtering has already removed the marker from
        // options. The match is exact: "Type something." brings up the field, while "Type
        // something" without the full stop is hidden from the rows but adds no field.
        if (props.options.contains(kTypeSomething))
            rows.push_back(textRow());
        return cardBox(colors, std::move(rows));
    }

private:
    // Closed either by the owner, through the answer property, or by the user's own action before
    // the owner has reported anything back. The methods that change the card check this first, so
    // a late tap on a closed card does nothing.
    bool answered() const { return view().props().answer.has_value() || m_localAnswer.has_value(); }

    // The controller is a member, so typed text survives rebuilds of the row. Enter in the field
    // and the send button both end in submitText.
    tk::ViewPtr textRow()
    {
        const QuorlColors& colors = chatColors(context());
        const EditorLocalizations& texts = EditorLocalizations::of(context());
        const QString hint =
            texts.pick(u"Your own answer or clarification…", u"Свой ответ или уточнение…");
        const QString send = texts.pick(u"Send", u"Отправить");
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 4, 0, 0}),
             .child =
                 tk::make<tk::Row>(
                     {.children = {
                          tk::make<tk::Expanded>(
                              {.child = tk::make<tk::TextField>({
                                   .key = tk::valueKey(Value(u"clarify-text"_qs)),
                                   .editable = {.controller = &m_field,
                                                .style = tk::TextStyle{.color = colors.textPrimary,
                                                                       .fontSize = 12.0},
                                                .cursorColor = colors.primary,
                                                .onSubmitted =
                                                    [this](const QString&) { submitText(); }},
                                   .decoration =
                                       tk::InputDecoration{.hintText = hint,
                                                           .hintStyle =
                                                               tk::TextStyle{.color =
                                                                                 colors.textFaint,
                                                                             .fontSize = 12.0},
                                                           .isDense = true},
                               })}),
                          tk::make<tk::IconButton>({
                              .key = tk::valueKey(Value(u"clarify-send"_qs)),
                              .onPressed = [this] { submitText(); },
                              .icon = tk::make<tk::Icon>(
                                  {.icon = tk::IconData::material(u"send"_qs), .size = 16.0}),
                              .color = colors.primary,
                              .tooltip = send,
                          })}})});
    }

    // With lockOnPick the pick becomes the local answer and closes the card. Without it the pick
    // only moves the highlight, so the user can change their mind, and onPick runs again with the
    // newer option.
    void pick(const QString& option)
    {
        if (answered())
            return;
        setState([&] {
            if (view().props().lockOnPick)
                m_localAnswer = option;
            else
                m_selected = option;
        });
        if (view().props().onPick)
            view().props().onPick(option);
    }

    // Treats typed text like a picked option. Blank input is ignored, so "   " sends nothing.
    // Without lockOnPick the text replaces m_selected: a row highlighted before loses its
    // highlight, unless the text equals an option, in which case that row lights up.
    void submitText()
    {
        const QString text = m_field.text().trimmed();
        if (text.isEmpty() || answered())
            return;
        setState([&] {
            if (view().props().lockOnPick)
                m_localAnswer = text;
            else
                m_selected = text;
        });
        if (view().props().onText)
            view().props().onText(text);
    }

    void toggle(const QString& option)
    {
        if (answered())
            return;
        setState([&] {
            // removeOne returns false when the option was not ticked, and only then is it added.
            // No callback runs here; ticks stay inside the card until Done is pressed.
            if (!m_ticked.removeOne(option))
                m_ticked.push_back(option);
        });
    }

    // Sends the ticked options. Pressing Done with nothing ticked is allowed: onMulti receives an
    // empty list and the card still closes.
    void submitMulti()
    {
        if (answered())
            return;
        QStringList picked;
        // Walks the offered options and not m_ticked, so the result follows display order. With
        // options A, B, C and ticks made in the order C, A, the list is A, C.
        for (const QString& option : filteredClarificationOptions(view().props().options))
            if (m_ticked.contains(option))
                picked.push_back(option);
        // Set whatever lockOnPick says, so a multi-select card closes on Done inside a group too.
        // The value must be present even for an empty pick, since its presence is what closes the
        // card.
        setState([&] { m_localAnswer = picked.isEmpty() ? kNoAnswer : picked.join(u", "); });
        if (view().props().onMulti)
            view().props().onMulti(picked);
    }

    // Set by the user's action in this card, and cleared only when a new question arrives.
    std::optional<QString> m_localAnswer;
    // Current choice of a card that does not lock; it equals either an option or the text last
    // sent.
    std::optional<QString> m_selected;
    QStringList m_ticked;
    tk::TextEditingController m_field;
};

// ---- Several questions

class ClarificationGroupState final : public tk::State<ClarificationGroup> {
public:
    // No questions give an empty view, and one question gives a card that submits at once. Two or
    // more give a card each, plus a shared send button that disappears when the answer arrives.
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        if (props.questions.empty())
            return tk::SizedBox::shrink();
        if (props.questions.size() == 1)
            return single(props.questions.front());
        const bool done = props.answer.has_value();
        std::vector<tk::ViewPtr> column;
        for (std::size_t i = 0; i < props.questions.size(); ++i) {
            const AskQuestion& question = props.questions[i];
            const int index = int(i);
            std::optional<QString> answer;
            // Once the group is answered, every card must get a value, since a card without one
            // would stay open. Questions with nothing recorded get the placeholder.
            if (done) {
                const auto found = m_answers.find(index);
                answer = found != m_answers.end() ? found->second : kNoAnswer;
            }
            // Stores the value without setState: nothing this method draws depends on m_answers
            // while the group is open, and each card shows its own highlight. The index is
            // captured by value because the loop moves on; a second pick for the same question
            // overwrites the first.
            auto record = [this, index](const QString& value) { m_answers[index] = value; };
            column.push_back(tk::make<ClarificationCard>({
                .key = tk::valueKey(Value(u"clarify-question-"_qs + QString::number(i))),
                .title = question.question,
                .options = optionsOf(question),
                .onPick = record,
                .onText = record,
                .onMulti =
                    [record](const QStringList& picked) {
                        // Answers are held as one string per question, so several picks are
                        // joined: A and C become "A, C".
                        record(picked.isEmpty() ? kNoAnswer : picked.join(u", "));
                    },
                .multiSelect = question.multiSelect,
                .lockOnPick = false,
                .answer = answer,
            }));
        }
        if (!done)
            column.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 4, 12, 4}),
                 .child = tk::make<tk::Align>(
                     {.alignment = tk::Alignment::centerLeft(),
                      .child = tk::make<tk::FilledButton>(
                          {.key = tk::valueKey(Value(u"clarify-send-answers"_qs)),
                           .onPressed = [this] { submit(); },
                           .child = tk::make<tk::Text>(
                               {.data = EditorLocalizations::of(context).pick(
                                    u"Send answers", u"Отправить ответы")})})})}));
        return tk::make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                     .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                     .children = std::move(column)});
    }

private:
    // Adds the marker to single-select questions, which is what gives their cards a free text
    // field. A marker already in the list does no harm, as its entries are filtered out of the
    // rows and the card only asks whether one exists. Multi-select cards have no text field, so
    // their list is left as it is.
    static QStringList optionsOf(const AskQuestion& question)
    {
        QStringList options = question.options;
        if (!question.multiSelect)
            options.push_back(kTypeSomething);
        return options;
    }

    // A lone question needs no send button. Its card locks on the first pick or text, and the
    // value goes straight to onSubmit, wrapped in a list of one so the receiver gets the same
    // shape as from a group.
    tk::ViewPtr single(const AskQuestion& question)
    {
        // Copied out so that the callbacks own the handler and do not reach back into the view's
        // properties when they run later.
        const auto submitOne = view().props().onSubmit;
        auto one = [submitOne](const QString& value) {
            if (submitOne)
                submitOne({value});
        };
        return tk::make<ClarificationCard>({
            .key = tk::valueKey(Value(u"clarify-question-0"_qs)),
            .title = question.question,
            .options = optionsOf(question),
            .onPick = one,
            .onText = one,
            .onMulti =
                [one](const QStringList& picked) {
                    one(picked.isEmpty() ? kNoAnswer : picked.join(u", "));
                },
            .multiSelect = question.multiSelect,
            .lockOnPick = true,
            .answer = view().props().answer,
        });
    }

    // Sends one answer per question, in question order. With three questions and only the second
    // answered "B", the list is "—", "B", "—". The guard reads the answer given by the owner; the
    // group has no closed flag of its own.
    void submit()
    {
        const auto& props = view().props();
        if (props.answer)
            return;
        QStringList answers;
        for (std::size_t i = 0; i < props.questions.size(); ++i) {
            const auto found = m_answers.find(int(i));
            answers.push_back(found != m_answers.end() ? found->second : kNoAnswer);
        }
        if (props.onSubmit)
            props.onSubmit(answers);
    }

    // Keyed by question index. It holds only what a card has reported: a picked option, a sent
    // text or a confirmed multi-select. Ticks without Done and text that was never sent are not in
    // it, and count as unanswered.
    std::map<int, QString> m_answers;
};

// ---- Plan

class PlanApprovalCardState final : public tk::State<PlanApprovalCard> {
public:
    // Creates the focus node that refine uses to move the cursor into the note field, and starts
    // watching the note for edits.
    void initState() override
    {
        m_focus =
            std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"plan note"_qs});
        m_noteEdited = m_note.addListener([this] {
            // The flag test keeps ordinary typing from rebuilding the card; only the first edit
            // after a rejected refine has a hint to take away.
            if (m_showHint && mounted())
                setState([this] { m_showHint = false; });
        });
    }

    // The listener captures this, so its subscription is given up here, when the state goes out of
    // use.
    void dispose() override { m_noteEdited = {}; }

    // Only a different plan text reopens the card. A changed decision needs no reset, because
    // build reads it straight from the properties.
    void didUpdateView(const tk::View& old) override
    {
        if (static_cast<const PlanApprovalCard&>(old).props().plan == view().props().plan)
            return;
        m_local.reset();
        // Cleared before the note text, so that the note listener finds no hint to remove and does
        // not call setState in the middle of an update.
        m_showHint = false;
        m_note.setText(QString());
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& props = view().props();
        const QuorlColors& colors = chatColors(context);
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        std::vector<tk::ViewPtr> rows{
            iconLine(tk::IconData::material(u"assignment"_qs),
                     texts.pick(u"Plan for approval", u"План на согласование"), colors.textPrimary,
                     12.5),
            tk::make<tk::SizedBox>({.height = 8.0})};
        // After a decision, only the heading and a status line remain; the plan text, the note
        // field and the buttons are left out.
        if (const std::optional<QString> decision = committed()) {
            // Only the exact string "approved" counts as approval. Any other decision is shown as
            // the plan being refined.
            const bool approved = *decision == u"approved";
            rows.push_back(tk::make<tk::Padding>(
                {.key = tk::valueKey(Value(u"plan-locked"_qs)),
                 .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{}),
                 .child = iconLine(
                     approved ? chat_glyphs::circleCheck() : chat_glyphs::pencil(),
                     approved ? (props.isCreate
                                     ? texts.pick(u"Creating the project…", u"Проект создаётся…")
                                     : texts.pick(u"Starting work…", u"Приступаю к выполнению…"))
                              : texts.pick(u"Refining the plan", u"План дорабатывается"),
                     colors.textSecondary, 12.0)}));
            return cardBox(colors, std::move(rows), 560);
        }
        // A long plan scrolls inside 300 units of height, so the note field and the buttons below
        // do not get pushed far down. The translated heading is for display only; neither callback
        // sends the plan text back.
        rows.push_back(tk::make<tk::ConstrainedBox>(
            {.constraints = tk::BoxConstraints{.maxHeight = 300},
             .child = tk::make<tk::SingleChildScrollView>(
                 {.child = tk::make<TextBlockWidget>(
                      {.key = tk::valueKey(Value(u"plan-preview"_qs)),
                       .text = localizedPlan(props.plan, texts.isRussian())})})}));
        rows.push_back(
            tk::make<tk::TextField>({
                .key = tk::valueKey(Value(u"plan-note"_qs)),
                .editable = {.controller = &m_note,
                             .focusNode = m_focus,
                             .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 12.0},
                             .cursorColor = colors.primary},
                .decoration =
                    tk::InputDecoration{
                        .hintText = texts.pick(u"What should change in the plan?",
                                               u"Что изменить в плане?"),
                        .hintStyle = tk::TextStyle{.color = colors.textFaint, .fontSize = 12.0},
                        .errorText =
                            m_showHint
                                ? std::optional<QString>(texts.pick(
                                      u"Describe what to change, or the agent cannot refine "
                                      u"the plan",
                                      u"Опишите, что изменить — иначе агент не сможет "
                                      u"доработать план"))
                                : std::nullopt,
                        .errorStyle = tk::TextStyle{.color = colors.error, .fontSize = 11.0},
                        .isDense = true},
            }));
        rows.push_back(tk::make<tk::SizedBox>({.height = 10.0}));
        rows.push_back(tk::make<tk::Row>(
            {.children = {
                 tk::make<tk::Expanded>(
                     {.child = tk::make<tk::FilledButton>(
                          {.key = tk::valueKey(Value(u"plan-approve"_qs)),
                           .onPressed = [this] { approve(); },
                           .child = tk::make<tk::Text>(
                               {.data = props.isCreate
                                            ? texts.pick(u"Create project", u"Создать проект")
                                            : texts.pick(u"Start work",
                                                         u"Приступить к выполнению")})})}),
                 tk::make<tk::SizedBox>({.width = 8.0}),
                 tk::make<tk::Expanded>(
                     {.child = tk::make<tk::OutlinedButton>(
                          {.key = tk::valueKey(Value(u"plan-refine"_qs)),
                           .onPressed = [this] { refine(); },
                           .child = tk::make<tk::Text>(
                               {.data =
                                    texts.pick(u"Keep refining", u"Продолжить доработку")})})})}}));
        return cardBox(colors, std::move(rows), 560);
    }

private:
    // The owner's decision wins over the local one. m_local covers the time between the press and
    // the owner's update, so a second press in that gap is ignored.
    std::optional<QString> committed() const
    {
        return view().props().decision ? view().props().decision : m_local;
    }

    // The local decision is stored before the callback runs, so the card is closed even when no
    // handler is set.
    void approve()
    {
        if (committed())
            return;
        setState([this] { m_local = u"approved"_qs; });
        if (view().props().onApprove)
            view().props().onApprove();
    }

    // Refining needs a note, and a note made only of spaces counts as empty. In that case the card
    // stays open, shows the hint and moves focus to the field; nothing is sent. Otherwise the
    // trimmed note goes to onRefine and the card closes.
    void refine()
    {
        if (committed())
            return;
        const QString note = m_note.text().trimmed();
        if (note.isEmpty()) {
            setState([this] { m_showHint = true; });
            m_focus->requestFocus();
            return;
        }
        setState([this] { m_local = u"refined"_qs; });
        if (view().props().onRefine)
            view().props().onRefine(note);
    }

    std::optional<QString> m_local;
    bool m_showHint = false;
    tk::TextEditingController m_note;
    tk::FocusNodePtr m_focus;
    // Declared after m_note, so it is destroyed first and the subscription does not outlive the
    // controller it listens to.
    Subscription m_noteEdited;
};

} // namespace

// Drops entries that the card does not draw as options of its own. The comparison is exact and
// case-sensitive, so "Submit" is removed while "submit" or "Submit form" stays. The remaining
// entries keep their order and any duplicates. Both drawing and submitMulti go through this, so a
// hidden entry cannot end up among the picks.
QStringList filteredClarificationOptions(const QStringList& options)
{
    static const QStringList kPickerOwn = {u"Type something."_qs, u"Type something"_qs,
                                           u"Chat about this"_qs, u"Submit"_qs};
    QStringList shown;
    for (const QString& option : options)
        if (!kPickerOwn.contains(option))
            shown.push_back(option);
    return shown;
}

// Translates just the "Tasks" heading for Russian display and leaves the rest of the plan as it
// is; for other languages the plan comes back unchanged.
QString localizedPlan(const QString& plan, bool russian)
{
    if (!russian)
        return plan;
    // Line by line: a heading's blank lines after it stay as the agent wrote them.
    static const QRegularExpression heading(u"^(#{1,6}[ \\t]+)Tasks[ \\t]*$"_qs,
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = plan;
    // replace edits the string in place, hence the copy above. Spaces after the word are matched
    // but not captured, so they are dropped: "## Tasks  " becomes "## Задачи".
    return text.replace(heading, u"\\1Задачи"_qs);
}

// Each result gives, in this order, the card title, the label of the confirming button and the
// line shown after approval. The initialisers are positional, so the order must be kept when an
// action is added.
ConsentWording consentWording(const QString& action, const EditorLocalizations& texts)
{
    if (action == u"create")
        return {texts.pick(u"Create project?", u"Создать проект?"),
                texts.pick(u"Create and open", u"Создать и открыть"),
                texts.pick(u"Project created", u"Проект создан")};
    if (action == u"download")
        return {texts.pick(u"Download project?", u"Скачать проект?"),
                texts.pick(u"Download", u"Скачать"),
                texts.pick(u"Project downloaded", u"Проект скачан")};
    if (action == u"clone")
        return {texts.pick(u"Clone repository?", u"Клонировать репозиторий?"),
                texts.pick(u"Clone", u"Клонировать"),
                texts.pick(u"Repository cloned", u"Репозиторий склонирован")};
    if (action == u"pull")
        return {texts.pick(u"Pull changes?", u"Получить изменения?"),
                texts.pick(u"Pull", u"Получить"),
                texts.pick(u"Changes pulled", u"Изменения получены")};
    if (action == u"push")
        return {texts.pick(u"Push changes?", u"Отправить изменения?"),
                texts.pick(u"Push", u"Отправить"),
                texts.pick(u"Changes pushed", u"Изменения отправлены")};
    // Fallback for every action not matched above, an empty one included.
    return {texts.pick(u"Open project?", u"Открыть проект?"), texts.pick(u"Open", u"Открыть"),
            texts.pick(u"Project opened", u"Проект открыт")};
}

// Draws from the properties alone. A press only reports the choice, and the buttons give way to
// the status line when the owner supplies a decision.
tk::ViewPtr ProjectConsentCard::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = chatColors(context);
    const EditorLocalizations& texts = EditorLocalizations::of(context);
    const AgentProjectConsent& consent = m_props.consent;
    const ConsentWording wording = consentWording(consent.action, texts);
    const bool create = consent.action == u"create";
    std::vector<tk::ViewPtr> rows{
        iconLine(tk::IconData::material(create ? u"create_new_folder"_qs : u"folder_open"_qs),
                 wording.title, colors.textPrimary, 12.5),
        tk::make<tk::SizedBox>({.height = 6.0}),
        tk::make<tk::SelectableText>({.text = tk::TextSpan{.text = consent.path},
                                      .style = tk::TextStyle{.color = colors.textSecondary,
                                                             .fontFamily = u"DejaVu Sans Mono"_qs,
                                                             .fontSize = 12.0}})};
    // Name and template matter only when a project is being created, and the template is shown
    // only next to a name. Name "demo" with template "web" gives "Name: demo · template: web";
    // without a name the whole line is left out.
    if (create && consent.name && !consent.name->isEmpty()) {
        QString line = texts.pick(u"Name: ", u"Имя: ") + *consent.name;
        if (consent.templateName && !consent.templateName->isEmpty())
            line += texts.pick(u" · template: ", u" · шаблон: ") + *consent.templateName;
        rows.push_back(cardText(line, colors.textMuted, 11.0));
    }
    rows.push_back(tk::make<tk::SizedBox>({.height = 10.0}));
    if (m_props.decision) {
        // Any decision other than "approved" is shown as cancelled.
        const bool approved = *m_props.decision == u"approved";
        rows.push_back(tk::make<tk::Padding>(
            {.key = tk::valueKey(Value(u"consent-locked"_qs)),
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{}),
             .child = iconLine(approved ? chat_glyphs::circleCheck() : chat_glyphs::cross(),
                               approved ? wording.done : texts.pick(u"Cancelled", u"Отменено"),
                               colors.textSecondary, 11.0)}));
    } else {
        // The handler and the id are copied into the button callbacks, because consent is a
        // reference into this view's properties and the callbacks run after build has returned.
        // The id tells the receiver which request the yes or no belongs to.
        const auto decide = m_props.onDecide;
        const QString id = consent.id;
        rows.push_back(tk::make<tk::Row>(
            {.children = {tk::make<tk::FilledButton>(
                              {.key = tk::valueKey(Value(u"consent-yes"_qs)),
                               .onPressed =
                                   [decide, id] {
                                       if (decide)
                                           decide(id, true);
                                   },
                               .child = tk::make<tk::Text>({.data = wording.button})}),
                          tk::make<tk::SizedBox>({.width = 8.0}),
                          tk::make<tk::TextButton>({.key = tk::valueKey(Value(u"consent-no"_qs)),
                                                    .onPressed =
                                                        [decide, id] {
                                                            if (decide)
                                                                decide(id, false);
                                                        },
                                                    .child = tk::make<tk::Text>(
                                                        {.data = texts.pick(u"Cancel",
                                                                            u"Отмена")})})}}));
    }
    return cardBox(colors, std::move(rows));
}

// Collects the cards for one message, in a fixed order: clarification, consent, plan. The three
// parts are independent, so a message may yield several cards or an empty list. The message id in
// each key ties a card to its message.
std::vector<tk::ViewPtr> messageCards(const AgentChatMessage& message,
                                      const ChatCardHandlers& handlers)
{
    std::vector<tk::ViewPtr> cards;
    // Structured questions take precedence over the plain option list, so a message carrying both
    // shows only the group. An empty list counts as absent and lets the option list have its turn.
    if (message.clarificationQuestions && !message.clarificationQuestions->empty())
        cards.push_back(tk::make<ClarificationGroup>(
            {.key = tk::valueKey(Value(u"clarify-group-"_qs + message.id)),
             .questions = *message.clarificationQuestions,
             .onSubmit = handlers.answerQuestions,
             .answer = message.clarificationAnswer}));
    else if (message.clarificationOptions && !message.clarificationOptions->isEmpty())
        cards.push_back(tk::make<ClarificationCard>({
            .key = tk::valueKey(Value(u"clarify-"_qs + message.id)),
            .title = message.text,
            .options = *message.clarificationOptions,
            .onPick = handlers.pickOption,
            .onText = handlers.answerText,
            .onMulti = handlers.pickOptions,
            .multiSelect = message.clarificationMultiSelect,
            .lockOnPick = true,
            .answer = message.clarificationAnswer,
        }));
    if (message.projectConsent)
        cards.push_back(
            tk::make<ProjectConsentCard>({.key = tk::valueKey(Value(u"consent-"_qs + message.id)),
                                          .consent = *message.projectConsent,
                                          .onDecide = handlers.decideConsent,
                                          .decision = message.projectConsent->decision}));
    if (message.planProposal)
        cards.push_back(
            tk::make<PlanApprovalCard>({.key = tk::valueKey(Value(u"plan-"_qs + message.id)),
                                        .plan = message.planProposal->plan,
                                        .isCreate = message.planProposal->isCreate,
                                        .onApprove = handlers.approvePlan,
                                        .onRefine = handlers.refinePlan,
                                        .decision = message.planProposal->decision}));
    return cards;
}

// The state classes are in the unnamed namespace above and cannot be named from other sources, so
// these factories have to be defined here, after the full class definitions.
std::unique_ptr<tk::StateBase> ClarificationCard::createState() const
{
    return std::make_unique<ClarificationCardState>();
}

std::unique_ptr<tk::StateBase> ClarificationGroup::createState() const
{
    return std::make_unique<ClarificationGroupState>();
}

std::unique_ptr<tk::StateBase> PlanApprovalCard::createState() const
{
    return std::make_unique<PlanApprovalCardState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ClarificationCard)
TK_DEFINE_VIEW_FACTORY(quorl::ClarificationGroup)
TK_DEFINE_VIEW_FACTORY(quorl::PlanApprovalCard)
TK_DEFINE_VIEW_FACTORY(quorl::ProjectConsentCard)
