// The sign-in screen's flow, the settings screen's actions and route, the sample panels, and the
// help screen's support request: what each sends to the session or the support desk.

#include "ai_ui/auth/ai_auth_screen.h"
#include "ai_ui/auth/auth_flow.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/screens/ai_help_screen.h"
#include "ai_ui/settings/ai_settings_screen.h"
#include "ai_ui/settings/settings_actions.h"
#include "ai_ui/settings/settings_views.h"
#include "ai_ui/support/support_controller.h"
#include "ai_ui/tests/studio_fakes.h"

#include "app_builders/route_data.h"
#include "base/json.h"
#include "base/value_map.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/material/theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// ---- The sign-in flow

class AuthFlowTest : public ::testing::Test {
protected:
    // Replaces any earlier flow and thereby destroys it. The fake session, `closed` and
    // `referrals` live on, so a test that starts several flows clears or counts them itself.
    void start(bool registering = false)
    {
        flow = std::make_unique<AuthFlow>(AuthFlow::Options{
            .session = auth,
            .close = [this] { ++closed; },
            .referral = [this](const QString& code) { referrals << code; },
            .registering = registering,
            .email = std::nullopt,
            .server = std::nullopt});
    }
    void settle()
    {
        // Several pumps, because one submit can chain requests: a sign-up on an own server is
        // followed by a login.
        for (int i = 0; i < 4; ++i)
            tester.pump();
    }
    QString error() const
    {
        // No error reads as an empty string, which lets the tables below write "no error" as an
        // empty text.
        const auto e = flow->form()->error();
        return e ? accountErrorName(*e) : QString();
    }
    // Builds the action a form would send. The fields are positional: e-mail, password, referral
    // code, server, set-up code; trailing ones may be left out.
    static QString submit(QStringList fields)
    {
        ValueList list;
        for (const QString& f : fields)
            list.push_back(Value(f));
        return u"auth.submit:"_qs + *encodeJson(Value(std::make_shared<ValueList>(list)));
    }

    tk::ViewTester tester;
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::unique_ptr<AuthFlow> flow;
    int closed = 0;
    QStringList referrals;
};

// The fake session records a login as "login email password server" and a sign-up as "signup code
// email password server", with "-" for an absent part. The rows show that the e-mail and server
// are trimmed, that the password keeps its spaces, and that a number in the payload counts as its
// text.
TEST_F(AuthFlowTest, SubmitsAreCheckedBeforeAnyRequestAndSendPasswordsAsTyped)
{
    struct Case {
        bool registering;
        QString action;
        QString call;   // the request, or "" for none
        QString error;  // the form's error afterwards
    };
    // Exactly the shortest password a sign-up takes: the row with eleven letters is refused as
    // weak, the one with these twelve goes through. Signing in has no such rule, as the one-letter
    // password "x" shows.
    const QString twelve = u"abcdefghijkl"_qs;
    const std::vector<Case> cases = {
        {false, u"auth.submit:not json"_qs, u""_qs, u"credentialsRequired"_qs},
        {false, u"auth.submit:{\"a\":1}"_qs, u""_qs, u"credentialsRequired"_qs},
        {false, submit({u"  "_qs, u"pw"_qs}), u""_qs, u"credentialsRequired"_qs},
        {false, submit({u"a@b.c"_qs, u""_qs}), u""_qs, u"credentialsRequired"_qs},
        {false, submit({u" a@b.c "_qs, u"x"_qs}), u"login a@b.c x -"_qs, u""_qs},
        {false, u"auth.submit:[\"a@b.c\", 123456, \"\", \" https://own.example \"]"_qs,
         u"login a@b.c 123456 https://own.example"_qs, u""_qs},
        {false, submit({u"a@b.c"_qs, u" pw "_qs}), u"login a@b.c  pw  -"_qs, u""_qs},
        {true, submit({u"a@b.c"_qs, u"abcdefghijk"_qs}), u""_qs, u"weakPassword"_qs},
        {true, submit({u"a@b.c"_qs, twelve}), u"signup - a@b.c "_qs + twelve + u" -"_qs, u""_qs},
        // A set-up code counts only with an own server.
        {true, submit({u"a@b.c"_qs, twelve, u""_qs, u""_qs, u"code"_qs}),
         u"signup - a@b.c "_qs + twelve + u" -"_qs, u""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // The fake is shared by all rows, so what the row before sent must not be counted here.
        auth->calls.clear();
        start(c.registering);
        EXPECT_TRUE(flow->handle(c.action));
        settle();
        // value(0) gives an empty string for an empty list, which matches a row that expects no
        // request; the size check below then rules out extra ones.
        EXPECT_EQ(auth->calls.value(0), c.call);
        EXPECT_EQ(auth->calls.size(), c.call.isEmpty() ? 0 : 1);
        EXPECT_EQ(error(), c.error);
        EXPECT_FALSE(flow->form()->submitting());
    }
}

TEST_F(AuthFlowTest, StepsChangeOnlyByTheirExactNamesAndEveryAuthActionIsConsumed)
{
    start();
    // The error is planted to show whether a step change took place: unknown step names leave it
    // standing, and the change to "forgot" clears it.
    flow->form()->setError(AccountError::badCredentials);
    EXPECT_TRUE(flow->handle(u"auth.mode:SIGNUP"_qs));
    EXPECT_TRUE(flow->handle(u"auth.mode:nowhere"_qs));
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::signIn);
    EXPECT_EQ(error(), u"badCredentials");
    EXPECT_TRUE(flow->handle(u"auth.mode:forgot"_qs));
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::forgot);
    EXPECT_EQ(error(), QString());
    EXPECT_TRUE(flow->handle(u"auth.close"_qs));
    EXPECT_EQ(closed, 1);
    // An unknown name under "auth." is reported as not handled, unlike an unknown step after
    // "auth.mode:", which is consumed without effect.
    EXPECT_FALSE(flow->handle(u"auth.other"_qs));
    EXPECT_FALSE(flow->handle(u"settings-sign-in"_qs));
}

