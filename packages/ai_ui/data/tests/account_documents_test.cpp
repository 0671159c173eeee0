// The settings, sign-in, help, publications and local-models documents with their data
// elements: each is shown as the studio shows it, without falling back, says what its state holds,
// and speaks the interface's language.

#include "ai_ui/auth/auth_form_controller.h"
#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/publications_data.h"
#include "ai_ui/data/settings_data.h"
#include "ai_ui/keymap/keymap_actions.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/support/support_controller.h"

#include "ai_ui/data/studio_screen_elements.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "editor_builders/local_models_data.h"
#include "editor_builders/services/local_models.h"
#include "editor_core/project_builds_session.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "render/element_register.h"

#include "testing/support/log_capture.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Reads the document from the source directory built into the test, so the texts expected below
// are those of the real documents. A file that cannot be opened gives an empty string, which show
// reports as a failure.
QString accountDocument(const char* name)
{
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An account whose state a test could set directly and whose commands do nothing. Left at its
// default state, it is what the settings document shows as "Not signed in".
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

// Starts with nothing published. The list is a plain public field, so a test that replaces it
// while a document is shown has to call notifyListeners itself.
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

// One model the catalogue offers, not downloaded; the question is not answered yet.
class OfferedModels final : public LocalModelServices {
public:
    const std::vector<LocalModel>& models() const override { return list; }
    QString storeRoot() const override { return u"/models"_qs; }
    LocalModelsConsent consent() const override { return LocalModelsConsent::unasked; }
    std::optional<QString> loadedModel() const override { return std::nullopt; }
    void answerConsent(bool) override {}
    void download(const QString&) override {}
    void cancelDownload(const QString&) override {}
    void remove(const QString&) override {}
    void unloadEngine() override {}
    void chooseStoreRoot() override {}
    // The size is expected on screen as "850 MB", which makes it 850 decimal megabytes.
    std::vector<LocalModel> list{{u"small"_qs, u"Small"_qs, 850'000'000}};
};

class AccountDocumentsTest : public ::testing::Test {
protected:
    AccountDocumentsTest()
    {
        // The services are filled in before the builder below receives them.
        publications->controller = published;
        publications->transfers = std::make_shared<Transfers>();
        publications->savedFiles = std::make_shared<SavedFiles>();
        // The keymap and model builders take a function that reads the fixture's member when
        // called. They capture this fixture, so they are good only while its test runs, and every
        // test registers its own.
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<KeymapDataBuilder>([this] { return keymap; }),
             std::make_shared<EditorSettingsDataBuilder>(auth, std::nullopt),
             std::make_shared<AuthFormDataBuilder>(),
             std::make_shared<PublicationsDataBuilder>(publications),
             makeLocalModelsDataBuilder([this] { return models; }),
             hostSlotBuilder(std::make_shared<StudioScreenServices>())});
    }
    // The active form lives outside the fixture. Clearing it here keeps it from reaching the next
    // test, also when an assertion ended this one early.
    ~AccountDocumentsTest() override { setActiveAuthForm(nullptr); }

    // Puts the document into a ChromeSurface whose loader answers with the text already read. The
    // fallback shows "native", so finding that word on screen means that the document was not
    // shown.
    void show(const char* document, std::vector<std::pair<QString, Value>> variables = {})
    {
        const QString text = accountDocument(document);
        // A fatal assertion leaves only this helper; the calling test goes on after it.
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
                              // Every action is recorded first and then offered to the keymap,
                              // whose answer goes back to the surface. Actions of other parts,
                              // such as a download, can therefore be checked here without being
                              // carried out.
                              actions << action;
                              return handleKeymapAction(action, *keymap);
                          }})}),
            tk::Size{1400, 1000});
        settle();
    }
    // Six frames of 16 ms, 96 ms in all, give loads and rebuilds time to finish while staying well
    // below the one-second step of the countdowns.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }
    // Compares the whole text, so "palette" is not found inside "Command palette". The cast keeps
    // out other kinds of views that may report the same text.
    bool shows(const QString& text) const
    {
        return !tester
                    .findAll(tk::Finder::byPredicate(text, [text](const tk::Element& e) {
                        return dynamic_cast<const tk::Text*>(&e.view()) &&
                               e.view().shownText() == text;
                    }))
                    .empty();
    }
    // Finds its target by the same exact match as shows, then settles, so the caller can check the
    // result at once.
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
    std::shared_ptr<OfferedModels> models = std::make_shared<OfferedModels>();
    // Kept in order of arrival. Tests read it with value(0), which gives an empty string when
    // nothing was sent, so a missing action fails the comparison instead of reading past the end.
    QStringList actions;
};

