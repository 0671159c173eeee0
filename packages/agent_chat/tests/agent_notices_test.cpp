/*
 * Checks how the chat's notice picks its reason, title and setup link, how image generation is
 * worded, and how the notice draws and acts. The choices are tested as plain functions over tables
 * of cases; the drawing is tested by pumping the notice into a ViewTester with callbacks that
 * count taps. A notice given markup is drawn by that screen, otherwise by its native row, and the
 * tests tell the two apart by the key "notice-topup", which only the native row has.
 * AgentNoticeScreenTest shares one tester and one log capture, so show has to run before anything
 * is looked up or tapped.
 */
#include "agent_chat/agent_notices.h"

#include "chat_theme_ambient.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "plugin_manager/testing/fake_backend.h"
#include "testing/support/log_capture.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/text_views.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// The order is a missing agent, a model error, a model still starting, then billing. In the first
// row all but the starting state hold at once, and the missing agent wins. Out of credits turns
// into limitReached when no billing is offered, since there is nothing to send the person to.
TEST(AgentNoticeTest, TheFirstReasonThatHoldsWins)
{
    using S = AgentModelStatus;
    using B = AgentBillingIssue;
    struct Case {
        std::optional<B> issue;
        bool offers;
        bool agent;
        S status;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {B::outOfCredits, true, false, S::error, u"agentMissing"_qs},
        {B::outOfCredits, true, true, S::error, u"agentError"_qs},
        {std::nullopt, true, true, S::loading, u"agentStarting"_qs},
        {std::nullopt, true, true, S::notLoaded, u"agentStarting"_qs},
        {B::outOfCredits, true, true, S::ready, u"outOfCredits"_qs},
        {B::outOfCredits, false, true, S::ready, u"limitReached"_qs},
        {B::signedOut, true, true, S::ready, u"signedOut"_qs},
        {B::unavailable, true, true, S::ready, u"unavailable"_qs},
        {std::nullopt, true, true, S::ready, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agentNoticeReason(c.issue, c.offers, c.agent, c.status), c.reason);
    EXPECT_EQ(agentNoticeTitle(u"limitReached"_qs).english, u"Generation is unavailable"_qs);
    EXPECT_TRUE(agentNoticeTitle(u"outOfCredits"_qs).warning);
    EXPECT_FALSE(agentNoticeTitle(u"signedOut"_qs).warning);
}

// A backend whose setup link the test sets; until then it has none, which covers the case of an
// agent without documentation.
class DocsBackend final : public testing::FakeBackend {
public:
    DocsBackend()
        : FakeBackend(QStringLiteral("deepseek"))
    {}
    std::optional<QString> setupDocsUrl() const override { return docs; }
    std::optional<QString> docs;
};

TEST(AgentNoticeTest, TheSetupLinkIsAWebAddressOrNothing)
{
    DocsBackend agent;
    EXPECT_EQ(agentSetupUrl(nullptr), std::nullopt);
    EXPECT_EQ(agentSetupUrl(&agent), std::nullopt);
    agent.docs = u"https://api-docs.example.com/quick_start"_qs;
    EXPECT_EQ(agentSetupUrl(&agent), QUrl(u"https://api-docs.example.com/quick_start"_qs));
    for (const QString& bad : {u"file:///etc/passwd"_qs, u"javascript:alert(1)"_qs,
                               u"/usr/bin/xterm"_qs, u"not a url at all"_qs, u"http://"_qs}) {
        agent.docs = bad;
        EXPECT_EQ(agentSetupUrl(&agent), std::nullopt) << bad.toStdString();
    }
}

// The first number counts finished attempts, so a running generation with 2 of them is drawing
// attempt 3, while with 0 the number is left out.
TEST(ImageGenerationNoticeTest, LinesCountAttemptsInTheEditorsPluralRules)
{
    const EditorLocalizations& en = EditorLocalizations::english();
    const EditorLocalizations& ru = EditorLocalizations::russian();
    EXPECT_EQ(imageGenerationLine({false, 0, 0}, en), u"Image generation — waiting for you"_qs);
    EXPECT_EQ(imageGenerationLine({false, 1, 0}, en), u"One picture to look at"_qs);
    EXPECT_EQ(imageGenerationLine({false, 3, 0}, en), u"3 pictures to look at"_qs);
    EXPECT_EQ(imageGenerationLine({true, 2, 0}, en), u"Drawing, attempt 3…"_qs);
    EXPECT_EQ(imageGenerationLine({true, 0, 0}, en), u"Drawing…"_qs);
    // Russian needs three forms: 3 takes "картинки", 5 takes "картинок", and 21 takes "картинка"
    // like 1. The wording for exactly one is separate, so 21 must not read as "Одна".
    EXPECT_EQ(imageGenerationLine({false, 1, 0}, ru), u"Одна картинка на просмотре"_qs);
    EXPECT_EQ(imageGenerationLine({false, 3, 0}, ru), u"3 картинки на просмотре"_qs);
    EXPECT_EQ(imageGenerationLine({false, 5, 0}, ru), u"5 картинок на просмотре"_qs);
    EXPECT_EQ(imageGenerationLine({false, 21, 0}, ru), u"21 картинка на просмотре"_qs);
    // A fraction of a credit shows as 1 rather than as nothing, a whole cost stays as it is, and a
    // cost of 0 gives no number at all.
    EXPECT_EQ(imageGenerationCredits({false, 1, 0.2}), 1);
    EXPECT_EQ(imageGenerationCredits({false, 1, 2.0}), 2);
    EXPECT_EQ(imageGenerationCredits({false, 1, 0}), std::nullopt);
}

// Records each action and accepts it, so a test can read exactly what a tap asked for.
class FakeBilling final : public CreditsBilling {
public:
    bool offersBilling() const override { return true; }
    std::vector<CreditPack> packs() const override { return list; }
    bool handleAction(const QString& action) override
    {
        actions << action;
        return true;
    }
    std::vector<CreditPack> list;
    QStringList actions;
};

TEST(CreditsTopUpTest, TheNoticeOffersOnlyItsWayOutAndTheDialogSellsEachPack)
{
    tk::ViewTester t;
    auto billing = std::make_shared<FakeBilling>();
    billing->list = {{u"s"_qs, u"Small"_qs, 49000, u"RUB"_qs, 100, QString()},
                     {u"l"_qs, u"Large"_qs, 199000, u"RUB"_qs, 500, QString()}};
    // Wraps the content in a Navigator, which the dialog needs to open over the page. The counter
    // gives each call a new key, so a new Navigator is built from its initialRoutes instead of the
    // previous one being updated and keeping its old route.
    auto page = [](tk::ViewPtr content) {
        static int pages = 0;
        return tk::make<tk::Navigator>(
            {.key = tk::valueKey(Value(std::int64_t(++pages))),
             .initialRoutes = {std::make_shared<tk::PageRoute>(
                 tk::PageRoute::Options{.builder =
                                            [content](tk::BuildContext&, const tk::AnimationPtr&) {
                                                return tk::make<tk::Material>({.child = content});
                                            },
                                        .transitionDuration = Duration::fromMilliseconds(1)})}});
    };
    tk::BuildContext* host = nullptr;
    int topUps = 0;
    t.pumpView(page(tk::make<AgentCreditsNotice>({.reason = u"limitReached"_qs})));
    // The title is shown but no button, as this reason comes without a callback for topping up.
    EXPECT_FALSE(t.findAll(Finder::byText(u"Generation is unavailable"_qs)).empty());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"notice-topup"_qs))).empty());
    t.pumpView(page(tk::make<AgentCreditsNotice>(
        {.reason = u"outOfCredits"_qs, .onTopUp = [&] { ++topUps; }})));
    t.tap(Finder::byKey(Value(u"notice-topup"_qs)));
    EXPECT_EQ(topUps, 1);
    // No sign-in callback was given, so that button is absent even though the top-up one is there.
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"notice-signin"_qs))).empty());

    t.pumpView(page(tk::make<AgentCreditsNotice>({.reason = u"outOfCredits"_qs})));
    // The dialog is opened from the notice's own element, which lies under the Navigator. It is
    // looked up after the last pump because each page replaces the elements before it.
    host = t.element(Finder::byType<AgentCreditsNotice>());
    ASSERT_TRUE(host);
    showCreditsTopUpDialog(*host, billing);
    // Gives the dialog time to finish opening before its contents are looked up and tapped.
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_FALSE(t.findAll(Finder::byText(u"Small · 100"_qs)).empty());
    t.tap(Finder::byKey(Value(u"topup-l"_qs)));
    // The pack's id ends both the button's key and the action: tapping "topup-l" asks for
    // "billing:credits:l", and the list shows it was asked once.
    EXPECT_EQ(billing->actions, QStringList{u"billing:credits:l"_qs});
    t.tap(Finder::byKey(Value(u"topup-close"_qs)));
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"credits-topup"_qs))).empty());
}

