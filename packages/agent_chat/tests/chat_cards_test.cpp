/*
 * Draws the chat's cards in a view tester and drives them by key: clarification questions singly
 * and in a group, plan approval, and project consent. A test passes props with callbacks that
 * record answers, taps or types, pumps, then compares the recorded answers and the visible words.
 * Pumping a card again with changed props checks when it locks, when it opens again and when a
 * decision from outside takes over. The remaining tests compare the wording in English and
 * Russian.
 */
#include "agent_chat/chat_cards.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// The scope receives a pointer to the catalogue, not a copy, so the caller's catalogue must
// outlive the drawn view. The catalogues passed here are the ones EditorLocalizations hands out by
// reference.
tk::ViewPtr onSurface(tk::ViewPtr content,
                      const EditorLocalizations& texts = EditorLocalizations::english())
{
    return tk::make<EditorLocalizationsScope>(
        {.texts = &texts, .child = tk::make<tk::Material>({.child = std::move(content)})});
}

bool shows(tk::ViewTester& t, const QString& text)
{
    return !t.findAll(Finder::byText(text)).empty();
}

bool hasKey(tk::ViewTester& t, const QString& key)
{
    return !t.findAll(Finder::byKey(Value(key))).empty();
}

// Text input goes to whatever holds the focus, not to the key, so the tap and the pump after it
// must come first. The text is committed as typed input and does not replace what the field
// already holds.
void typeInto(tk::ViewTester& t, const QString& key, const QString& text)
{
    t.tap(Finder::byKey(Value(key)));
    t.pump();
    t.binding().handleTextInput({.commit = text});
    t.pump();
}

TEST(ClarificationCardTest, OnlyTheQuestionsOwnOptionsShowAndAPickLocks)
{
    tk::ViewTester t;
    QStringList picked;
    // Only "Red" is a real choice here. The other three are stock lines: "Type something." turns
    // into the text row, while "Chat about this" and "Submit" must not appear as options.
    ClarificationCard::Props props{
        .title = u"Which colour?"_qs,
        .options = {u"Red"_qs, u"Type something."_qs, u"Chat about this"_qs, u"Submit"_qs},
        .onPick = [&](const QString& o) { picked << o; },
        .onText = [&](const QString& o) { picked << u"text:"_qs + o; },
    };
    t.pumpView(onSurface(tk::make<ClarificationCard>(props)));
    EXPECT_TRUE(hasKey(t, u"clarify-option-Red"_qs));
    EXPECT_FALSE(hasKey(t, u"clarify-option-Submit"_qs));
    EXPECT_FALSE(hasKey(t, u"clarify-option-Chat about this"_qs));
    ASSERT_TRUE(hasKey(t, u"clarify-text"_qs)) << "\"Type something.\" offers a text row";

    // Spaces send nothing; a word sends and locks.
    typeInto(t, u"clarify-text"_qs, u"   "_qs);
    t.sendKey(tk::LogicalKeyboardKey::enter);
    t.pump();
    EXPECT_TRUE(picked.isEmpty());
    typeInto(t, u"clarify-text"_qs, u"teal"_qs);
    t.sendKey(tk::LogicalKeyboardKey::enter);
    t.pump();
    // Three spaces were typed just before, yet the answer arrives as exactly "teal", with no
    // blanks in front.
    EXPECT_EQ(picked, QStringList{u"text:teal"_qs});
    EXPECT_TRUE(shows(t, u"Answered"_qs));

    // A changed option list opens the card again.
    props.options = {u"Red"_qs, u"Blue"_qs};
    t.pumpView(onSurface(tk::make<ClarificationCard>(props)));
    EXPECT_FALSE(shows(t, u"Answered"_qs));
    // There is no pump between the two taps, so the second arrives before the card is redrawn. The
    // lock therefore has to take hold with the pick itself; waiting for the redraw would record
    // "Blue" twice.
    t.tap(Finder::byKey(Value(u"clarify-option-Blue"_qs)));
    t.tap(Finder::byKey(Value(u"clarify-option-Blue"_qs)));
    t.pump();
    EXPECT_EQ(picked, (QStringList{u"text:teal"_qs, u"Blue"_qs})) << "a locked card takes no pick";
}

