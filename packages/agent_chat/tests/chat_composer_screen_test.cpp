// The studio's own chat composer screen (chrome/components/chat/composer.quorl) in a chat panel
// over the scripted agent: it parses and draws without falling back, sends by Enter, offers
// files and commands for "@" and "/" by keyboard, works its pickers, shows chips with crosses,
// and brings the context chips up to date when the keyboard comes back to it.

#include "agent_chat/attachment_controller.h"
#include "agent_chat/chat_composer_surface.h"
#include "agent_chat/chat_panel_widget.h"

#include "editor_builders/agent_backends_data.h"
#include "editor_builders/chat_data.h"
#include "editor_core/workspace_trust_store.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "fs/files.h"
#include "plugin_manager/testing/scripted_agent_backend.h"
#include "render/element_register.h"

#include "chat_theme_ambient.h"
#include "testing/support/log_capture.h"

#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_editing_controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

Task<std::optional<QString>> composerScreenText()
{
    QFile file(QStringLiteral(CHAT_COMPOSER_SCREEN));
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return QString::fromUtf8(file.readAll());
}

class ChatComposerScreenTest : public ::testing::Test {
protected:
    ChatComposerScreenTest()
    {
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<ChatComposerDataBuilder>(),
             std::make_shared<AgentBackendsDataBuilder>(AgentBackendsSource{
                 .backendIds = [this] { return backendIds; },
                 .activeId = [this] { return activeBackend; },
                 .revision = backendRevision})});
        for (const char16_t* file : {u"main.quorl", u"quorl/pages/home.quorl",
                                     u"quorl/pages/hotels.quorl", u"data/menu.json"})
            EXPECT_TRUE(writeFileAtomically(project() + u'/' + QString::fromUtf16(file), "App"));
        trust.grant(project());
        auto made = testing::ScriptedAgentBackend::fromFile(QStringLiteral(DEMO_SCENARIO));
        EXPECT_TRUE(made);
        backend = *made;
    }

    QString project() const { return home.filePath(u"site"_qs); }
    // The panel goes and the back-end ends its turns, as when the chat closes; the script's steps
    // stop at their next wait, on the tester's clock.
    void TearDown() override
    {
        t.pumpView(tk::SizedBox::shrink());
        if (backend)
            (void)backend->dispose();
        pumpFor(1000);
    }

    void show(std::function<Task<std::optional<QString>>()> screen = composerScreenText)
    {
        ChatPanelServices services;
        services.agent = backend;
        services.attachments = attachments;
        services.hooks.projectRoot = [this] { return std::optional<QString>(project()); };
        services.hooks.trustStore = &trust;
        services.hooks.workspace = [this]() -> std::optional<WorkspaceContext> {
            ++workspaceReads;
            return WorkspaceContext{.kind = u"brandkit"_qs, .title = workspaceTitle, .lines = {}};
        };
        services.composerScreen = std::move(screen);
        services.selectBackend = [this](const QString& id) {
            selectedBackends << id;
            if (id == activeBackend)
                return false;
            activeBackend = id;
            backendRevision->notifyListeners();
            return true;
        };
        tk::ViewPtr panel = makeChatPanelWidget(std::move(services));
        tk::ViewPtr navigator = tk::make<tk::Navigator>(
            {.initialRoutes = {std::make_shared<tk::PageRoute>(
                 tk::PageRoute::Options{.builder =
                                            [panel](tk::BuildContext&, const tk::AnimationPtr&) {
                                                return tk::make<tk::Material>({.child = panel});
                                            },
                                        .transitionDuration = Duration::fromMilliseconds(1)})}});
        t.pumpView(tk::make<EditorLocalizationsScope>({.texts = texts, .child = navigator}),
                   tk::Size{640, 560});
        pumpFor(400);
    }

    void pumpFor(int ms)
    {
        for (int passed = 0; passed < ms; passed += 20) {
            // The file listing and channel answers come back through the thread's event loop.
            QCoreApplication::processEvents();
            t.pump(Duration::fromMilliseconds(20));
        }
    }
    // Pumps until `done` holds, as long as a loaded machine may need; whether it came to hold.
    bool pumpUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(30'000);
        while (!done() && !deadline.hasExpired())
            pumpFor(20);
        return done();
    }
    void typeText(const QString& text)
    {
        t.binding().handleTextInput({.commit = text});
        pumpFor(60);
    }
    void press(std::uint64_t key)
    {
        t.sendKey(key);
        pumpFor(60);
    }
    bool showsText(const QString& text) const { return !t.findAll(Finder::byText(text)).empty(); }
    // Presses Tab `count` times; the focused keys after each press.
    QStringList tabs(int count)
    {
        QStringList walked;
        for (int i = 0; i < count; ++i) {
            press(tk::LogicalKeyboardKey::tab);
            walked << focusedKey();
        }
        return walked;
    }
    // The text key of the nearest keyed view around the focused node.
    static QString focusedKey()
    {
        tk::FocusNode* node = tk::Binding::current().focusManager().primaryFocus();
        for (tk::Element* at = node ? static_cast<tk::Element*>(node->context()) : nullptr; at;
             at = at->parent())
            if (const auto* key = dynamic_cast<const tk::ValueKey*>(at->view().key().get());
                key && key->value().isString())
                return key->value().toString();
        return QString();
    }
    bool showsKey(const QString& key) const
    {
        return !t.findAll(Finder::byKey(Value(key))).empty();
    }

    // The window's agent back-ends as the back-end list reads them, and the switches asked for.
    QStringList backendIds;
    QString activeBackend = u"scripted"_qs;
    std::shared_ptr<ChangeNotifier> backendRevision = std::make_shared<ChangeNotifier>();
    QStringList selectedBackends;

    tk::ViewTester t;
    chat_test::ChatThemeAmbient theme;
    testing::LogCapture log{u"chat"_qs};
    QTemporaryDir home;
    WorkspaceTrustStore trust{
        {home.filePath(u".quorl/workspace_trust.json"_qs), home.filePath(u".claude.json"_qs)}};
    std::shared_ptr<testing::ScriptedAgentBackend> backend;
    std::shared_ptr<AttachmentController> attachments =
        std::make_shared<AttachmentController>([this] { return project(); });
    QString workspaceTitle = u"Brand Kit: Autumn"_qs;
    int workspaceReads = 0;
    // The catalogue the panel is shown under.
    const EditorLocalizations* texts = &EditorLocalizations::english();
};