TEST_F(AuthFlowTest, SignUpOnTheDefaultServerVerifiesAndCountsTheCooldownDownOnFakeTime)
{
    start(true);
    // The third field is the referral code, and it reaches the callback without its surrounding
    // spaces.
    flow->handle(submit({u"new@b.c"_qs, u"abcdefghijkl"_qs, u" REF1 "_qs}));
    settle();
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::verify);
    EXPECT_EQ(flow->form()->email(), u"new@b.c");
    EXPECT_EQ(referrals, QStringList{u"REF1"_qs});
    // The account still has to be verified, so the screen stays open and moves to the verify step.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(flow->form()->cooldown(), 60);
    // A resend while the cooldown runs sends nothing.
    flow->handle(u"auth.resend"_qs);
    settle();
    EXPECT_EQ(auth->calls.size(), 1);
    // The cooldown starts at 60 and loses one a second, so 59 ticks leave 1 and resending is still
    // refused; the tick after that brings it to 0.
    for (int tick = 0; tick < 59; ++tick)
        tester.pump(Duration::fromSeconds(1));
    EXPECT_EQ(flow->form()->cooldown(), 1);
    EXPECT_FALSE(flow->form()->canResend());
    tester.pump(Duration::fromSeconds(1));
    EXPECT_EQ(flow->form()->cooldown(), 0);
    flow->handle(u"auth.resend"_qs);
    settle();
    EXPECT_EQ(auth->calls.value(1), u"resend new@b.c");
    // A resend that went out starts the full cooldown again.
    EXPECT_EQ(flow->form()->cooldown(), 60);
}

TEST_F(AuthFlowTest, AnEmptyReferralCodeIsNotPassedOn)
{
    start(true);
    // Three spaces trim to nothing, so the referral callback must not run at all, not even with an
    // empty code.
    flow->handle(submit({u"new@b.c"_qs, u"abcdefghijkl"_qs, u"   "_qs}));
    settle();
    EXPECT_TRUE(referrals.isEmpty());
}

TEST_F(AuthFlowTest, AnOwnServerSignUpSignsInAtOnceOrWaitsForApproval)
{
    start(true);
    // Answers are used in the order of the requests: the first one accepts the sign-up, the second
    // one refuses the login that follows it.
    auth->answers = {{true, {}}, {false, AccountError::pendingApproval}};
    flow->handle(submit({u"a@own"_qs, u"abcdefghijkl"_qs, u""_qs, u" https://own "_qs,
                         u" boot "_qs}));
    settle();
    // With an own server the set-up code " boot " counts and is sent trimmed, and the same address
    // and password then go into the login without another submit.
    EXPECT_EQ(auth->calls,
              (QStringList{u"signup boot a@own abcdefghijkl https://own"_qs,
                           u"login a@own abcdefghijkl https://own"_qs}));
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::pending);
    EXPECT_EQ(flow->form()->email(), u"a@own");
    EXPECT_EQ(closed, 0);

    auth->calls.clear();
    start(true);
    // Both requests succeed here, so the flow closes the screen itself.
    auth->answers = {{true, {}}, {true, {}}};
    flow->handle(submit({u"a@own"_qs, u"abcdefghijkl"_qs, u""_qs, u"https://own"_qs}));
    settle();
    EXPECT_EQ(closed, 1);

    start(true);
    // The account now exists but the login fails for a reason other than approval, so the form
    // falls back to the sign-in step and shows that error there.
    auth->answers = {{true, {}}, {false, AccountError::badCredentials}};
    flow->handle(submit({u"a@own"_qs, u"abcdefghijkl"_qs, u""_qs, u"https://own"_qs}));
    settle();
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::signIn);
    EXPECT_EQ(error(), u"badCredentials");
}