// Opens the account section, goes to the keyboard section by a tap, and rebinds the palette: first
// to a combination in use, then to a free one.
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
        // The predicate remembers that it has matched, so of the several "Change" texts only the
        // first one visited is accepted and tapped.
        const bool match = dynamic_cast<const tk::Text*>(&e.view()) &&
                           e.view().shownText() == u"Change"_qs && !seen;
        seen = seen || match;
        return match;
    }));
    settle();
    // The tap is checked at both ends: the action the document sent, and the state the keymap
    // reached by handling it.
    EXPECT_EQ(actions.value(0), u"keymap:capture:palette");
    EXPECT_EQ(keymap->capturing(), u"palette");
    EXPECT_TRUE(shows(u"Press the new combination for Command palette — Esc cancels."_qs));
    // This combination belongs to editorSave, so it is refused with the owner's name. The capture
    // must stay open after the refusal, since the next stroke is given without starting a new one.
    keymap->captureStroke(*KeyStroke::parse(u"mod+s"_qs), false);
    settle();
    EXPECT_TRUE(shows(u"Already taken: editorSave"_qs));
    // A free combination is accepted and ends up on screen as "Ctrl+Shift+K", with "mod" shown as
    // Ctrl. The changed binding is then expected to offer "Reset".
    keymap->captureStroke(*KeyStroke::parse(u"mod+shift+k"_qs), false);
    settle();
    EXPECT_TRUE(shows(u"Ctrl+Shift+K"_qs));
    EXPECT_TRUE(shows(u"Reset"_qs));
}

TEST_F(AccountDocumentsTest, TheSignInDocumentFollowsTheFormsStepAndError)
{
    // The builder for the form's data gets no form as an argument, so the form has to be made the
    // active one before the document is shown.
    auto form = std::make_shared<AuthFormController>(u"me@b.c"_qs, AuthFormMode::signIn, QString());
    setActiveAuthForm(form);
    show("chrome/auth.quorl");
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"AI"_qs)) << "the product's logo";
    EXPECT_TRUE(shows(u"Forgot the password?"_qs));
    // From here on the controller is changed while the document stays on screen, which checks that
    // it follows the form and does not only read it at the start.
    form->setError(AccountError::serverUnreachable);
    settle();
    EXPECT_TRUE(shows(u"The server cannot be reached. Check the address and your connection."_qs));
    form->setMode(AuthFormMode::verify);
    form->startCooldown(Duration::fromSeconds(60));
    settle();
    EXPECT_TRUE(shows(u"Check your mailbox"_qs));
    EXPECT_TRUE(shows(u"Send again in 60 s"_qs));
    // The frames pumped so far took less than a second, so the text still read 60. This second,
    // with the 96 ms of the settle after it, brings it to 59 and not yet to 58.
    tester.pump(Duration::fromSeconds(1));
    settle();
    EXPECT_TRUE(shows(u"Send again in 59 s"_qs));
}

