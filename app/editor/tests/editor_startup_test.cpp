// The editor plug-in's start-up with fakes for the subsystems outside this library: the order of
// its steps and trace marks, a failing step, the preview guest, and the element builders.

#include "editor/editor_builders.h"
#include "editor/quorl_editor_plugin.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "plugin_manager/console_lines.h"
#include "plugin_manager/preview_guest.h"
#include "plugin_manager/startup_trace.h"
#include "render/element_register.h"
#include "render/runtime_scope.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The fake subsystems and the console printer append to the same list, steps, so one comparison
// checks both which steps ran and where each trace mark fell between them. Fake time comes from
// m_clock, while the waiting loops are bounded by real time.
class EditorStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        // Code that finds its files through HOME lands in the temporary directory instead of the
        // user's own.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("QUORL_TEST_RUN", "1");
        // Keeps only trace lines and cuts their timing, which differs from run to run. The pattern
        // takes two of the spaces after the bracket, so "[startup] +5 (+5)" followed by four
        // spaces and "editor: app updates" is stored as "mark  editor: app updates", with two
        // spaces left.
        ConsoleLines::setPrinter([this](const QString& line) {
            static const QRegularExpression timing(u"^\\[startup\\] \\+.*\\)  "_qs);
            if (line.contains(timing))
                steps << u"mark"_qs + QString(line).remove(timing);
        });
        StartupTrace::begin(true);
    }
    void TearDown() override
    {
        // Calls the steps started without waiting (channel calls answered later) end before the
        // engine does, so no coroutine is left suspended.
        QDeadlineTimer deadline(200);
        // Nothing ends this loop early, so a test of this fixture spends the full 200 ms of real
        // time here.
        while (!deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // The printer holds a pointer to this fixture and must be dropped before the fixture is
        // destroyed.
        ConsoleLines::setPrinter({});
    }

    // Builds fakes that record their name and then succeed, except the one named by failing. They
    // hold a pointer to this fixture, so they may be called only while it lives.
    EditorSubsystems recordingSubsystems(const QString& failing = {})
    {
        const auto step = [this, failing](QString name) {
            return [this, failing, name]() -> Task<Result<void>> {
                // Recorded before the outcome is decided, so a failing step also appears in the
                // list.
                steps << name;
                if (name == failing)
                    co_return fail(u"test"_qs, name + u" failed");
                co_return Result<void>();
            };
        };
        EditorSubsystems subsystems;
        subsystems.shutdownGuestEngines = step(u"guest engines"_qs);
        subsystems.loadBuilderRegistry = step(u"builder registry"_qs);
        subsystems.loadDescriptorDocs = step(u"descriptor docs"_qs);
        // The argument is ignored: the test records only that the step was reached.
        subsystems.loadProjectRegistry = [step](std::optional<QString>) {
            return step(u"project registry"_qs)();
        };
        subsystems.startMcpService = [step](std::optional<QString>) { return step(u"mcp"_qs)(); };
        subsystems.chooseStartingBackend = [step](std::shared_ptr<AgentInterface>) {
            return step(u"backend"_qs)();
        };
        return subsystems;
    }

    // Starts the plug-in and pumps until it answers. An empty optional means no answer within 10
    // seconds, which is different from a result holding an error.
    std::optional<Result<void>> initialize(QuorlEditorPlugin& editor)
    {
        // Completes at once, so start-up doesn't wait for a frame that no window would draw here.
        editor.nextFrame = []() -> Task<> { co_return; };
        std::optional<Result<void>> result;
        auto starting = editor.initialize().then([&](Result<void> r) { result = r; });
        QDeadlineTimer deadline(10000);
        while (!result && !deadline.hasExpired()) {
            // The continuation may be waiting on the fake clock or on a Qt event, so each turn
            // serves both.
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return result;
    }

    // Declared first and so destroyed last: the directory is removed only after the engine is
    // gone.
    QTemporaryDir m_home;
    QStringList steps;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

TEST_F(EditorStartupTest, StepsRunInTheirOrderWithTheirTraceMarks)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    editor.subsystems = recordingSubsystems();
    const std::optional<Result<void>> result = initialize(editor);
    ASSERT_TRUE(result && result->has_value());
    // Each mark follows the step it belongs to. The app updates mark has no step before it,
    // because no fake stands in for that work.
    EXPECT_EQ(steps, (QStringList{
                         u"guest engines"_qs,
                         u"mark  editor: engines shutdown"_qs,
                         u"builder registry"_qs,
                         u"mark  editor: builder registry"_qs,
                         u"descriptor docs"_qs,
                         u"mark  editor: descriptor docs ru"_qs,
                         u"project registry"_qs,
                         u"mark  editor: project registry"_qs,
                         u"mark  editor: app updates"_qs,
                         u"mcp"_qs,
                         u"mark  editor: embedded MCP"_qs,
                         u"backend"_qs,
                         u"mark  editor: choose backend"_qs,
                     }));
    // The expected title is taken from the system locale, so the test holds whatever language the
    // machine uses.
    const QString title = AppMenuLabels::forLocale(QLocale::system().name()).title;
    EXPECT_TRUE(editor.appMenu().lastSent().contains(u"\"title\":\""_qs + title + u'"'))
        << "the menu is published once at start, in the system's language";
}

TEST_F(EditorStartupTest, AFailingAwaitedStepEndsTheStartUpThere)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    editor.subsystems = recordingSubsystems(u"descriptor docs"_qs);
    const std::optional<Result<void>> result = initialize(editor);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->has_value());
    EXPECT_EQ(result->error().message, u"descriptor docs failed");
    // The last entry is the step itself and not its mark, so a mark is written only once its step
    // has succeeded.
    EXPECT_EQ(steps.last(), u"descriptor docs");
    EXPECT_FALSE(steps.contains(u"backend"_qs));
}