TEST_F(AuthFlowTest, AFailureWithoutAnAnswerClearsSubmittingAndSaysSignInFailed)
{
    start();
    // The gate holds the fake's answer back, which makes the time between request and answer
    // visible: submitting must be true until it opens.
    auth->gate.emplace();
    // A failure that names no error; the flow has to supply one, or the form would stop without
    // saying why.
    auth->answers = {{false, std::nullopt}};
    flow->handle(submit({u"a@b.c"_qs, u"pw"_qs}));
    settle();
    EXPECT_TRUE(flow->form()->submitting());
    auth->gate->set(true);
    settle();
    EXPECT_FALSE(flow->form()->submitting());
    EXPECT_EQ(error(), u"signInFailed");
}

TEST_F(AuthFlowTest, AnAnswerAfterTheScreenClosedChangesNothing)
{
    start();
    auth->gate.emplace();
    flow->handle(submit({u"a@b.c"_qs, u"pw"_qs}));
    settle();
    // Keeps the form alive past its flow, so the test can look at what a late answer did to it.
    const std::shared_ptr<AuthFormController> form = flow->form();
    flow.reset();
    auth->gate->set(true);
    settle();
    // Submitting is still true because the late answer no longer reaches the form; a flow that
    // went on after its end would have cleared it or closed the screen.
    EXPECT_TRUE(form->submitting());
    EXPECT_EQ(closed, 0);
}

// Walks one flow through forgot, reset and back to sign-in, so each block starts from the step the
// one before left behind.
TEST_F(AuthFlowTest, ForgotAndResetCheckTheirFieldsAndMoveBetweenSteps)
{
    start();
    flow->handle(u"auth.forgot:   "_qs);
    settle();
    EXPECT_EQ(error(), u"emailRequired");
    // A blank address is caught in the form, before any request is made.
    EXPECT_TRUE(auth->calls.isEmpty());

    flow->handle(u"auth.forgot: a@b.c "_qs);
    settle();
    EXPECT_EQ(auth->calls.value(0), u"forgot a@b.c");
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::reset);
    EXPECT_EQ(flow->form()->cooldown(), 60);

    // The payload is the token, then the new password. The token is checked first: a blank one is
    // reported even though the password is long enough.
    flow->handle(u"auth.reset:[\"  \", \"abcdefghijkl\"]"_qs);
    EXPECT_EQ(error(), u"resetTokenInvalid");
    flow->handle(u"auth.reset:[\"tok\", \"short\"]"_qs);
    EXPECT_EQ(error(), u"weakPassword");
    flow->handle(u"auth.reset:[\" tok \", \"abcdefghijkl\"]"_qs);
    settle();
    // The session takes the two the other way round, password before token, and only the token is
    // trimmed.
    EXPECT_EQ(auth->calls.value(1), u"reset abcdefghijkl tok");
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::signIn);
    EXPECT_EQ(error(), QString());

    // A refused reset e-mail keeps the step and takes the session's error, or the rate limit.
    auth->answers = {{false, std::nullopt}};
    // The refusal names no error, so the form falls back to the rate limit, and the step stays at
    // sign-in.
    flow->handle(u"auth.forgot:a@b.c"_qs);
    settle();
    EXPECT_EQ(flow->form()->mode(), AuthFormMode::signIn);
    EXPECT_EQ(error(), u"emailRateLimited");
}

TEST_F(AuthFlowTest, TheCooldownTakesWholeSecondsAndNeverGoesBelowZero)
{
    AuthFormController form(QString(), AuthFormMode::verify, QString());
    // Durations count microseconds here: 2,900,000 is 2.9 seconds, and the part of a second is cut
    // off, not rounded up to 3.
    form.startCooldown(Duration{2'900'000});
    EXPECT_EQ(form.cooldown(), 2);
    form.startCooldown(Duration{-5});
    EXPECT_EQ(form.cooldown(), 0);
    EXPECT_TRUE(form.canResend());
    // Lets three seconds pass to show that no tick left over from the first cooldown takes the
    // counter below zero.
    tester.pump(Duration::fromSeconds(3));
    EXPECT_EQ(form.cooldown(), 0);
}

// ---- Settings actions

class SettingsActionsTest : public ::testing::Test {
protected:
    // Runs one action through the handler and then pumps, so that the session's answer has arrived
    // when the caller looks. Opening the sign-in screen is noted in the same list as the session's
    // calls, which also records their order.
    bool act(const QString& action)
    {
        const bool taken = handleSettingsAction(
            {.session = auth,
             .keymap = &keymap,
             .platform = settingsPlatformHandlers(),
             .signIn = [this] { auth->calls << u"screen signIn"_qs; },
             .resent = [this](bool sent) { toasts << (sent ? u"sent"_qs : u"refused"_qs); }},
            action);
        for (int i = 0; i < 3; ++i)
            tester.pump();
        return taken;
    }