TEST_F(AccountDocumentsTest, TheHelpDocumentListsAttachmentsWithTheirSizes)
{
    // Only the identity and the file picker are supplied. The empty functions are enough because
    // this test attaches a file but never sends a request.
    SupportController support(SupportDesk{
        .identity = [] { return SupportIdentity{.email = std::nullopt, .signedIn = false}; },
        .offered = {},
        .context = {},
        .pickFiles = []() -> Task<std::vector<QuorlPickedFile>> {
            // The size of 3000 bytes is expected as "3 KB", so the document counts in thousands.
            co_return std::vector<QuorlPickedFile>{
                {u"report.log"_qs, u"text/plain"_qs, 3000, {}}};
        },
        .upload = {},
        .submit = {},
        .newRequestId = {}});
    // The markup is the controller's state at one moment. The listener below sets it anew on each
    // change; without it the document would not learn of the attached file.
    auto variable = QuorlSubscribeVariable::create(support.toMarkup());
    const Subscription follow =
        support.addListener([&] { variable->setValue(support.toMarkup()); });
    show("chrome/help.quorl", {{u"support"_qs, Value(HostRef(variable))}});
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"Sign in to your platform account to send a request."_qs));
    (void)support.attach();
    // The result of attach is not awaited, so the picker's task gets these frames to finish in.
    settle();
    EXPECT_TRUE(shows(u"report.log"_qs));
    EXPECT_TRUE(shows(u"3 KB"_qs));
    EXPECT_TRUE(shows(u"Attachments (1 of 10, up to 25 MB each)"_qs));
}

// A published site with one active Android app of revision 4.
Publication shopWithAnAndroidApp()
{
    // The values return in the expectations: name, target and revision give "Shop · android · rev
    // 4", while the project id and the target give the action "download-artifact:p1:android".
    return Publication{.projectId = u"p1"_qs,
                       .projectSlug = u"shop"_qs,
                       .name = u"Shop"_qs,
                       .url = u"https://shop.example"_qs,
                       .apps = {PublicationApp{.projectId = u"p1"_qs,
                                               .projectSlug = u"shop"_qs,
                                               .target = u"android"_qs,
                                               .active = true,
                                               .revision = u"4"_qs}}};
}

// Starts from the empty list and fills it while the document is on screen, so both the empty text
// and the update are covered.
TEST_F(AccountDocumentsTest, ThePublicationsDocumentShowsEachPublicationAndItsBuilds)
{
    show("chrome/publications.quorl");
    EXPECT_FALSE(shows(u"native"_qs));
    EXPECT_TRUE(shows(u"Nothing published yet"_qs));
    published->list = {shopWithAnAndroidApp()};
    // Assigning the list tells nobody; this call is what makes the document read it again.
    published->notifyListeners();
    settle();
    EXPECT_TRUE(shows(u"Shop"_qs));
    EXPECT_TRUE(shows(u"Published"_qs));
    EXPECT_TRUE(shows(u"Shop · android · rev 4"_qs));
    tapText(u"Download"_qs);
    EXPECT_EQ(actions.value(0), u"download-artifact:p1:android");
}

