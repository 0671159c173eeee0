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

tk::ViewPtr onSurface(tk::ViewPtr content)
{
    return tk::make<tk::Material>({.child = std::move(content)});
}

bool shows(tk::ViewTester& t, const QString& text)
{
    return !t.findAll(Finder::byText(text)).empty();
}

bool hasKey(tk::ViewTester& t, const QString& key)
{
    return !t.findAll(Finder::byKey(Value(key))).empty();
}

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
    EXPECT_EQ(picked, QStringList{u"text:teal"_qs});
    EXPECT_TRUE(shows(t, u"Отвечено"_qs));

    // A changed option list opens the card again.
    props.options = {u"Red"_qs, u"Blue"_qs};
    t.pumpView(onSurface(tk::make<ClarificationCard>(props)));
    EXPECT_FALSE(shows(t, u"Отвечено"_qs));
    t.tap(Finder::byKey(Value(u"clarify-option-Blue"_qs)));
    t.tap(Finder::byKey(Value(u"clarify-option-Blue"_qs)));
    t.pump();
    EXPECT_EQ(picked, (QStringList{u"text:teal"_qs, u"Blue"_qs})) << "a locked card takes no pick";
}

TEST(ClarificationCardTest, ConfirmingNothingTickedSendsAnEmptyListAndLocks)
{
    tk::ViewTester t;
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
    EXPECT_TRUE(shows(t, u"Отвечено"_qs));

    sent.reset();
    t.pumpView(onSurface(tk::make<ClarificationCard>({.key = tk::valueKey(Value(u"fresh"_qs)),
                                                      .options = props.options,
                                                      .onMulti = props.onMulti,
                                                      .multiSelect = true})));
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
    const std::vector<AskQuestion> questions{
        {u"First?"_qs, {u"x"_qs, u"y"_qs}, false},
        {u"Second?"_qs, {u"p"_qs, u"q"_qs}, false},
        {u"Third?"_qs, {u"m"_qs, u"n"_qs}, true},
    };
    t.pumpView(onSurface(tk::make<ClarificationGroup>(
                   {.questions = questions, .onSubmit = [&](const QStringList& a) { sent = a; }})),
               tk::Size{800, 1000});
    t.tap(Finder::descendant(Finder::byKey(Value(u"clarify-question-1"_qs)),
                             Finder::byKey(Value(u"clarify-option-q"_qs))));
    // Ticked but never confirmed with "Готово": no answer.
    t.tap(Finder::descendant(Finder::byKey(Value(u"clarify-question-2"_qs)),
                             Finder::byKey(Value(u"clarify-option-m"_qs))));
    t.tap(Finder::byKey(Value(u"clarify-send-answers"_qs)));
    t.pump();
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
    EXPECT_TRUE(shows(t, u"Опишите, что изменить — иначе агент не сможет доработать план"_qs));
    EXPECT_TRUE(refinements.isEmpty());
    t.binding().handleTextInput({.commit = u"x"_qs});
    t.pump();
    EXPECT_FALSE(shows(t, u"Опишите, что изменить — иначе агент не сможет доработать план"_qs));

    t.tap(Finder::byKey(Value(u"plan-approve"_qs)));
    t.pump();
    EXPECT_TRUE(shows(t, u"Приступаю к выполнению…"_qs));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"plan-approve"_qs))).empty());
    EXPECT_EQ(approvals, 1);

    // A new plan opens the card; the agent's record wins over the card's own.
    props.plan = u"## Tasks\n- two"_qs;
    t.pumpView(onSurface(tk::make<PlanApprovalCard>(props)));
    EXPECT_TRUE(hasKey(t, u"plan-approve"_qs));
    props.decision = u"refined"_qs;
    t.pumpView(onSurface(tk::make<PlanApprovalCard>(props)));
    EXPECT_TRUE(shows(t, u"План дорабатывается"_qs));
}

TEST(PlanApprovalCardTest, OnlyATasksHeadingIsTranslatedAndOnlyInRussian)
{
    struct Case {
        QString plan;
        QString russian;
    };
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
    auto card = [&](std::optional<QString> decision) {
        return onSurface(tk::make<ProjectConsentCard>(
            {.consent = consent,
             .onDecide = [&](const QString& id, bool yes) { decided.emplace_back(id, yes); },
             .decision = std::move(decision)}));
    };
    t.pumpView(card(std::nullopt));
    EXPECT_TRUE(shows(t, u"Создать проект?"_qs));
    EXPECT_TRUE(shows(t, u"Имя: Site"_qs)) << "an empty template adds nothing";
    t.tap(Finder::byKey(Value(u"consent-yes"_qs)));
    t.tap(Finder::byKey(Value(u"consent-no"_qs)));
    EXPECT_EQ(decided,
              (std::vector<std::pair<QString, bool>>{{u"pc_1"_qs, true}, {u"pc_1"_qs, false}}));
    t.pumpView(card(u"approved"_qs));
    EXPECT_TRUE(shows(t, u"Проект создан"_qs));

    const std::pair<const char16_t*, const char16_t*> actions[] = {
        {u"open", u"Открыть проект?"},
        {u"download", u"Скачать проект?"},
        {u"clone", u"Клонировать репозиторий?"},
        {u"pull", u"Получить изменения?"},
        {u"push", u"Отправить изменения?"}};
    for (const auto& [action, title] : actions) {
        consent.action = QString::fromUtf16(action);
        t.pumpView(card(std::nullopt));
        EXPECT_TRUE(shows(t, QString::fromUtf16(title))) << consent.action.toStdString();
        EXPECT_TRUE(shows(t, consentWording(consent.action).button));
        t.pumpView(card(u"declined"_qs));
        EXPECT_TRUE(shows(t, u"Отменено"_qs));
    }
}

} // namespace
} // namespace quorl
