// The EditorState element's controller and actions, and the AiStudio element's storage rule.

#include "data_element_harness.h"

#include "editor_builders/ai_studio_element.h"
#include "editor_builders/editor_state_element.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"

#include "code_editor/editor_state_controller.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

class EditorStateElementTest : public DataElementHarness {
protected:
    EditorStateElementTest()
    {
        // The lambdas capture `this` and read the fields when they are called, so a test may still
        // change `picked` after construction, up to the tap that opens the picker.
        registerBuilder(std::make_shared<QuorlEditorStateBuilder>(EditorStateElementServices{
            .analysis = std::make_shared<ValueNotifier<std::shared_ptr<const AnalysisResult>>>(),
            .setProjectRoot = [this](const QString& folder) { roots << folder; },
            .pickDirectory = [this]() -> Task<Result<std::optional<QString>>> {
                ++picks;
                co_return picked;
            },
            .keyBindings =
                [] {
                    // The list holds two strokes for closeTab and one text that is no stroke, so
                    // the keymap test below covers both a repeated command and an unreadable
                    // binding.
                    return std::vector<std::pair<QString, QString>>{
                        {u"save"_qs, u"mod+s"_qs},
                        {u"closeTab"_qs, u"mod+w"_qs},
                        {u"closeTab"_qs, u"ctrl+q"_qs},
                        {u"openFolder"_qs, u"not a stroke"_qs}};
                }}));
    }

    void showScreen()
    {
        // The screen offers one action the controller handles and one it does not. The variable
        // `opened` starts as an empty string and changes only through onOpenFolder, which makes it
        // the witness that the callback ran.
        show(u"@opened:''\n"
             u"EditorState onOpenFolder:(path) {opened = path}\n"
             u"  Column\n"
             u"    GestureDetector key:'open' onTap:'editor:open-folder'\n"
             u"      Text 'open'\n"
             u"    GestureDetector key:'other' onTap:'git:log'\n"
             u"      Text 'other'\n"_qs);
    }

    QStringList roots;
    int picks = 0;
    std::optional<QString> picked = u"/home/me/site"_qs;
};

TEST_F(EditorStateElementTest, OpeningAFolderSetsTheRootAndCallsTheScreen)
{
    showScreen();
    tester.tap(tk::Finder::byKey(Value(u"open"_qs)));
    tester.pump();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(roots, QStringList{u"/home/me/site"_qs});
    EXPECT_EQ(value(u"opened"_qs), Value(u"/home/me/site"_qs));
    EXPECT_TRUE(heardActions.isEmpty()) << "the controller took it";
}

TEST_F(EditorStateElementTest, ACancelledPickChangesNothing)
{
    // An empty optional stands for a dialog closed without a choice. The picker still runs, so
    // `picks` reaches 1 while the root and the variable stay as they were.
    picked.reset();
    showScreen();
    tester.tap(tk::Finder::byKey(Value(u"open"_qs)));
    tester.pump();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(roots.isEmpty());
    EXPECT_EQ(value(u"opened"_qs), Value(u""_qs));
}

TEST_F(EditorStateElementTest, OtherActionsTravelOnToTheHost)
{
    showScreen();
    tester.tap(tk::Finder::byKey(Value(u"other"_qs)));
    tester.pump();
    // An action the controller leaves alone arrives in heardActions, while open-folder in the
    // first test does not.
    EXPECT_EQ(heardActions, QStringList{u"git:log"_qs});
    EXPECT_EQ(picks, 0);
}

TEST_F(EditorStateElementTest, TheKeymapsCloseTabStrokeClosesTheCurrentTab)
{
    showScreen();
    tester.pump();
    auto* host = tester.element(tk::Finder::byType<EditorStateProvider>());
    ASSERT_TRUE(host);
    // The controller is not handed to the test, so it is taken from the props of the provider
    // found in the tree. The cast relies on the finder having matched by that same type.
    EditorStateController* controller =
        static_cast<const EditorStateProvider&>(host->view()).props().controller;
    ASSERT_TRUE(controller);
    int closed = 0;
    // Closing a tab is observed through an attached handler. It must be attached before the key is
    // sent, because the count is the only evidence of the close.
    controller->attach({.closeTab = [&closed] { ++closed; }}, {});
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::letter(u'w'), 0, tk::kControlModifier));
    // Only the first binding of a command counts; an unreadable stroke gives none.
    EXPECT_FALSE(tester.sendKey(tk::LogicalKeyboardKey::letter(u'q'), 0, tk::kControlModifier));
    // Ctrl+W adds one and Ctrl+Q adds nothing, so a total of 1 also shows that the second binding
    // did not fire.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(picks, 0);
}

class MemoryStorage final : public QuorlStorageInterface {
public:
    // A key that was never stored gives a default-constructed Value, as QHash::value does for a
    // missing entry.
    Value getValue(const QString& key) override { return values.value(key); }
    void setValue(const QString& key, const Value& value) override { values.insert(key, value); }
    QHash<QString, Value> values;
};

class AiStudioElementTest : public DataElementHarness {
protected:
    AiStudioElementTest()
    {
        registerBuilder(std::make_shared<QuorlAiStudioBuilder>(
            [this](const std::optional<QString>& order) -> tk::ViewPtr {
                // Each build of the shell appends one entry. A missing order is recorded as a
                // visible marker, so it can't be mistaken for an empty order text.
                orders << order.value_or(u"<default>"_qs);
                return tk::make<tk::Text>({.data = u"studio"_qs});
            }));
    }
    QStringList orders;
};

TEST_F(AiStudioElementTest, WithoutStorageTheStudioDoesNotBuild)
{
    // The hooks are reached through a static call and not through the fixture, so both tests set
    // the storage themselves before showing the screen.
    QuorlRegister::hooks().storage = nullptr;
    show(u"AiStudio order:'chat,code,preview'\n"_qs);
    EXPECT_TRUE(orders.isEmpty());
    EXPECT_FALSE(shownTexts().contains(u"studio"_qs));
    (void)tester.takeIssues();
}

TEST_F(AiStudioElementTest, WithStorageTheShellGetsThePaneOrder)
{
    QuorlRegister::hooks().storage = std::make_shared<MemoryStorage>();
    show(u"AiStudio order:'chat,code,preview'\n  Text 'ignored'\n"_qs);
    // Exactly one entry means that the shell was built once, with the order text passed through
    // unchanged. The child text is absent from the screen because only the shell's view is shown.
    EXPECT_EQ(orders, QStringList{u"chat,code,preview"_qs});
    EXPECT_EQ(shownTexts(), QStringList{u"studio"_qs});
}

} // namespace
} // namespace quorl::testing