TEST(ClarificationCardTest, ConfirmingNothingTickedSendsAnEmptyListAndLocks)
{
    tk::ViewTester t;
    // The optional tells a callback that never ran from one that ran with an empty list, which is
    // the difference this test is about.
    std::optional<QStringList> sent;
    const ClarificationCard::Props props{
        .options = {u"A"_qs, u"B"_qs, u"C"_qs},
        .onMulti = [&](const QStringList& o) { sent = o; },
        .multiSelect = true,
    };
    t.pumpView(onSurface(tk::make<ClarificationCard>(props)));
    EXPECT_FALSE(hasKey(t, u"clarify-text"_qs));
    t.tap(Finder::byKey(Value(u"clarify-done"_qs)));
    t.pump();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->isEmpty());
    EXPECT_TRUE(shows(t, u"Answered"_qs));

    sent.reset();
    // The options are the same as before, so they would not reopen the locked card. The new key
    // makes the toolkit build a fresh card in its place.
    t.pumpView(onSurface(tk::make<ClarificationCard>({.key = tk::valueKey(Value(u"fresh"_qs)),
                                                      .options = props.options,
                                                      .onMulti = props.onMulti,
                                                      .multiSelect = true})));
    // C is ticked before A, but the list sent is A, C: the order comes from the options, not from
    // the clicks.
    t.tap(Finder::byKey(Value(u"clarify-option-C"_qs)));
    t.tap(Finder::byKey(Value(u"clarify-option-A"_qs)));
    t.tap(Finder::byKey(Value(u"clarify-done"_qs)));
    t.pump();
    EXPECT_EQ(sent, (QStringList{u"A"_qs, u"C"_qs})) << "in the options' order";
}

TEST(ClarificationGroupTest, UnansweredQuestionsAreSentAsDashes)
{
    tk::ViewTester t;
    std::optional<QStringList> sent;
    // Each entry holds the question, its options and whether several may be ticked; only the third
    // is multi-select.
    const std::vector<AskQuestion> questions{
        {u"First?"_qs, {u"x"_qs, u"y"_qs}, false},
        {u"Second?"_qs, {u"p"_qs, u"q"_qs}, false},
        {u"Third?"_qs, {u"m"_qs, u"n"_qs}, true},
    };
    t.pumpView(onSurface(tk::make<ClarificationGroup>(
                   {.questions = questions, .onSubmit = [&](const QStringList& a) { sent = a; }})),
               tk::Size{800, 1000});
    // Option keys are built from the option's text alone, so two questions could share one.
    // Searching below the question's own key, numbered from 0, picks the right card.
    t.tap(Finder::descendant(Finder::byKey(Value(u"clarify-question-1"_qs)),
                             Finder::byKey(Value(u"clarify-option-q"_qs))));
    // Ticked but never confirmed with "Done": no answer.
    t.tap(Finder::descendant(Finder::byKey(Value(u"clarify-question-2"_qs)),
                             Finder::byKey(Value(u"clarify-option-m"_qs))));
    t.tap(Finder::byKey(Value(u"clarify-send-answers"_qs)));
    t.pump();
    // The list keeps one place for each question, so answers can be matched by position. Question
    // 0 was never touched and question 2 never confirmed, which leaves a dash on either side of
    // "q".
    EXPECT_EQ(sent, (QStringList{u"—"_qs, u"q"_qs, u"—"_qs}));
}

