// The settings, sign-in, help and publications documents with their data elements: each is
// shown as the studio shows it, without falling back, and says what its state holds.

#include "ai_ui/auth/auth_form_controller.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/publications_data.h"
#include "ai_ui/data/settings_data.h"
#include "ai_ui/keymap/keymap_actions.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/support/support_controller.h"

#include "editor_core/project_builds_session.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "ai_ui/data/studio_screen_elements.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "render/element_register.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

QString accountDocument(const char* name)
{
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SettingsAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext&, bool) override {}
    void addAccount(tk::BuildContext&) override {}
    void signOut() override {}
    void switchAccount(const QString&) override {}
    AccountState current;
};

class NoPublished final : public PlatformPublicationsController {
public:
    const std::vector<Publication>& publications() const override { return list; }
    bool loading() const override { return false; }
    std::optional<QString> error() const override { return std::nullopt; }
    void load() override {}
    void unpublish(const Publication&) override {}
    Task<bool> saveArtifactTo(PublicationApp, QString, Progress) override { co_return false; }
    std::vector<Publication> list;
};

class AccountDocumentsTest : public ::testing::Test {
protected:
    AccountDocumentsTest()
    {
        publications->controller = published;
        publications->transfers = std::make_shared<Transfers>();
        publications->savedFiles = std::make_shared<SavedFiles>();
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<KeymapDataBuilder>([this] { return keymap; }),
             std::make_shared<EditorSettingsDataBuilder>(auth, std::nullopt),
             std::make_shared<AuthFormDataBuilder>(),
             std::make_shared<PublicationsDataBuilder>(publications),
             hostSlotBuilder(std::make_shared<StudioScreenServices>())});
    }
    ~AccountDocumentsTest() override { setActiveAuthForm(nullptr); }

    void show(const char* document, std::vector<std::pair<QString, Value>> variables = {})
    {
        const QString text = accountDocument(document);
        ASSERT_FALSE(text.isEmpty()) << document;
        tester.pumpView(
            tk::make<tk::AppRoot>(
                {.child = tk::make<ChromeSurface>(
                     {.load = [text]() -> Task<std::optional<QString>> { co_return text; },
                      .fallback =
                          [](tk::BuildContext&) {
                              return tk::make<tk::Text>({.data = u"native"_qs});
                          },
                      .path = u"chrome/test.quorl"_qs,
                      .variables = std::move(variables),
                      .onAction =
                          [this](const QString& action) {
                              actions << action;
                              return handleKeymapAction(action, *keymap);
                          }})}),
            tk::Size{1400, 1000});
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }
    bool shows(const QString& text) const
    {
        return !tester
                    .findAll(tk::Finder::byPredicate(text, [text](const tk::Element& e) {
                        return dynamic_cast<const tk::Text*>(&e.view()) &&
                               e.view().shownText() == text;
                    }))
                    .empty();
    }
    void tapText(const QString& text)
    {
        tester.tap(tk::Finder::byPredicate(text, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        }));
        settle();
    }

    tk::ViewTester tester;
    std::shared_ptr<SettingsAccount> auth = std::make_shared<SettingsAccount>();
    std::shared_ptr<KeymapController> keymap = std::make_shared<KeymapController>(nullptr);
    std::shared_ptr<NoPublished> published = std::make_shared<NoPublished>();
    std::shared_ptr<PublicationsServices> publications = std::make_shared<PublicationsServices>();
    QStringList actions;
};