// The notice drawn by the studio's own screen (chrome/components/agent_credits_notice.quorl).
class AgentNoticeScreenTest : public ::testing::Test {
protected:
    // The path is a macro set by the build, so the test reads the real screen. A file that cannot
    // be opened fails the expectation here and gives empty text.
    static QString screenText()
    {
        QFile file(QStringLiteral(AGENT_NOTICE_SCREEN));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    void show(AgentCreditsNotice::Props notice)
    {
        tester.pumpView(tk::make<tk::AppRoot>(
                            {.child = tk::make<tk::Material>(
                                 {.child = tk::make<AgentCreditsNotice>(std::move(notice))})}),
                        tk::Size{520, 200});
        tester.pump();
    }

    // Compares the whole plain text of each drawn paragraph, so a label inside a longer sentence
    // does not count as shown.
    bool shows(const QString& text) const
    {
        for (tk::Element* element : tester.findAll(Finder::byType<tk::RichText>()))
            if (static_cast<const tk::RichText&>(element->view()).props().text.toPlainText() ==
                text)
                return true;
        return false;
    }

    tk::ViewTester tester;
    chat_test::ChatThemeAmbient theme;
    // Collects what the "chat" category logs, which is how a screen that could not be drawn
    // becomes visible to a test.
    testing::LogCapture log{u"chat"_qs};
};

TEST_F(AgentNoticeScreenTest, TheScreenTitlesTheReasonAndOffersOnlyTheGivenWaysOut)
{
    int topUps = 0;
    show({.reason = u"outOfCredits"_qs, .markup = screenText(), .onTopUp = [&] { ++topUps; }});
    // An empty log shows that the markup was drawn without a complaint, so the lookups below
    // really test the screen.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(shows(u"Out of credits"_qs));
    EXPECT_FALSE(shows(u"Sign in"_qs));
    EXPECT_FALSE(shows(u"How to set up →"_qs));
    // The native row is not there: the screen draws the notice.
    EXPECT_TRUE(tester.findAll(Finder::byKey(Value(u"notice-topup"_qs))).empty());
    // Found by its painted text, since the drawn screen does not carry the native row's keys.
    tester.tap(Finder::byPaintedText(u"Top up"_qs));
    EXPECT_EQ(topUps, 1);

    // Without any callback the title stands alone: a button appears only for a way out that was
    // given.
    show({.reason = u"limitReached"_qs, .markup = screenText()});
    EXPECT_TRUE(shows(u"Generation is unavailable"_qs));
    for (const QString& button : {u"Top up"_qs, u"Sign in"_qs, u"How to set up →"_qs})
        EXPECT_FALSE(shows(button)) << button.toStdString();

    int signIns = 0;
    int setups = 0;
    show({.reason = u"signedOut"_qs,
          .markup = screenText(),
          .onSignIn = [&] { ++signIns; },
          .onSetup = [&] { ++setups; }});
    EXPECT_TRUE(shows(u"Sign in to continue"_qs));
    tester.tap(Finder::byPaintedText(u"Sign in"_qs));
    tester.tap(Finder::byPaintedText(u"How to set up →"_qs));
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(setups, 1);
}

// Markup holding only a comment has nothing to draw. The failure is logged once with the screen's
// path, and the native row takes over with its callback still working.
TEST_F(AgentNoticeScreenTest, AScreenThatCannotBeDrawnFallsBackToTheNativeRow)
{
    int topUps = 0;
    show({.reason = u"outOfCredits"_qs, .markup = u"// only a comment\n"_qs, .onTopUp = [&] {
              ++topUps;
          }});
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains(QString::fromUtf16(kAgentNoticeScreenPath)));
    tester.tap(Finder::byKey(Value(u"notice-topup"_qs)));
    EXPECT_EQ(topUps, 1);
}

// The notice claims its own three actions whether or not a callback is set, so a missing callback
// does nothing and the action travels no further. One it does not know, such as "chat:send", is
// refused and left to others. Only the top-up callback exists here, so the count ends at 1.
TEST(AgentNoticeActionsTest, TheNoticeTakesItsThreeActionsEvenWithoutACallback)
{
    int topUps = 0;
    const AgentCreditsNotice notice({.reason = u"outOfCredits"_qs, .onTopUp = [&] { ++topUps; }});
    EXPECT_TRUE(notice.handleAction(u"chat:credits:topup"_qs));
    EXPECT_TRUE(notice.handleAction(u"chat:auth:signin"_qs));
    EXPECT_TRUE(notice.handleAction(u"chat:agent:setup"_qs));
    EXPECT_FALSE(notice.handleAction(u"chat:send"_qs));
    EXPECT_EQ(topUps, 1);
}

} // namespace
} // namespace quorl