// The text the composer's field holds.
QString fieldText(const tk::ViewTester& t)
{
    for (tk::Element* element : t.findAll(Finder::byType<tk::EditableText>()))
        if (const auto* editable = dynamic_cast<const tk::EditableText*>(&element->view());
            editable && editable->props().controller)
            return editable->props().controller->text();
    return {};
}

TEST_F(ChatComposerScreenTest, DrawsWithoutFallingBackAndEnterSendsTheDraft)
{
    show();
    EXPECT_FALSE(showsText(QString::fromUtf16(kChatComposerFallbackText)));
    for (const char16_t* key : {u"chat-input", u"chat-attach", u"chat-send",
                                u"chat-model-picker", u"chat-permission-picker"})
        EXPECT_TRUE(showsKey(QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
    EXPECT_TRUE(showsText(u"Model: Scripted"_qs));
    EXPECT_TRUE(showsText(u"Mode: default"_qs));
    EXPECT_TRUE(showsText(u"Message the agent… (@ for a file, / for a command)"_qs));

    typeText(u"a greeting"_qs);
    press(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    EXPECT_EQ(backend->prompts(), QStringList{u"a greeting"_qs});
    EXPECT_EQ(fieldText(t), QString()) << "the sent draft leaves the field";
    EXPECT_TRUE(log.lines().filter(u"composer"_qs).isEmpty())
        << log.lines().join(u'\n').toStdString();
    for (const tk::Issue& issue : t.takeIssues())
        ADD_FAILURE() << issue.message.toStdString();
    if (qEnvironmentVariableIsSet("CHAT_COMPOSER_CAPTURE"))
        t.captureImage().save(qEnvironmentVariable("CHAT_COMPOSER_CAPTURE"));
}

TEST_F(ChatComposerScreenTest, MentionsAndCommandsAreOfferedAndTakenByKeyboard)
{
    show();
    // "@ho" matches two paths anywhere in them; Down and Enter take the second.
    typeText(u"see @ho"_qs);
    // The project's files are listed on the file worker, which a loaded machine runs late.
    ASSERT_TRUE(pumpUntil([this] { return showsKey(u"chat-suggestions"_qs); }));
    EXPECT_TRUE(showsText(u"@quorl/pages/home.quorl"_qs));
    EXPECT_TRUE(showsText(u"@quorl/pages/hotels.quorl"_qs));
    EXPECT_FALSE(showsText(u"@main.quorl"_qs));
    press(tk::LogicalKeyboardKey::arrowDown);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(fieldText(t), u"see @quorl/pages/hotels.quorl "_qs);
    EXPECT_FALSE(showsKey(u"chat-suggestions"_qs));
    EXPECT_TRUE(backend->prompts().isEmpty()) << "Enter took the mention, it sent nothing";

    // Up from the first row wraps to the last; Tab takes a command.
    typeText(u"/"_qs);
    EXPECT_TRUE(showsText(u"/compact"_qs));
    EXPECT_TRUE(showsText(u"/review"_qs));
    typeText(u"co"_qs);
    EXPECT_FALSE(showsText(u"/review"_qs));
    press(tk::LogicalKeyboardKey::arrowUp);
    press(tk::LogicalKeyboardKey::tab);
    EXPECT_EQ(fieldText(t), u"see @quorl/pages/hotels.quorl /context "_qs);

    // Escape closes an open list and leaves the text; the next Enter sends.
    typeText(u"@menu"_qs);
    EXPECT_TRUE(showsText(u"@data/menu.json"_qs));
    press(tk::LogicalKeyboardKey::escape);
    EXPECT_FALSE(showsKey(u"chat-suggestions"_qs));
    press(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    EXPECT_EQ(backend->prompts(),
              QStringList{u"see @quorl/pages/hotels.quorl /context @menu"_qs});
}

TEST_F(ChatComposerScreenTest, ThePickersOpenTheirOptionsAndChooseOne)
{
    show();
    t.tap(Finder::byKey(Value(u"chat-model-picker"_qs)));
    pumpFor(60);
    ASSERT_TRUE(showsKey(u"chat-model-scripted-fast"_qs));
    t.tap(Finder::byKey(Value(u"chat-model-scripted-fast"_qs)));
    pumpFor(100);
    EXPECT_EQ(backend->selectedModel(), u"scripted-fast"_qs);
    EXPECT_TRUE(showsText(u"Model: Scripted-fast"_qs));
    EXPECT_FALSE(showsKey(u"chat-model-scripted"_qs)) << "the options closed";

    t.tap(Finder::byKey(Value(u"chat-permission-picker"_qs)));
    pumpFor(60);
    ASSERT_TRUE(showsKey(u"chat-permission-plan"_qs));
    t.tap(Finder::byKey(Value(u"chat-permission-plan"_qs)));
    pumpFor(100);
    EXPECT_EQ(backend->permissionMode(), u"plan"_qs);
    EXPECT_TRUE(showsText(u"Mode: plan"_qs));
}

// Without the mouse: Tab from the field passes the terminal switch and send to a picker, Enter
// opens it, Tab goes on into its options and Enter chooses one.
TEST_F(ChatComposerScreenTest, ThePickersWorkByTabAndEnter)
{
    show();
    ASSERT_EQ(focusedKey(), u"chat-input"_qs);
    QStringList walked = tabs(3);
    EXPECT_EQ(walked, (QStringList{u"chat-terminal-toggle"_qs, u"chat-send"_qs,
                                   u"chat-model-picker"_qs}));
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(showsKey(u"chat-model-scripted-fast"_qs));
    while (focusedKey() != u"chat-model-scripted-fast" && walked.size() < 8) {
        press(tk::LogicalKeyboardKey::tab);
        walked << focusedKey();
    }
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(backend->selectedModel(), u"scripted-fast"_qs) << walked.join(u' ').toStdString();
    EXPECT_EQ(focusedKey(), u"chat-input"_qs) << "the keyboard is back in the field";

    // Shift+Tab back to the permission toggle, which sits after the model's.
    walked.clear();
    for (int i = 0; i < 8 && focusedKey() != u"chat-permission-picker"; ++i) {
        press(tk::LogicalKeyboardKey::tab);
        walked << focusedKey();
    }
    press(tk::LogicalKeyboardKey::enter);
    for (int i = 0; i < 4 && focusedKey() != u"chat-permission-plan"; ++i)
        press(tk::LogicalKeyboardKey::tab);
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(backend->permissionMode(), u"plan"_qs) << walked.join(u' ').toStdString();
}

// With two back-ends the composer offers the agent picker first; choosing the other one by
// keyboard asks the window to switch, and the picker then names it. One back-end: no picker.
TEST_F(ChatComposerScreenTest, TheAgentPickerSwitchesTheBackEndByKeyboard)
{
    show();
    EXPECT_FALSE(showsKey(u"chat-backend-picker"_qs)) << "one back-end: nothing to choose";

    backendIds = {u"claude"_qs, u"deepseek"_qs};
    activeBackend = u"deepseek"_qs;
    backendRevision->notifyListeners();
    pumpFor(100);
    ASSERT_TRUE(showsText(u"Agent: DeepSeek"_qs));
    ASSERT_EQ(focusedKey(), u"chat-input"_qs);
    QStringList walked = tabs(3);
    EXPECT_EQ(walked, (QStringList{u"chat-terminal-toggle"_qs, u"chat-send"_qs,
                                   u"chat-backend-picker"_qs}));
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(showsText(u"Claude Code"_qs));
    for (int i = 0; i < 8 && focusedKey() != u"chat-backend-claude"; ++i) {
        press(tk::LogicalKeyboardKey::tab);
        walked << focusedKey();
    }
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(selectedBackends, QStringList{u"claude"_qs}) << walked.join(u' ').toStdString();
    EXPECT_TRUE(showsText(u"Agent: Claude Code"_qs));
    EXPECT_FALSE(showsKey(u"chat-backend-deepseek"_qs)) << "the options closed";
}

TEST_F(ChatComposerScreenTest, ChipsShowWithCrossesAndFocusComingBackRefreshesTheContext)
{
    const QString file = home.filePath(u"brief.txt"_qs);
    ASSERT_TRUE(writeFileAtomically(file, "notes"));
    show();
    EXPECT_TRUE(showsText(u"Brand Kit: Autumn"_qs));
    ASSERT_EQ(attachments->addPaths({file}), 1);
    pumpFor(100);
    ASSERT_TRUE(showsText(u"📎 brief.txt"_qs));

    // The keyboard leaves the composer, the workspace changes, the keyboard comes back.
    tk::Binding::current().focusManager().primaryFocus()->unfocus();
    pumpFor(400);
    workspaceTitle = u"Brand Kit: Winter"_qs;
    const int readsBefore = workspaceReads;
    t.tap(Finder::byKey(Value(u"chat-input"_qs)));
    pumpFor(400);
    EXPECT_GT(workspaceReads, readsBefore);
    EXPECT_TRUE(showsText(u"Brand Kit: Winter"_qs));

    // Each chip's cross sends its action: the context chip is dismissed, the file removed.
    const std::vector<tk::Element*> crosses = t.findAll(Finder::byPredicate(
        u"a chip's cross"_qs, [](const tk::Element& element) {
            const auto* icon = dynamic_cast<const tk::Icon*>(&element.view());
            return icon && icon->props().size == std::optional<double>(12.0);
        }));
    ASSERT_EQ(crosses.size(), 2u);
    t.tap(Finder::byPredicate(u"the first cross"_qs, [first = crosses.front()](
                                                         const tk::Element& element) {
        return &element == first;
    }));
    pumpFor(100);
    EXPECT_FALSE(showsText(u"Brand Kit: Winter"_qs));
    EXPECT_TRUE(showsText(u"📎 brief.txt"_qs));
}

TEST_F(ChatComposerScreenTest, AMissingOrEmptyScreenLeavesTheNativeComposerUnderItsLine)
{
    const std::pair<const EditorLocalizations*, const char16_t*> lines[] = {
        {&EditorLocalizations::russian(), kChatComposerFallbackTextRu},
        {&EditorLocalizations::english(), kChatComposerFallbackText}};
    for (const auto& [catalogue, line] : lines) {
        texts = catalogue;
        for (const std::optional<QString>& text :
             {std::optional<QString>(), std::optional(QString())}) {
            show([text]() -> Task<std::optional<QString>> { co_return text; });
            EXPECT_TRUE(showsText(QString::fromUtf16(line)))
                << catalogue->localeName().toStdString();
            EXPECT_TRUE(showsKey(u"chat-input"_qs));
        }
    }
    typeText(u"still works"_qs);
    press(tk::LogicalKeyboardKey::enter);
    pumpFor(300);
    EXPECT_EQ(backend->prompts(), QStringList{u"still works"_qs});
}

} // namespace
} // namespace quorl