    tk::ViewTester tester;
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    KeymapController keymap{nullptr};
    QStringList toasts;
};

TEST_F(SettingsActionsTest, PlatformPrefixesAreConsumedAndOthersGoOn)
{
    struct Case {
        const char16_t* action;
        bool taken;
    };
    // Some names match by prefix and others as a whole: "server.anything" is taken for its prefix,
    // while "referral.other" is not, although "referral.reload" is. "billing:" is taken even with
    // nothing after it.
    for (const Case& c : std::vector<Case>{{u"billing:x", true},
                                           {u"billing:", true},
                                           {u"select-workspace:w1", true},
                                           {u"create-workspace:Team", true},
                                           {u"referral.reload", true},
                                           {u"referral.other", false},
                                           {u"server.anything", true},
                                           {u"keymap:cancel", true},
                                           {u"account.password:[]", true},
                                           {u"open-palette", false},
                                           {u"settings", false}}) {
        EXPECT_EQ(act(QString::fromUtf16(c.action)), c.taken) << QString::fromUtf16(c.action).toStdString();
    }
    // Being consumed is not the same as being sent: the password action with an empty list is
    // taken, but no request follows.
    EXPECT_TRUE(auth->calls.isEmpty());
}

TEST_F(SettingsActionsTest, APasswordChangeNeedsTwoNonEmptyTextsAndNoLengthRule)
{
    // Not a list, too few texts, or an empty text in either place: each of these is dropped
    // without a request.
    for (const char16_t* payload :
         {u"not json", u"[\"only\"]", u"[\"\", \"new\"]", u"{\"a\": 1}", u"[\"cur\", \"\"]"})
        act(u"account.password:"_qs + QString::fromUtf16(payload));
    EXPECT_TRUE(auth->calls.isEmpty());
    act(u"account.password:[\" cur \", \"n\"]"_qs);
    act(u"account.password:[12, 34]"_qs);
    // The double spaces come from " cur ", which is sent as typed. A one-letter password passes
    // and numbers count as their text; refusing a weak password is left to the session.
    EXPECT_EQ(auth->calls, (QStringList{u"change  cur  n"_qs, u"change 12 34"_qs}));
}

TEST_F(SettingsActionsTest, ResendNeedsAnAccountEmailAndReportsTheAnswer)
{
    act(u"account.resend"_qs);
    // Without an account e-mail there is nobody to send to, so there is neither a request nor a
    // toast.
    EXPECT_TRUE(auth->calls.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
    auth->current.account = u"me@b.c"_qs;
    act(u"account.resend"_qs);
    // Queued only for the second resend; the first one got the fake's default answer, a success.
    auth->answers = {{false, AccountError::emailRateLimited}};
    act(u"account.resend"_qs);
    EXPECT_EQ(auth->calls, (QStringList{u"resend me@b.c"_qs, u"resend me@b.c"_qs}));
    EXPECT_EQ(toasts, (QStringList{u"sent"_qs, u"refused"_qs}));
}

TEST_F(SettingsActionsTest, SignInAndSignOutReachTheSession)
{
    act(u"settings-sign-in"_qs);
    act(u"settings-sign-out"_qs);
    EXPECT_EQ(auth->calls, (QStringList{u"screen signIn"_qs, u"signOut"_qs}));
}

TEST_F(SettingsActionsTest, KeymapCapturesGoToTheKeyMap)
{
    act(u"keymap:capture:palette"_qs);
    EXPECT_EQ(keymap.capturing(), u"palette");
    act(u"keymap:cancel"_qs);
    // Cancelling leaves no binding waiting for keys, which reads as an empty name.
    EXPECT_EQ(keymap.capturing(), QString());
}

// ---- The sign-in screen

TEST(AuthScreenTest, EscapeClosesTheSignInScreenAsItsCloseButtonDoes)
{
    // Escape must work on both paths: with the focus where it is when the screen opens, and with
    // it inside a text field, which sees the key first.
    for (const bool inField : {false, true}) {
        SCOPED_TRACE(inField ? "from inside its field" : "as it opens");
        tk::ViewTester tester;
        int closed = 0;
        const tk::ViewPtr screen = tk::make<AiAuthScreen>(
            {.session = std::make_shared<FakeAuth>(),
             .close = [&closed] { ++closed; },
             .chromeLoader = [](QString) -> Task<std::optional<QString>> {
                 // A small document with one field stands in for the real one, so there is
                 // something to focus in the second round.
                 co_return u"Column\n  Text 'sign in'\n  TextField name:'email'"_qs;
             }});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [screen](tk::BuildContext&, const tk::AnimationPtr&) { return screen; }});
        tester.pumpView(
            tk::make<tk::MaterialApp>({.home = tk::make<tk::Navigator>({.initialRoutes = {page}})}),
            tk::Size{900, 700});
        tester.pumpAndSettle();
        if (inField) {
            // A focused field's caret blinks: frames, not a settled tree.
            tester.tap(tk::Finder::byType<tk::EditableText>());
            tester.pump();
        }
        // Makes sure that the tap itself closed nothing, so the count below belongs to Escape
        // alone.
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::escape));
        tester.pump();
        EXPECT_EQ(closed, 1);
        (void)tester.sendKey(tk::LogicalKeyboardKey::arrowDown);
        tester.pump();
        EXPECT_EQ(closed, 1) << "other keys do not close it";
    }
}