TEST(PlanApprovalCardTest, TwoClicksApproveOnceAndABlankNoteShowsTheHint)
{
    tk::ViewTester t;
    int approvals = 0;
    QStringList refinements;
    PlanApprovalCard::Props props{.plan = u"## Tasks\n\n- one"_qs,
                                  .onApprove = [&] { ++approvals; },
                                  .onRefine = [&](const QString& n) { refinements << n; }};
    t.pumpView(onSurface(tk::make<PlanApprovalCard>(props)));
    typeInto(t, u"plan-note"_qs, u"   "_qs);
    t.tap(Finder::byKey(Value(u"plan-refine"_qs)));
    t.pump();
    EXPECT_TRUE(shows(t, u"Describe what to change, or the agent cannot refine the plan"_qs));
    EXPECT_TRUE(refinements.isEmpty());
    // No field is tapped first, so this relies on the note still having the focus after the refine
    // button was pressed. One typed character is enough to take the hint away.
    t.binding().handleTextInput({.commit = u"x"_qs});
    t.pump();
    EXPECT_FALSE(shows(t, u"Describe what to change, or the agent cannot refine the plan"_qs));

    t.tap(Finder::byKey(Value(u"plan-approve"_qs)));
    t.pump();
    EXPECT_TRUE(shows(t, u"Starting work…"_qs));
    // The button is gone once the card shows that work is starting, so there is nothing left to
    // press for a second approval.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"plan-approve"_qs))).empty());
    EXPECT_EQ(approvals, 1);

    // A new plan opens the card; the agent's record wins over the card's own.
    props.plan = u"## Tasks\n- two"_qs;
    t.pumpView(onSurface(tk::make<PlanApprovalCard>(props)));
    EXPECT_TRUE(hasKey(t, u"plan-approve"_qs));
    // The card is open and nobody has pressed anything, so the "refined" state can come only from
    // the decision passed in.
    props.decision = u"refined"_qs;
    t.pumpView(onSurface(tk::make<PlanApprovalCard>(props)));
    EXPECT_TRUE(shows(t, u"Refining the plan"_qs));
}

TEST(PlanApprovalCardTest, OnlyATasksHeadingIsTranslatedAndOnlyInRussian)
{
    struct Case {
        QString plan;
        QString russian;
    };
    // The rows show what counts as a match: a heading whose whole text is "tasks", in either case
    // and at different levels. Trailing spaces on that line are dropped, blank lines after it
    // stay, and two matching headings are both translated. A longer heading, a plain "Tasks" line
    // and bare hash marks come back as they were.
    const Case cases[] = {
        {u"## Tasks\n- a"_qs, u"## Задачи\n- a"_qs},
        {u"### TASKS  \n- a"_qs, u"### Задачи\n- a"_qs},
        {u"## Tasks\n\n\n- a"_qs, u"## Задачи\n\n\n- a"_qs},
        {u"## Tasks and notes\nTasks\n"_qs, u"## Tasks and notes\nTasks\n"_qs},
        {u"# Tasks\n## Tasks"_qs, u"# Задачи\n## Задачи"_qs},
        {u"##\n#"_qs, u"##\n#"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedPlan(c.plan, true), c.russian);
        EXPECT_EQ(localizedPlan(c.plan, false), c.plan);
    }
}