TEST_F(AccountDocumentsTest, EachDocumentSpeaksTheInterfacesLanguage)
{
    // The form, the support controller and the fixture's services are shared by all cases, so each
    // case sets up for itself whatever its texts depend on.
    auto form = std::make_shared<AuthFormController>(u"me@b.c"_qs, AuthFormMode::signIn, QString());
    setActiveAuthForm(form);
    SupportController support(SupportDesk{
        .identity = [] { return SupportIdentity{.email = std::nullopt, .signedIn = false}; },
        .offered = {},
        .context = {},
        .pickFiles = {},
        .upload = {},
        .submit = {},
        .newRequestId = {}});
    const Publication shop = shopWithAnAndroidApp();

    // What a person sees first of each document and of the states whose texts are built from
    // data; `data` shows in both languages. `prepare` sets the state up and gives the host's
    // variables, made anew for every showing as the screens make them.
    using Variables = std::vector<std::pair<QString, Value>>;
    // One state of a document with its texts. The lists of the two languages exclude each other: a
    // text listed as English must be on screen in English and absent in Russian, and the reverse.
    // A text that is the same in both, such as "Brand Kit", must therefore go into `data`, or one
    // of the two showings would fail.
    struct Case {
        const char* document;
        // Runs once per language, so it has to give the same state when called a second time.
        std::function<Variables()> prepare;
        QStringList english;
        QStringList russian;
        QStringList data;
    };
    const std::vector<Case> cases{
        {"chrome/settings.quorl",
         [] {
             return Variables{{u"startSection"_qs, Value(u"account"_qs)}};
         },
         {u"Settings"_qs, u"Account"_qs, u"Keyboard"_qs,
          u"Your platform session and its password."_qs, u"quorl.app platform"_qs,
          u"Not signed in"_qs, u"Sign in"_qs},
         {u"Настройки"_qs, u"Аккаунт"_qs, u"Клавиатура"_qs,
          u"Сессия на платформе и пароль от неё."_qs, u"Платформа quorl.app"_qs,
          u"Вход не выполнен"_qs, u"Войти"_qs},
         {}},
        // A binding waiting for its new combination: its name comes from the language's table.
        {"chrome/settings.quorl",
         [this] {
             // The capture is still open when the next case begins, but no later case shows the
             // keyboard section.
             keymap->startCapture(u"palette"_qs);
             return Variables{{u"startSection"_qs, Value(u"keyboard"_qs)}};
         },
         {u"Press the new combination for Command palette — Esc cancels."_qs, u"Press keys…"_qs,
          u"Show or hide the right panel"_qs, u"Change"_qs, u"Cancel"_qs},
         {u"Нажмите новое сочетание для «Палитра команд». Esc — отмена."_qs, u"Нажмите клавиши…"_qs,
          u"Показать или скрыть правую панель"_qs, u"Изменить"_qs, u"Отменить"_qs},
         {u"Ctrl+Alt+B"_qs}},
        {"chrome/auth.quorl",
         [&form] {
             // Sets mode and error again for each language instead of relying on what the previous
             // showing left in the shared form.
             form->setMode(AuthFormMode::signIn);
             form->setError(AccountError::serverUnreachable);
             return Variables{};
         },
         {u"Sign in"_qs, u"E-mail"_qs, u"Password"_qs, u"Forgot the password?"_qs,
          u"Create an account"_qs,
          u"The server cannot be reached. Check the address and your connection."_qs},
         {u"Вход"_qs, u"Войти"_qs, u"Электронная почта"_qs, u"Пароль"_qs, u"Забыли пароль?"_qs,
          u"Создать аккаунт"_qs, u"Сервер недоступен. Проверьте адрес и подключение."_qs},
         {}},
        {"chrome/auth.quorl",
         [&form] {
             form->setMode(AuthFormMode::verify);
             // Started anew for every showing. Otherwise the time spent in earlier ones would
             // count, and the text might no longer read 60.
             form->startCooldown(Duration::fromSeconds(60));
             return Variables{};
         },
         {u"Check your mailbox"_qs,
          u"We sent a confirmation link to me@b.c. Follow it, then sign in."_qs,
          u"Send again in 60 s"_qs, u"Back to sign in"_qs},
         {u"Проверьте почту"_qs,
          u"Мы отправили ссылку для подтверждения на me@b.c. Перейдите по ней, затем войдите."_qs,
          u"Повторная отправка через 60 с"_qs, u"Вернуться ко входу"_qs},
         {}},
        // "Generation" is both a category and a topic: neither stays English.
        {"chrome/help.quorl",
         [&support] {
             // No listener is needed here, unlike in the help test: the support state does not
             // change while the document is shown, so one reading of the markup is enough.
             return Variables{{u"support"_qs,
                               Value(HostRef(QuorlSubscribeVariable::create(support.toMarkup())))}};
         },
         {u"SUPPORT CENTER"_qs, u"How can we help?"_qs, u"Generation"_qs, u"Other"_qs,
          u"Contact Support"_qs, u"Sign in to your platform account to send a request."_qs,
          u"Attachments (0 of 10, up to 25 MB each)"_qs, u"Send message"_qs},
         {u"ЦЕНТР ПОДДЕРЖКИ"_qs, u"Чем можем помочь?"_qs, u"Генерация"_qs, u"Другое"_qs,
          u"Написать в поддержку"_qs, u"Войдите в аккаунт на платформе, чтобы отправить заявку."_qs,
          u"Вложения (0 из 10, до 25 МБ каждое)"_qs, u"Отправить"_qs},
         {u"Brand Kit"_qs}},
        {"chrome/publications.quorl",
         [this] {
             published->list = {};
             return Variables{};
         },
         {u"Publications"_qs, u"Nothing published yet"_qs},
         {u"Публикации"_qs, u"Пока ничего не опубликовано"_qs},
         {}},
        {"chrome/publications.quorl",
         [this, &shop] {
             // Filled before the document is built, so no notification is needed. In the build's
             // line only the word for the revision is translated: "rev 4" becomes "ревизия 4",
             // while the name and the target stay.
             published->list = {shop};
             return Variables{};
         },
         {u"Published"_qs, u"Open"_qs, u"Take down"_qs, u"APP BUILDS"_qs,
          u"Shop · android · rev 4"_qs, u"Download"_qs},
         {u"Опубликовано"_qs, u"Открыть"_qs, u"Снять с публикации"_qs, u"СБОРКИ ПРИЛОЖЕНИЙ"_qs,
          u"Shop · android · ревизия 4"_qs, u"Скачать"_qs},
         {u"Shop"_qs, u"https://shop.example"_qs}},
        {"chrome/local_models.quorl",
         [] { return Variables{}; },
         {u"Download local models to this computer?"_qs, u"Not now"_qs, u"Allow"_qs},
         {u"Скачать локальные модели на этот компьютер?"_qs, u"Не сейчас"_qs, u"Разрешить"_qs},
         {u"Small"_qs, u"850 MB"_qs}},
    };

    // A document that breaks falls back with a "[chrome]" line.
    const LogCapture chrome(u"chrome"_qs);
    for (const Case& c : cases) {
        for (const bool russian : {false, true}) {
            SCOPED_TRACE(std::string(c.document) + (russian ? " in Russian" : " in English"));
            // Each showing starts from a fresh surface, so that its document loads anew.
            tester.pumpView(tk::make<tk::SizedBox>({}));
            // Called after the previous surface has been replaced, so the changes it makes to
            // shared state do not reach the document of the case before.
            Variables variables = c.prepare();
            // The language travels as a variable of the document, next to those of the host.
            variables.emplace_back(u"language"_qs, Value(russian ? u"ru"_qs : u"en"_qs));
            show(c.document, std::move(variables));
            // Ends the whole test at the first fallback, since every text check after it would
            // fail for the same reason; the captured lines tell what broke.
            ASSERT_FALSE(shows(u"native"_qs)) << chrome.lines().join(u'\n').toStdString();
            for (const QString& text : russian ? c.russian : c.english)
                EXPECT_TRUE(shows(text)) << text.toStdString();
            // The texts of the other language must be absent. This finds a string left
            // untranslated, which the check above would miss if both versions were on screen.
            for (const QString& text : russian ? c.english : c.russian)
                EXPECT_FALSE(shows(text)) << text.toStdString();
            for (const QString& text : c.data)
                EXPECT_TRUE(shows(text)) << text.toStdString();
        }
    }
    // The lines are collected over all showings, so a complaint from any of them fails the test
    // even when its texts were all found.
    EXPECT_TRUE(chrome.lines().isEmpty()) << chrome.lines().join(u'\n').toStdString();
}

} // namespace
} // namespace quorl::testing