// ---- The settings screen

constexpr char16_t kSettingsDoc[] = uR"(Column
  Text {'start ' + startSection}
  Dialog id:'create-workspace'
    Text 'create dialog'
)";

class SettingsScreenTest : public ::testing::Test {
protected:
    // Shows the settings screen for one set of route parameters, either with the small document
    // above or, when `withDocument` is false, with the page the screen builds itself.
    void show(QMap<QString, QString> query, bool withDocument = true)
    {
        const bool doc = withDocument;
        const tk::ViewPtr screen = tk::make<RouteDataScope>(
            {.queryParameters = std::move(query),
             .child = tk::make<AiSettingsScreen>(
                 {.session = auth,
                  .chromeLoader = [doc](QString) -> Task<std::optional<QString>> {
                      // No document makes the screen fall back to its native page.
                      if (!doc)
                          co_return std::nullopt;
                      co_return QString::fromUtf16(kSettingsDoc);
                  }})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [screen](tk::BuildContext&, const tk::AnimationPtr&) { return screen; }});
        // A new tree for each route, as a new screen would be.
        tester.pumpView(tk::make<tk::SizedBox>({}));
        tester.pumpView(
            tk::make<tk::MaterialApp>({.home = tk::make<tk::Navigator>({.initialRoutes = {page}})}),
            tk::Size{1200, 900});
        tester.pumpAndSettle();
    }
    tk::Finder label(const QString& text) const
    {
        return tk::Finder::byPredicate(text, [text](const tk::Element& e) {
            // The cast keeps the match to Text views, so another kind of view that reports the
            // same text is not tapped by mistake.
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }
    void tapLabel(const QString& text)
    {
        tester.tap(label(text));
        tester.pumpAndSettle();
    }
    // Answers yes or no, so a test can also expect that a text is absent; several matches count as
    // shown.
    bool shows(const QString& text) const
    {
        return !tester
                    .findAll(tk::Finder::byPredicate(text, [text](const tk::Element& e) {
                        return dynamic_cast<const tk::Text*>(&e.view()) &&
                               e.view().shownText() == text;
                    }))
                    .empty();
    }

    tk::ViewTester tester;
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
};

TEST_F(SettingsScreenTest, TheRouteChoosesTheStartSectionAndTheCreateDialog)
{
    // Asking for the dialog alone is not enough: the section falls back to "account", and the
    // create dialog belongs to the workspaces section.
    show({{u"dialog"_qs, u"create"_qs}});
    EXPECT_TRUE(shows(u"start account"_qs));
    EXPECT_FALSE(shows(u"create dialog"_qs));

    // A section name is handed to the document as it stands, even one that no section has.
    show({{u"section"_qs, u"nowhere"_qs}});
    EXPECT_TRUE(shows(u"start nowhere"_qs));

    show({{u"section"_qs, u"workspaces"_qs}, {u"dialog"_qs, u"create"_qs}});
    EXPECT_TRUE(shows(u"start workspaces"_qs));
    EXPECT_TRUE(shows(u"create dialog"_qs));
}

TEST_F(SettingsScreenTest, TheNativePageShowsTheAccountAndItsSaveBarComesAndGoes)
{
    show({}, false);
    EXPECT_TRUE(shows(u"Not signed in"_qs));
    EXPECT_TRUE(shows(u"Account"_qs));
    // Models: a toggle shows the save bar; Save and Cancel both hide it, the toggle stays.
    tapLabel(u"Models"_qs);
    EXPECT_TRUE(shows(u"UI generation"_qs));
    EXPECT_TRUE(shows(u"Local"_qs));
    EXPECT_FALSE(shows(u"Unsaved changes"_qs));
    tester.tap(tk::Finder::byType<SettingsToggle>());
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Unsaved changes"_qs));
    // The second tap puts the toggle back to its first state, yet the bar stays: it tells that
    // something was touched, not that a value differs.
    tester.tap(tk::Finder::byType<SettingsToggle>());
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Unsaved changes"_qs));
    for (const char16_t* button : {u"Save", u"Cancel"}) {
        tapLabel(QString::fromUtf16(button));
        EXPECT_FALSE(shows(u"Unsaved changes"_qs));
        // Brings the bar back, so the next button again has something to hide and the last round
        // ends with it shown.
        tester.tap(tk::Finder::byType<SettingsToggle>());
        tester.pumpAndSettle();
        EXPECT_TRUE(shows(u"Unsaved changes"_qs));
    }
    tapLabel(u"Sign out"_qs);
    EXPECT_EQ(auth->calls, QStringList{u"signOut"_qs});
}

TEST_F(SettingsScreenTest, TheNativeChangePasswordSendsBothTextsAsTheDocumentWould)
{
    show({}, false);
    // The focused field's caret blinks: frames, not a settled tree.
    const auto frames = [this] {
        // 30 frames of 16 ms make 480 ms, within which the dialog has to be open after the first
        // tap and gone after the second.
        for (int i = 0; i < 30; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    };
    tester.tap(label(u"Change password"_qs));
    frames();
    const std::vector<tk::Element*> fields = tester.findAll(tk::Finder::byType<tk::EditableText>());
    // An ASSERT, because the lines below index both fields and would read past the end if one were
    // missing.
    ASSERT_EQ(fields.size(), 2u);
    // The fields come in the order they are laid out: the current password first, then the new
    // one.
    static_cast<const tk::EditableText&>(fields[0]->view()).props().controller->setText(u"old pw"_qs);
    static_cast<const tk::EditableText&>(fields[1]->view()).props().controller->setText(u"n"_qs);
    tester.tap(label(u"Change"_qs));
    frames();
    EXPECT_EQ(auth->calls, QStringList{u"change old pw n"_qs});
    // Sending also closes the dialog, so no text field is left on the page.
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::EditableText>()).empty());
}

// ---- The support request

QuorlPickedFile fileOf(const QString& name, std::int64_t size, const QString& mime,
                       QByteArray bytes = {})
{
    // The stated size is independent of the content, so a test can claim a file of 25 MiB without
    // holding one. The opener captures the bytes by value, because it runs after this function has
    // returned.
    return {name, mime, size, [bytes] {
                auto buffer = std::make_unique<QBuffer>();
                buffer->setData(bytes);
                // Handed over already open; the preview reader opens a device only when it is
                // still closed.
                buffer->open(QIODevice::ReadOnly);
                return std::unique_ptr<QIODevice>(std::move(buffer));
            }};
}

class SupportTest : public ::testing::Test {
protected:
    SupportTest()
    {
        // The desk's functions read the fixture's members when they are called, so a test can
        // change `picked` or `signedIn` later. The constructor of the controller already draws the
        // first id, "rid1". With `offered` left empty, support counts as offered.
        support = std::make_shared<SupportController>(SupportDesk{
            .identity = [this] { return SupportIdentity{.email = u"me@b.c"_qs, .signedIn = signedIn}; },
            .offered = {},
            .context = [] { return *decodeJson(u"{\"os\": {\"name\": \"linux\"}}"); },
            .pickFiles = [this]() -> Task<std::vector<QuorlPickedFile>> { co_return picked; },
            .upload = [this](QuorlPickedFile file) -> Task<Result<QString>> {
                uploads << file.name;
                // A file whose name starts with "bad" is the way a test asks for a failed upload.
                if (file.name.startsWith(u"bad"))
                    co_return fail(u"support.rejected"_qs, u"HTTP 400"_qs);
                co_return u"att-"_qs + file.name;
            },
            .submit = [this](SupportTicket ticket) -> Task<Result<QString>> {
                tickets.push_back(ticket);
                // Counted after the push, so the first ticket is "T-1".
                co_return u"T-"_qs + QString::number(tickets.size());
            },
            .newRequestId = [this]() -> QString { return u"rid"_qs + QString::number(++ids); }});
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tester.pump();
    }
    bool act(const QString& action)
    {
        // Goes through the action handler, as a document would, so the tests cover the parsing of
        // the payload together with the controller. `sent` collects the ticket numbers it reports.
        const bool taken = handleSupportAction(*support, action, u"en"_qs,
                                               [this](const QString& t) { sent << t; });
        settle();
        return taken;
    }
    // Reads one entry of the published view and not the controller's members, so the names a
    // document relies on are tested too.
    Value view(const char16_t* key) const { return support->toMarkup().toMap()->value(Value(QString::fromUtf16(key))); }