TEST(ProjectConsentCardTest, EachActionHasItsWordsAndDecisionsLock)
{
    tk::ViewTester t;
    std::vector<std::pair<QString, bool>> decided;
    AgentProjectConsent consent{u"pc_1"_qs, u"create"_qs, u"/home/me/site"_qs,
                                u"Site"_qs, u""_qs,       std::nullopt};
    // The lambda captures the consent by reference, so changing its action below is enough for the
    // next card to show the new one.
    auto card = [&](std::optional<QString> decision) {
        return onSurface(tk::make<ProjectConsentCard>(
            {.consent = consent,
             .onDecide = [&](const QString& id, bool yes) { decided.emplace_back(id, yes); },
             .decision = std::move(decision)}));
    };
    t.pumpView(card(std::nullopt));
    EXPECT_TRUE(shows(t, u"Create project?"_qs));
    EXPECT_TRUE(shows(t, u"Name: Site"_qs)) << "an empty template adds nothing";
    // Both taps are reported, as true and then false for pc_1, because the card does not lock
    // itself. It changes to its final wording only when its owner passes a decision.
    t.tap(Finder::byKey(Value(u"consent-yes"_qs)));
    t.tap(Finder::byKey(Value(u"consent-no"_qs)));
    EXPECT_EQ(decided,
              (std::vector<std::pair<QString, bool>>{{u"pc_1"_qs, true}, {u"pc_1"_qs, false}}));
    t.pumpView(card(u"approved"_qs));
    EXPECT_TRUE(shows(t, u"Project created"_qs));

    const std::pair<const char16_t*, const char16_t*> actions[] = {
        {u"open", u"Open project?"},
        {u"download", u"Download project?"},
        {u"clone", u"Clone repository?"},
        {u"pull", u"Pull changes?"},
        {u"push", u"Push changes?"}};
    for (const auto& [action, title] : actions) {
        consent.action = QString::fromUtf16(action);
        // From the second action on, the card before this one was showing "Cancelled". Passing no
        // decision must bring the question and its buttons back.
        t.pumpView(card(std::nullopt));
        EXPECT_TRUE(shows(t, QString::fromUtf16(title))) << consent.action.toStdString();
        // The expected button text is looked up with consentWording, which ties the drawn card to
        // the table that the next test checks word by word.
        EXPECT_TRUE(
            shows(t, consentWording(consent.action, EditorLocalizations::english()).button));
        t.pumpView(card(u"declined"_qs));
        EXPECT_TRUE(shows(t, u"Cancelled"_qs));
    }
}

TEST(ProjectConsentCardTest, EveryActionSpeaksBothLanguages)
{
    struct Case {
        const char16_t* action;
        ConsentWording english;
        ConsentWording russian;
    };
    // Each group of three strings is the title, the button and the line shown once the action is
    // done, in that order.
    const Case cases[] = {
        {u"create",
         {u"Create project?"_qs, u"Create and open"_qs, u"Project created"_qs},
         {u"Создать проект?"_qs, u"Создать и открыть"_qs, u"Проект создан"_qs}},
        {u"download",
         {u"Download project?"_qs, u"Download"_qs, u"Project downloaded"_qs},
         {u"Скачать проект?"_qs, u"Скачать"_qs, u"Проект скачан"_qs}},
        {u"clone",
         {u"Clone repository?"_qs, u"Clone"_qs, u"Repository cloned"_qs},
         {u"Клонировать репозиторий?"_qs, u"Клонировать"_qs, u"Репозиторий склонирован"_qs}},
        {u"pull",
         {u"Pull changes?"_qs, u"Pull"_qs, u"Changes pulled"_qs},
         {u"Получить изменения?"_qs, u"Получить"_qs, u"Изменения получены"_qs}},
        {u"push",
         {u"Push changes?"_qs, u"Push"_qs, u"Changes pushed"_qs},
         {u"Отправить изменения?"_qs, u"Отправить"_qs, u"Изменения отправлены"_qs}},
        {u"open",
         {u"Open project?"_qs, u"Open"_qs, u"Project opened"_qs},
         {u"Открыть проект?"_qs, u"Открыть"_qs, u"Проект открыт"_qs}},
    };
    for (const Case& c : cases) {
        const QString action = QString::fromUtf16(c.action);
        for (const bool russian : {false, true}) {
            const ConsentWording want = russian ? c.russian : c.english;
            const ConsentWording got = consentWording(
                action, russian ? EditorLocalizations::russian() : EditorLocalizations::english());
            // The three fields are compared one by one so that a failure says which wording is
            // off, and the streamed action says for which row.
            EXPECT_EQ(got.title, want.title) << action.toStdString();
            EXPECT_EQ(got.button, want.button) << action.toStdString();
            EXPECT_EQ(got.done, want.done) << action.toStdString();
        }
    }
}