TEST_F(AccountDocumentsTest, SettingsShowsTheAccountAndRefusesATakenCombination)
{
    show("chrome/settings.quorl", {{u"startSection"_qs, Value(u"account"_qs)}});
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"Not signed in"_qs));
    EXPECT_TRUE(shows(u"Sign in"_qs));
    // Sections the account does not offer are left out.
    EXPECT_FALSE(shows(u"Workspaces"_qs));
    EXPECT_FALSE(shows(u"Billing"_qs));

    tapText(u"Keyboard"_qs);
    // Each binding by what it does, not by its id.
    EXPECT_TRUE(shows(u"Command palette"_qs));
    EXPECT_TRUE(shows(u"Show or hide the right panel"_qs));
    EXPECT_FALSE(shows(u"palette"_qs));
    EXPECT_TRUE(shows(u"Ctrl+K"_qs));
    // The first "Change" is the palette's.
    tester.tap(tk::Finder::byPredicate(u"first Change"_qs, [seen = false](const tk::Element& e) mutable {
        const bool match = dynamic_cast<const tk::Text*>(&e.view()) &&
                           e.view().shownText() == u"Change"_qs && !seen;
        seen = seen || match;
        return match;
    }));
    settle();
    EXPECT_EQ(actions.value(0), u"keymap:capture:palette");
    EXPECT_EQ(keymap->capturing(), u"palette");
    EXPECT_TRUE(shows(u"Press the new combination for Command palette — Esc cancels."_qs));
    keymap->captureStroke(*KeyStroke::parse(u"mod+s"_qs));
    settle();
    EXPECT_TRUE(shows(u"Уже занято: editorSave"_qs));
    keymap->captureStroke(*KeyStroke::parse(u"mod+shift+k"_qs));
    settle();
    EXPECT_TRUE(shows(u"Ctrl+Shift+K"_qs));
    EXPECT_TRUE(shows(u"Reset"_qs));
}

TEST_F(AccountDocumentsTest, TheSignInDocumentFollowsTheFormsStepAndError)
{
    auto form = std::make_shared<AuthFormController>(u"me@b.c"_qs, AuthFormMode::signIn, QString());
    setActiveAuthForm(form);
    show("chrome/auth.quorl");
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"AI"_qs)) << "the product's logo";
    EXPECT_TRUE(shows(u"Forgot the password?"_qs));
    form->setError(AccountError::serverUnreachable);
    settle();
    EXPECT_TRUE(shows(u"The server cannot be reached. Check the address and your connection."_qs));
    form->setMode(AuthFormMode::verify);
    form->startCooldown(Duration::fromSeconds(60));
    settle();
    EXPECT_TRUE(shows(u"Check your mailbox"_qs));
    EXPECT_TRUE(shows(u"Send again in 60 s"_qs));
    tester.pump(Duration::fromSeconds(1));
    settle();
    EXPECT_TRUE(shows(u"Send again in 59 s"_qs));
}

TEST_F(AccountDocumentsTest, TheHelpDocumentListsAttachmentsWithTheirSizes)
{
    SupportController support(SupportDesk{
        .identity = [] { return SupportIdentity{.email = std::nullopt, .signedIn = false}; },
        .offered = {},
        .context = {},
        .pickFiles = []() -> Task<std::vector<QuorlPickedFile>> {
            co_return std::vector<QuorlPickedFile>{
                {u"report.log"_qs, u"text/plain"_qs, 3000, {}}};
        },
        .upload = {},
        .submit = {},
        .newRequestId = {}});
    auto variable = QuorlSubscribeVariable::create(support.toMarkup());
    const Subscription follow =
        support.addListener([&] { variable->setValue(support.toMarkup()); });
    show("chrome/help.quorl", {{u"support"_qs, Value(HostRef(variable))}});
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"Sign in to your platform account to send a request."_qs));
    (void)support.attach();
    settle();
    EXPECT_TRUE(shows(u"report.log"_qs));
    EXPECT_TRUE(shows(u"3 KB"_qs));
    EXPECT_TRUE(shows(u"Attachments (1 of 10, up to 25 MB each)"_qs));
}

TEST_F(AccountDocumentsTest, ThePublicationsDocumentShowsEachPublicationAndItsBuilds)
{
    show("chrome/publications.quorl");
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"Nothing published yet"_qs));
    published->list = {Publication{.projectId = u"p1"_qs,
                                   .projectSlug = u"shop"_qs,
                                   .name = u"Shop"_qs,
                                   .url = u"https://shop.example"_qs,
                                   .apps = {PublicationApp{.projectId = u"p1"_qs,
                                                           .projectSlug = u"shop"_qs,
                                                           .target = u"android"_qs,
                                                           .active = true,
                                                           .revision = u"4"_qs}}}};
    published->notifyListeners();
    settle();
    EXPECT_TRUE(shows(u"Shop"_qs));
    EXPECT_TRUE(shows(u"Published"_qs));
    EXPECT_TRUE(shows(u"Shop · android · rev 4"_qs));
    tapText(u"Download"_qs);
    EXPECT_EQ(actions.value(0), u"download-artifact:p1:android");
}

} // namespace
} // namespace quorl::testing