    tk::ViewTester tester;
    std::shared_ptr<SupportController> support;
    std::vector<QuorlPickedFile> picked;
    QStringList uploads;
    std::vector<SupportTicket> tickets;
    QStringList sent;
    bool signedIn = true;
    int ids = 0;
};

TEST_F(SupportTest, SizeLabelsFollowTheirThresholds)
{
    EXPECT_EQ(supportSizeLabel(0), u"0 B");
    EXPECT_EQ(supportSizeLabel(1023), u"1023 B");
    EXPECT_EQ(supportSizeLabel(1024), u"1 KB");
    EXPECT_EQ(supportSizeLabel(1536), u"2 KB");
    EXPECT_EQ(supportSizeLabel(1024 * 1024 - 1), u"1024 KB");
    EXPECT_EQ(supportSizeLabel(1024 * 1024), u"1.0 MB");
    // One byte above the attachment limit: 26,214,401 / 1,048,576 is a little over 25 and still
    // rounds to "25.0".
    EXPECT_EQ(supportSizeLabel(26'214'401), u"25.0 MB");
}

TEST_F(SupportTest, AttachKeepsTenFilesMarksTheTooLargeAndPreviewsImages)
{
    // Three edges in one pick: an image type in upper case, a file of exactly the largest size,
    // and one that is a single byte larger.
    picked = {fileOf(u"shot.png"_qs, 4, u"image/PNG"_qs, "\x89PNG"),
              fileOf(u"exact.bin"_qs, kSupportMaxFileBytes, u"application/octet-stream"_qs),
              fileOf(u"big.png"_qs, kSupportMaxFileBytes + 1, u"image/png"_qs)};
    act(u"support.attach"_qs);
    const ValueList attachments = *view(u"attachments").toList();
    ASSERT_EQ(attachments.size(), 3u);
    const auto field = [&](int i, const char16_t* key) {
        return attachments[std::size_t(i)].toMap()->value(Value(QString::fromUtf16(key)));
    };
    EXPECT_EQ(field(0, u"previewKey").toString(), u"support:0");
    EXPECT_EQ(field(0, u"imageIndex").toInt(), 0);
    EXPECT_EQ(field(1, u"status").toString(), u"ready");
    // The limit itself is allowed and one byte more is not. Although it is an image, the large
    // file is not read, so it has no key and no place among the images.
    EXPECT_EQ(field(2, u"status").toString(), u"tooLarge");
    EXPECT_EQ(field(2, u"previewKey").toString(), QString());
    EXPECT_EQ(field(2, u"imageIndex").toInt(), -1);
    EXPECT_EQ(support->previewBytes(u"support:0"_qs), QByteArray("\x89PNG"));
    // A key without the "support:" prefix is answered with none before the list is searched.
    EXPECT_FALSE(support->previewBytes(u"other:0"_qs));

    // 3 + 5 of 7 picked leaves room for 2 more; then nothing more is added.
    picked.assign(7, fileOf(u"f.txt"_qs, 1, u"text/plain"_qs));
    // Three files are held, which leaves room for seven, so all seven fit and the count is exactly
    // ten. The pick after that finds no room.
    act(u"support.attach"_qs);
    EXPECT_EQ(view(u"attachmentCount").toInt(), 10);
    EXPECT_FALSE(view(u"canAttach").toBool());
    act(u"support.attach"_qs);
    EXPECT_EQ(view(u"attachmentCount").toInt(), 10);
}

// The payload is a list of topic, message and marks. The message must be there and not be blank; a
// topic of null becomes an empty one; marks that are not a list are ignored, and numbers among
// them turn into their text, 2.5 into "2.5".
TEST_F(SupportTest, SendPayloadsAreReadAsThePartSays)
{
    struct Case {
        QString payload;
        bool sends;
        QString topic;
        QString message;
        QStringList marks;
    };
    const std::vector<Case> cases = {
        {u"[]"_qs, false, {}, {}, {}},
        {u"[\"x\"]"_qs, false, {}, {}, {}},
        {u"not json"_qs, false, {}, {}, {}},
        {u"[\"t\", \"   \"]"_qs, false, {}, {}, {}},
        {u"[null, \"m\"]"_qs, true, u""_qs, u"m"_qs, {}},
        {u"[\" t \", \" m \", \"no list\"]"_qs, true, u"t"_qs, u"m"_qs, {}},
        {u"[\"t\", \"m\", [1, 2.5, \"s\"]]"_qs, true, u"t"_qs, u"m"_qs,
         {u"1"_qs, u"2.5"_qs, u"s"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        tickets.clear();
        // An unusable payload is still consumed, so no other handler gets to see it.
        EXPECT_TRUE(act(u"support.send:"_qs + c.payload));
        // Ends the test on a mismatch, because the checks below read the first ticket.
        ASSERT_EQ(tickets.size(), c.sends ? 1u : 0u);
        if (!c.sends)
            continue;
        EXPECT_EQ(tickets[0].topic, c.topic);
        EXPECT_EQ(tickets[0].message, c.message);
        // Without marks, send leaves the desk's context as it is, so there is no list under this
        // name and `got` stays empty.
        const Value marks = tickets[0].context.toMap()->value(Value(u"marks"_qs));
        QStringList got;
        if (marks.isList())
            for (const Value& m : *marks.toList())
                got << m.toString();
        EXPECT_EQ(got, c.marks);
        EXPECT_EQ(tickets[0].locale, u"en");
    }
    EXPECT_FALSE(act(u"support.nothing"_qs));
    EXPECT_FALSE(act(u"help.send:[]"_qs));
}

// SupportController::send does not look at the identity, so it is the action handler that has to
// stop a signed-out person before calling it.
TEST_F(SupportTest, ASignedOutSendDoesNothingAndShowsNothing)
{
    signedIn = false;
    EXPECT_TRUE(act(u"support.send:[\"t\", \"m\"]"_qs));
    EXPECT_TRUE(tickets.empty());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(SupportTest, UploadsComeFirstAndAFailedOneHoldsTheTicketBack)
{
    picked = {fileOf(u"a.txt"_qs, 3, u"text/plain"_qs), fileOf(u"bad.txt"_qs, 3, u"text/plain"_qs)};
    act(u"support.attach"_qs);
    act(u"support.send:[\"t\", \"m\"]"_qs);
    // Both files were tried, in list order, although only the first one succeeded.
    EXPECT_EQ(uploads, (QStringList{u"a.txt"_qs, u"bad.txt"_qs}));
    EXPECT_TRUE(tickets.empty());
    EXPECT_EQ(view(u"failure").toString(), u"rejected");
    EXPECT_FALSE(view(u"pending").toBool());

    // Position 1 is the file that failed. With it gone, the one left is already uploaded and the
    // ticket can go out.
    act(u"support.remove:1"_qs);
    act(u"support.send:[\"t\", \"m\"]"_qs);
    // The uploaded one is not sent again.
    EXPECT_EQ(uploads.size(), 2);
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].attachmentIds, QStringList{u"att-a.txt"_qs});
    EXPECT_EQ(sent, QStringList{u"T-1"_qs});
    EXPECT_EQ(view(u"sentTicketId").toString(), u"T-1");
    // A sent ticket takes its files along, so the form is empty for the next message.
    EXPECT_EQ(view(u"attachmentCount").toInt(), 0);
}

TEST_F(SupportTest, ATooLargeFileKeepsTheTicketFromBeingSent)
{
    picked = {fileOf(u"huge.bin"_qs, kSupportMaxFileBytes + 1, u"application/zip"_qs)};
    act(u"support.attach"_qs);
    act(u"support.send:[\"t\", \"m\"]"_qs);
    // No upload was tried, so the failure below does not come from the desk; send supplies it
    // itself. The ticket stays back until the person removes the file.
    EXPECT_TRUE(uploads.isEmpty());
    EXPECT_TRUE(tickets.empty());
    EXPECT_EQ(view(u"failure").toString(), u"rejected");
}

TEST_F(SupportTest, RemoveIgnoresIndexesOutOfRangeAndTexts)
{
    picked = {fileOf(u"a.txt"_qs, 3, u"text/plain"_qs)};
    act(u"support.attach"_qs);
    // Each of these is consumed but removes nothing. "x" and the empty text are no numbers, and
    // "1" is one past the last file of a list that holds a single one.
    for (const char16_t* index : {u"x", u"-1", u"1", u""})
        EXPECT_TRUE(act(u"support.remove:"_qs + QString::fromUtf16(index)));
    EXPECT_EQ(view(u"attachmentCount").toInt(), 1);
    act(u"support.remove:0"_qs);
    EXPECT_EQ(view(u"attachmentCount").toInt(), 0);
}

// Two messages in a row share the id drawn at construction; only "support.new" draws another. The
// ticket numbers go on counting, as they come from the desk and not from the request id.
TEST_F(SupportTest, TheRequestIdStaysUntilANewRequestIsStarted)
{
    act(u"support.send:[\"t\", \"one\"]"_qs);
    act(u"support.send:[\"t\", \"two\"]"_qs);
    act(u"support.new"_qs);
    act(u"support.send:[\"t\", \"three\"]"_qs);
    ASSERT_EQ(tickets.size(), 3u);
    EXPECT_EQ(tickets[0].requestId, u"rid1");
    EXPECT_EQ(tickets[1].requestId, u"rid1");
    EXPECT_EQ(tickets[2].requestId, u"rid2");
    EXPECT_EQ(view(u"sentTicketId").toString(), u"T-3");
}

// The flag chooses the language, true for Russian, and the ticket number has to appear in both
// sentences.
TEST(SupportSentMessage, NamesTheTicketInEitherLanguage)
{
    EXPECT_EQ(supportSentMessage(u"42"_qs, false), u"Request 42 sent to support");
    EXPECT_EQ(supportSentMessage(u"42"_qs, true), u"Заявка 42 отправлена в службу поддержки");
}

} // namespace
} // namespace quorl::testing