// Each card's own words, drawn under each catalogue: what a person reads on the card.
TEST(ChatCardsTest, CardsShowTheirWordsInTheEditorsLanguage)
{
    // The two word lists below fill these fields by position, and all of them are strings, so a
    // swapped pair still compiles. A new word has to be added at the same place in both lists.
    struct Words {
        QString answered, done, answerHint, sendAnswers, planTitle, planHint, approve, refine,
            refining, consentName, cancel;
    };
    const Words english{u"Answered"_qs,
                        u"Done"_qs,
                        u"Your own answer or clarification…"_qs,
                        u"Send answers"_qs,
                        u"Plan for approval"_qs,
                        u"What should change in the plan?"_qs,
                        u"Create project"_qs,
                        u"Keep refining"_qs,
                        u"Creating the project…"_qs,
                        u"Name: Site · template: Blog"_qs,
                        u"Cancel"_qs};
    const Words russian{u"Отвечено"_qs,
                        u"Готово"_qs,
                        u"Свой ответ или уточнение…"_qs,
                        u"Отправить ответы"_qs,
                        u"План на согласование"_qs,
                        u"Что изменить в плане?"_qs,
                        u"Создать проект"_qs,
                        u"Продолжить доработку"_qs,
                        u"Проект создаётся…"_qs,
                        u"Имя: Site · шаблон: Blog"_qs,
                        u"Отмена"_qs};
    const std::pair<const EditorLocalizations*, const Words*> languages[] = {
        {&EditorLocalizations::english(), &english}, {&EditorLocalizations::russian(), &russian}};
    for (const auto& [texts, words] : languages) {
        SCOPED_TRACE(texts->localeName().toStdString());
        // A new tester for each language keeps card state from the first round out of the second.
        tk::ViewTester t;
        // The second question is multi-select so that the group also draws a "Done" button; a
        // single choice locks on the pick and needs none.
        const std::vector<AskQuestion> questions{{u"First?"_qs, {u"x"_qs}, false},
                                                 {u"Second?"_qs, {u"p"_qs}, true}};
        t.pumpView(onSurface(tk::make<ClarificationGroup>({.questions = questions}), *texts),
                   tk::Size{800, 1000});
        EXPECT_TRUE(shows(t, words->done));
        EXPECT_TRUE(shows(t, words->answerHint));
        EXPECT_TRUE(shows(t, words->sendAnswers));
        // The answer is given in the props, so the card must draw itself as answered without a
        // tap.
        t.pumpView(onSurface(tk::make<ClarificationCard>({.options = {u"x"_qs}, .answer = u"x"_qs}),
                             *texts));
        EXPECT_TRUE(shows(t, words->answered));

        // With isCreate set, the approve button reads "Create project" and approval shows
        // "Creating the project…". The earlier plan test leaves it unset and gets "Starting work…"
        // instead.
        PlanApprovalCard::Props plan{.plan = u"- one"_qs, .isCreate = true};
        t.pumpView(onSurface(tk::make<PlanApprovalCard>(plan), *texts), tk::Size{800, 1000});
        for (const QString& word :
             {words->planTitle, words->planHint, words->approve, words->refine})
            EXPECT_TRUE(shows(t, word)) << word.toStdString();
        plan.decision = u"approved"_qs;
        t.pumpView(onSurface(tk::make<PlanApprovalCard>(plan), *texts), tk::Size{800, 1000});
        EXPECT_TRUE(shows(t, words->refining));

        // Here the template is filled in, so the line joins both parts as "Name: Site · template:
        // Blog". With the empty template of the earlier test it stops after the name.
        const AgentProjectConsent consent{u"pc_1"_qs, u"create"_qs, u"/home/me/site"_qs,
                                          u"Site"_qs, u"Blog"_qs,   std::nullopt};
        t.pumpView(onSurface(tk::make<ProjectConsentCard>({.consent = consent}), *texts));
        EXPECT_TRUE(shows(t, words->consentName));
        EXPECT_TRUE(shows(t, words->cancel));
    }
}

} // namespace
} // namespace quorl