TEST_F(EditorStartupTest, APreviewGuestSkipsTheEditorOnlyStepsAndStillChoosesItsAgent)
{
    // Has to precede initialize, which decides by it what to leave out. Of the six fakes only the
    // first and the last are then reached.
    markPreviewGuest();
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    editor.subsystems = recordingSubsystems();
    const std::optional<Result<void>> result = initialize(editor);
    ASSERT_TRUE(result && result->has_value());
    EXPECT_EQ(steps, (QStringList{u"guest engines"_qs, u"mark  editor: engines shutdown"_qs,
                                  u"backend"_qs, u"mark  editor: choose backend"_qs}));
    EXPECT_TRUE(editor.appMenu().lastSent().isEmpty()) << "no menu in a preview guest";
    EXPECT_EQ(editor.ownerLink(), nullptr);
}

TEST_F(EditorStartupTest, RegisteringTheBuildersTwiceAddsTheElementsAndSetsUpThePlatformOnce)
{
    QuorlEditorPlugin& editor = QuorlEditorPlugin::instance();
    ASSERT_TRUE(editor.registerQuorlBuilders().has_value());
    ASSERT_TRUE(editor.registerQuorlBuilders().has_value());
    QuorlRegister& table = QuorlRegister::instance();
    for (const EditorElement& element : editorElements())
        EXPECT_NE(table.getBuilder(element.name.toString()), nullptr)
            << element.name.toString().toStdString();
    // The count and the name at index 10 pin the table's size and order, so adding, removing or
    // moving an element means updating these two lines.
    EXPECT_EQ(editorElements().size(), 26u);
    EXPECT_EQ(editorElements()[10].name, u"LocalModelsData");
    EXPECT_TRUE(editor.platformCreated()) << "the builders' hand-over makes the platform set-up";
    // The editor's screens render in their own scope, reading through the chrome asset loader.
    const auto chrome = QuorlRegister::scopes().value(u"editor-chrome"_qs);
    ASSERT_TRUE(chrome);
    EXPECT_TRUE(chrome->dataLoader);
    // The inspector's vocabulary loads off the engine's thread; it is in place before the engine
    // of this test ends (its answer would otherwise arrive on this thread after the engine).
    QDeadlineTimer deadline(20'000);
    // The load runs on another thread in real time, so the loop processes Qt events without
    // touching the fake clock. It can also end on the deadline, hence the check after it.
    while (!editor.builderServices().builderRegistry() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(editor.builderServices().builderRegistry()) << "the vocabulary did not load";
}

TEST(EditorFramesSeconds, AbsentOrNotANumberIsTwoAndTheRestIsClamped)
{
    // Numbers are held between 0.5 and 30: 100 becomes 30, while 0.1 and -3 become 0.5. The text
    // "nan" gets the default of 2, like "abc" or an absent value, rather than reaching the clamp.
    const std::pair<std::optional<QString>, double> cases[] = {
        {u"100"_qs, 30}, {u"abc"_qs, 2},  {u"0.1"_qs, 0.5}, {std::nullopt, 2},
        {u"5"_qs, 5},    {u"-3"_qs, 0.5}, {u"nan"_qs, 2},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(editorFramesSeconds(text), seconds)
            << text.value_or(u"(absent)"_qs).toStdString();
}

TEST(EditorElementHandOver, ThemeColoursAndTransferIds)
{
    // Only keys under "colors." are kept, without that prefix, so "spacing.sm" drops out. Primary
    // staying ahead of accent shows that the result isn't sorted by name.
    const std::vector<std::pair<QString, QString>> colours =
        themeColoursOf({{u"colors.primary"_qs, u"#FF0000"_qs},
                        {u"spacing.sm"_qs, u"4"_qs},
                        {u"colors.accent"_qs, u"#00FF00"_qs}});
    EXPECT_EQ(colours, (std::vector<std::pair<QString, QString>>{
                           {u"primary"_qs, u"#FF0000"_qs}, {u"accent"_qs, u"#00FF00"_qs}}))
        << "the catalogue's order";
    // Only the first three slashes split, so the fourth part keeps its own: "d/e". With two
    // slashes there is no fourth part, and the answer is empty.
    EXPECT_EQ(splitTransferId(u"a/b/c/d/e"_qs),
              (TransferIdParts{u"a"_qs, u"b"_qs, u"c"_qs, u"d/e"_qs}));
    EXPECT_EQ(splitTransferId(u"a/b/c"_qs), std::nullopt);
}

} // namespace
} // namespace quorl
