/*
 * Runs the preview panel's core against a fake guest plugin, a fake clock and recorded agent
 * tools, and checks the answers agents get and the effects on the guest, the served site and the
 * disk. The core installs its handlers into the recording tools when it starts; tests call them
 * through `control` or `run`, which advance the fake clock until the task has answered. Later
 * tests take the cover snapshot and its log without a panel. Time moves only when a test advances
 * the clock, so delays are checked to the millisecond.
 */
#include "fake_guest_plugin.h"

#include "preview/backend_registry.h"
#include "preview/preview_agent_handlers.h"
#include "preview/preview_cover_snapshot.h"
#include "preview/preview_panel_core.h"

#include "code_editor/diagnostics_hub.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "guest_view/guest_view_engine.h"
#include "web_preview/web_preview_server.h"
#include "panels_plugins/panel_layout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::fieldOf;
using testing::jsonOf;
using testing::mapOf;

// Records what the panel puts into the agents' slots.
class RecordingTools final : public PreviewToolService {
public:
    // The handlers are kept in public members, so a test calls them as an agent's tool would; each
    // stays empty until the core sets it.
    void setPreviewControlHandler(ToolOpHandler handler) override { control = std::move(handler); }
    void setGuestHandlers(PreviewGuestHandlers handlers) override { guest = std::move(handlers); }
    void setFreezeHooks(std::function<Task<>()> f, std::function<void()> u) override
    {
        freeze = std::move(f);
        unfreeze = std::move(u);
    }
    ToolOpHandler control;
    PreviewGuestHandlers guest;
    std::function<Task<>()> freeze;
    std::function<void()> unfreeze;
};

// Each test gets a project folder of its own with a manifest of two configurations, Phone for a
// device and Site for a website. The panel is not started here, so a test can first write the
// entry or register backends.
class PreviewAgentHandlersTest : public ::testing::Test {
protected:
    PreviewAgentHandlersTest()
    {
        // The canonical path has links in the temporary folder's path resolved, so paths built
        // from the root match ones the core resolves itself.
        root = QDir(folder.path()).canonicalPath();
        QDir(root).mkpath(u"quorl"_qs);
        QFile manifest(root + u"/project.json"_qs);
        manifest.open(QIODevice::WriteOnly);
        manifest.write(R"({"name":"p","configurations":[{"name":"Phone","target":"ios"},)"
                       R"({"name":"Site","target":"web","kind":"website"}]})");
        manifest.close();
        main = root + u"/quorl/main.quorl"_qs;
        // The entry goes into the in-memory file system only; on disk it is missing until
        // `writeEntry` is called, which the missing entry test relies on.
        files.putFile(main, u"Text \"x\""_qs);
        // The answer has to be in place before the core starts, because the guest's engine is
        // created while the clock is flushed there.
        plugin.answer(u"createEngine"_qs,
                      MethodResponse::success(
                          mapOf({{u"engineHandle"_qs, 1}, {u"textureId"_qs, 1}})));
    }

    // Starting only queues work; the flush carries it through, so the guest's handlers are
    // installed when this returns.
    void startPanel()
    {
        core = std::make_unique<PreviewPanelCore>(
            PreviewPanelServices{.fileSystem = &files,
                                 .diagnostics = &hub,
                                 .projectRoot = root,
                                 .systemLocales = {u"en-US"_qs},
                                 .agentTools = &tools},
            PreviewPanelInputs{u"Text \"x\""_qs, main, 120, false}, [] {});
        core->start();
        clock->flush();
    }

    // The entry document on disk, where the served site and a configuration's entry are read.
    void writeEntry(const QByteArray& text)
    {
        ASSERT_TRUE(QDir().mkpath(root + u"/quorl"_qs));
        QFile entry(main);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(text);
    }

    // Runs a handler's task to its end on the fake clock.
    std::optional<Value> run(Task<std::optional<Value>> task)
    {
        // Two levels of optional: the outer one tells whether the task has ended, the inner one is
        // the handler's own answer, which may be none.
        std::optional<std::optional<Value>> result;
        // The coroutine takes what it needs as parameters, not captures: they live in its frame,
        // while the lambda object is gone at the end of this statement.
        auto waiting = [](Task<std::optional<Value>> t,
                          std::optional<std::optional<Value>>& into) -> Task<> {
            into = co_await std::move(t);
        }(std::move(task), result);
        // At most 400 steps of 10 ms, so a handler has four seconds of fake time before the test
        // reports that it did not answer.
        for (int i = 0; i < 400 && !result; ++i)
            clock->advanceMillis(10);
        EXPECT_TRUE(result) << "the handler did not answer";
        return result ? *result : std::nullopt;
    }
    std::optional<Value> control(const QString& op, Value args = mapOf({}))
    {
        return run(tools.control(op, std::move(args)));
    }

    // The core ends while its engine still runs, and the work its end answers finishes, so that
    // nothing of this test is left waiting when the engine goes.
    void TearDown() override
    {
        core.reset();
        clock->flush();
    }

    // The order of these members matters: the engine is built on the clock and the scope on the
    // engine, and destruction runs in reverse, so the core, declared last, goes before everything
    // it points to.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    testing::FakeGuestPlugin plugin;
    QTemporaryDir folder;
    QString root;
    QString main;
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    RecordingTools tools;
    std::unique_ptr<PreviewPanelCore> core;
};

// With the Responsive preset the snapshot has no width or height keys at all, rather than null
// ones. An unknown operation is answered with an error value, not with an empty answer.
TEST_F(PreviewAgentHandlersTest, TheSnapshotListsItsKeysInOrderAndLeavesOutEmptyOnes)
{
    startPanel();
    ASSERT_TRUE(tools.control) << "the control handler is installed at start";
    ASSERT_TRUE(tools.guest.screenshotPreview) << "the guest's handlers once it was created";
    EXPECT_EQ(jsonOf(*control(u"get"_qs)),
              u"{\"source\":\"Active tab\",\"preset\":\"Responsive\",\"landscape\":false}"_qs);
    EXPECT_EQ(jsonOf(*control(u"fly"_qs)), u"{\"error\":\"Unknown preview op \\\"fly\\\".\"}"_qs);
}

TEST_F(PreviewAgentHandlersTest, SetSourceMatchesTheActiveTabInAnyCaseAndListsValidNames)
{
    startPanel();
    // The name is trimmed and compared without regard to case, and the answer carries the
    // canonical spelling.
    EXPECT_EQ(fieldOf(*control(u"set_source"_qs, mapOf({{u"source"_qs, u" ACTIVE TAB "_qs}})),
                      u"source"_qs),
              Value(u"Active tab"_qs));
    // An empty name is not taken for the active tab; it is refused with the valid names, the
    // active tab first and then the configurations in manifest order.
    EXPECT_EQ(jsonOf(*control(u"set_source"_qs, mapOf({{u"source"_qs, u""_qs}}))),
              u"{\"error\":\"Unknown configuration \\\"\\\".\",\"valid\":[\"Active tab\","
              u"\"Phone\",\"Site\"]}"_qs);
    EXPECT_EQ(fieldOf(*control(u"set_source"_qs, mapOf({{u"source"_qs, u"Phone"_qs}})),
                      u"source"_qs),
              Value(u"Phone"_qs));
}

// One step of the device table; a width of 0 means the snapshot must not hold a size.
struct DeviceCase {
    const char* name;
    Value args;
    const char* preset;
    double width;
    double height;
    bool landscape;
};

// The cases run in order on one panel and build on each other. The second asks for 50 by 10000 and
// gets 100 by 7680; the third gives no size, so that one is kept and its sides swap to 7680 by 100
// in landscape.
TEST_F(PreviewAgentHandlersTest, SetDeviceMatchesPresetsAndClampsTheCustomSize)
{
    startPanel();
    const DeviceCase cases[] = {
        {"lower case", mapOf({{u"preset"_qs, u"iphone se"_qs}}), "iPhone SE", 375, 667, false},
        {"custom clamped", mapOf({{u"preset"_qs, u"Custom"_qs}, {u"width"_qs, 50}, {u"height"_qs, 10000}}),
         "Custom", 100, 7680, false},
        {"custom landscape", mapOf({{u"preset"_qs, u"Custom"_qs}, {u"landscape"_qs, true}}), "Custom",
         7680, 100, true},
        {"responsive keeps portrait",
         mapOf({{u"preset"_qs, u"Responsive"_qs}, {u"landscape"_qs, true}}), "Responsive", 0, 0,
         false},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value snapshot = *control(u"set_device"_qs, c.args);
        EXPECT_EQ(fieldOf(snapshot, u"preset"_qs), Value(QString::fromUtf8(c.preset)));
        EXPECT_EQ(fieldOf(snapshot, u"landscape"_qs), Value(c.landscape));
        if (c.width > 0) {
            EXPECT_EQ(fieldOf(snapshot, u"width"_qs), Value(c.width));
            EXPECT_EQ(fieldOf(snapshot, u"height"_qs), Value(c.height));
        } else {
            // Responsive has no size of its own, and the landscape flag asked for with it is
            // ignored.
            EXPECT_TRUE(fieldOf(snapshot, u"width"_qs).isNull());
        }
    }
    const Value unknown = *control(u"set_device"_qs, mapOf({{u"preset"_qs, u"Pager"_qs}}));
    EXPECT_EQ(fieldOf(unknown, u"error"_qs), Value(u"Unknown device preset \"Pager\"."_qs));
    // A refused preset leaves the caller with the twelve names it can use.
    EXPECT_EQ(fieldOf(unknown, u"valid"_qs).toList()->size(), 12u);
}

// While nothing is served, asking for the address is a valid question answered with null;
// operations that need the server are refused with an error.
TEST_F(PreviewAgentHandlersTest, VirtualPageNeedsTheWebPreview)
{
    startPanel();
    EXPECT_EQ(jsonOf(*control(u"virtual_page"_qs, mapOf({{u"name"_qs, u"a"_qs}}))),
              u"{\"error\":\"the web preview is not running\"}"_qs);
    EXPECT_EQ(jsonOf(*control(u"web_url"_qs)), u"{\"url\":null}"_qs);
    EXPECT_EQ(jsonOf(*control(u"web_open_url"_qs, mapOf({{u"url"_qs, u"/"_qs}}))),
              u"{\"error\":\"the web preview is not running\"}"_qs);
}

TEST_F(PreviewAgentHandlersTest, AnEditOfTheActiveTabReachesTheServedSite)
{
    // The backends are registered before the website configuration is chosen, as choosing it is
    // what starts the server.
    registerBuiltInPreviewBackends();
    // The site is served from the folder; its entry document is the manifest's default.
    writeEntry("Text \"x\"");
    startPanel();
    core->selectPreviewConfig(u"Site"_qs);
    clock->flush();
    ASSERT_NE(core->webServer(), nullptr) << "a website configuration is served";
    EXPECT_EQ(core->statusLog(), QStringList())
        << "a site served as asked leaves nothing in the panel's status line";
    // The file on disk still holds the old text, so whatever the server now has for it can only
    // come from the panel's inputs.
    core->update(PreviewPanelInputs{u"Text \"typed, not saved\""_qs, main, 120, false});
    // The edit reaches the server after a delay, so fake time has to pass before the overrides are
    // read.
    clock->advanceMillis(200);
    clock->flush();
    const std::map<QString, QString> served = core->webServer()->mergedOverrides(root);
    // Overrides are keyed by the file's full path, the same one the panel was given as its active
    // file.
    ASSERT_TRUE(served.count(main)) << "the unsaved buffer is what the site is compiled from";
    EXPECT_EQ(served.at(main), u"Text \"typed, not saved\""_qs);

    // A browser of the editor's own is sent to a one-time address of a page, never the secret.
    const QString site = fieldOf(*control(u"web_url"_qs), u"url"_qs).toString();
    const QString page = site + u"_component_preview"_qs;
    const QString once = fieldOf(*control(u"web_open_url"_qs, mapOf({{u"url"_qs, page}})), u"url"_qs)
                             .toString();
    EXPECT_TRUE(once.startsWith(site)) << once.toStdString();
    EXPECT_TRUE(once.contains(u"key="_qs) && once.contains(u"_component_preview"_qs))
        << once.toStdString();
    // The same page is asked for a second time; an equal address would mean that the key could be
    // used again.
    EXPECT_NE(once, fieldOf(*control(u"web_open_url"_qs, mapOf({{u"url"_qs, page}})), u"url"_qs)
                        .toString())
        << "each address serves once";
}

// A configuration whose entry is missing says so under the preview, and says it no more once
// the entry is back.
TEST_F(PreviewAgentHandlersTest, TheMissingEntryWarningEndsWhenTheEntryIsBack)
{
    startPanel();
    // The plugin is a fake, so the guest's ready event has to be sent by hand before the panel
    // treats it as able to render.
    plugin.guestEvent(core->engine()->handle(), u"ready"_qs, mapOf({}));
    core->selectPreviewConfig(u"Phone"_qs);
    clock->advanceMillis(200);
    clock->flush();
    const QString warning = u"[warn] entry point not found for configuration \"Phone\""_qs;
    ASSERT_TRUE(core->statusLog().contains(warning)) << core->statusLog().join(u'|').toStdString();

    // Writing the file alone tells the panel nothing; the render asked for next looks for the
    // entry again and withdraws the warning.
    writeEntry("Text \"back\"");
    core->renderPreview(true);
    clock->advanceMillis(200);
    clock->flush();
    EXPECT_FALSE(core->statusLog().contains(warning)) << core->statusLog().join(u'|').toStdString();
}

// A website is edited on the guest under the layout overlay, not on the served page: in edit mode
// the guest renders what is typed, and leaving it serves the page with the text as it is then.
TEST_F(PreviewAgentHandlersTest, AWebsiteIsEditedOnTheGuestAndServedAgainAfterwards)
{
    registerBuiltInPreviewBackends();
    writeEntry("Text \"x\"");
    startPanel();
    // The guest has to be ready although the site is shown first, because edit mode switches to
    // it.
    plugin.guestEvent(core->engine()->handle(), u"ready"_qs, mapOf({}));
    core->selectPreviewConfig(u"Site"_qs);
    clock->advanceMillis(200);
    clock->flush();
    ASSERT_NE(core->webServer(), nullptr);
    EXPECT_TRUE(core->showsWebPreview());
    // Collects the arguments of each render command sent so far, in order, so the last one is what
    // the guest shows now.
    const auto guestRenders = [&] {
        std::vector<Value> renders;
        for (const testing::RecordedCall& call : plugin.commands())
            if (call.method == u"renderPreview"_qs)
                renders.push_back(call.arguments);
        return renders;
    };
    // Counted before the switch, so that renders from the panel's start are not taken for the one
    // edit mode causes.
    const std::size_t before = guestRenders().size();

    core->setEditMode(true);
    clock->advanceMillis(200);
    clock->flush();
    EXPECT_FALSE(core->showsWebPreview()) << "the guest shows the site being edited";
    ASSERT_GT(guestRenders().size(), before) << "the guest renders the site's entry";
    EXPECT_EQ(fieldOf(guestRenders().back(), u"entryPath"_qs), Value(main));
    core->update(PreviewPanelInputs{u"Text \"edited\""_qs, main, 120, false});
    clock->advanceMillis(200);
    clock->flush();
    // The server keeps the text it had when editing began: the guest already has the edited text,
    // the overrides still the first one.
    EXPECT_EQ(core->webServer()->mergedOverrides(root).at(main), u"Text \"x\""_qs)
        << "the served page waits while the site is edited";

    // Leaving edit mode brings the page back and hands it the text that was held back, without
    // another update from the parent.
    core->setEditMode(false);
    clock->advanceMillis(200);
    clock->flush();
    EXPECT_TRUE(core->showsWebPreview());
    EXPECT_EQ(core->webServer()->mergedOverrides(root).at(main), u"Text \"edited\""_qs);
}

// The toolbar's two buttons of a served site: the person's browser and a window of its own, each
// sent to a one-time address of the page, never the preview's lasting secret.
TEST_F(PreviewAgentHandlersTest, TheSiteOpensInTheBrowserAndInAWindowOfItsOwn)
{
    registerBuiltInPreviewBackends();
    QTemporaryDir bin;
    const QString argumentsFile = bin.filePath(u"arguments"_qs);
    const QString browser = bin.filePath(u"browser"_qs);
    {
        // The inner block closes the script before it is run; this writes out the buffered text,
        // and Linux refuses to execute a file still open for writing.
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(R"(#!/bin/sh
printf '%s\n' "$@" > ')" + argumentsFile.toUtf8() + R"(.part'
mv ')" + argumentsFile.toUtf8() + R"(.part' ')" + argumentsFile.toUtf8() + R"('
exec sleep 30
)");
    }
    // A newly written file is not executable, so the owner's execute permission is added.
    QFile(browser).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    // The old value is kept for the end of the test; a null one means the variable was not set,
    // which differs from an empty one.
    const QByteArray before = qgetenv("CHROME_EXECUTABLE");
    qputenv("CHROME_EXECUTABLE", browser.toUtf8());
    QStringList opened;
    QStringList messages;
    // Built here instead of by `startPanel`, because this test needs the message and address
    // callbacks. They refer to locals of the test, so the core has to be reset before the test
    // returns and not in `TearDown`.
    core = std::make_unique<PreviewPanelCore>(
        PreviewPanelServices{.fileSystem = &files,
                             .diagnostics = &hub,
                             .projectRoot = root,
                             .systemLocales = {u"en-US"_qs},
                             .showMessage = [&](const QString& m) { messages << m; },
                             .openUrl = [&](const QString& url) { opened << url; },
                             .agentTools = &tools},
        PreviewPanelInputs{u"Text \"x\""_qs, main, 120, false}, [] {});
    core->start();
    core->selectPreviewConfig(u"Site"_qs);
    clock->flush();
    ASSERT_NE(core->webServer(), nullptr);
    const QString site = fieldOf(*control(u"web_url"_qs), u"url"_qs).toString();

    core->onPreviewToolbarAction(u"preview:browser"_qs);
    // The address is handed over during the action itself, with no clock step between.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(site) && opened[0].contains(u"key="_qs))
        << opened[0].toStdString();

    core->onPreviewToolbarAction(u"preview:window"_qs);
    // The window's browser is a real process, so the limit is 20 seconds of real time. Each turn
    // moves the fake clock for the core's tasks and also lets Qt deliver its events.
    QDeadlineTimer deadline(20'000);
    while (!QFile::exists(argumentsFile) && !deadline.hasExpired()) {
        clock->advanceMillis(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QFile written(argumentsFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the window's browser did not start";
    const QString arguments = QString::fromUtf8(written.readAll());
    // The arguments are written one to a line, so the start of the text is the first argument.
    EXPECT_TRUE(arguments.startsWith(u"--app="_qs + site)) << arguments.toStdString();
    // The window must not reuse the address given to the browser before, since that one serves
    // only once.
    EXPECT_TRUE(arguments.contains(u"key="_qs) && !arguments.contains(opened[0]))
        << "an address of its own: " << arguments.toStdString();
    EXPECT_TRUE(arguments.contains(u"--user-data-dir="_qs));
    // A failed start would be told to the person through a message, so an empty list means both
    // actions went through.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    core.reset(); // ends the window's browser and removes its profile
    // The variable belongs to the whole process, so it is put back for the tests that follow, and
    // removed if it was not set.
    if (before.isNull())
        qunsetenv("CHROME_EXECUTABLE");
    else
        qputenv("CHROME_EXECUTABLE", before);
}

// The pick button stays on across a change of source; the preview now shown has to pick too.
TEST_F(PreviewAgentHandlersTest, PickModeFollowsTheSourceBetweenTheGuestAndTheServedSite)
{
    registerBuiltInPreviewBackends();
    startPanel();
    // Gives the last pick mode sent to the guest, or none if it was never sent, which keeps "off"
    // apart from "not told".
    const auto guestPicks = [this]() -> std::optional<bool> {
        std::optional<bool> last;
        for (const testing::RecordedCall& call : plugin.commands())
            if (call.method == u"setSelectMode")
                last = fieldOf(call.arguments, u"enabled"_qs).toBool();
        return last;
    };
    core->setSelectMode(true);
    clock->flush();
    ASSERT_EQ(guestPicks(), true);

    core->selectPreviewConfig(u"Site"_qs);
    clock->flush();
    ASSERT_NE(core->webServer(), nullptr);
    EXPECT_TRUE(core->webServer()->selectMode()) << "the served pages pick from the start";

    // Pick mode changes while the guest is out of sight; on return the guest must be told, or it
    // would go on picking with its old state.
    core->setSelectMode(false);
    // No configuration means the active tab, which the guest shows.
    core->selectPreviewConfig(std::nullopt);
    clock->flush();
    EXPECT_EQ(guestPicks(), false) << "turned off while the site showed";

    core->selectPreviewConfig(u"Site"_qs);
    clock->flush();
    EXPECT_FALSE(core->webServer()->selectMode());
    // The same in the other direction: turned on over the site, it must reach the guest when the
    // guest is shown again.
    core->setSelectMode(true);
    core->selectPreviewConfig(std::nullopt);
    clock->flush();
    EXPECT_EQ(guestPicks(), true) << "turned on while the site showed";
}

TEST_F(PreviewAgentHandlersTest, SetDataWritesInsideTheProjectAndRefusesALinkOut)
{
    startPanel();
    // The folder "strings" does not exist beforehand, so the handler creates it along with the
    // file, and answers with the path as it was asked.
    const Value written = *run(tools.guest.setData(
        mapOf({{u"path"_qs, u"strings/en.json"_qs}, {u"key"_qs, u"hi"_qs}, {u"value"_qs, u"Hello"_qs}})));
    EXPECT_EQ(jsonOf(written), u"{\"ok\":true,\"path\":\"strings/en.json\"}"_qs);
    QFile file(root + u"/strings/en.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"hi\": \"Hello\""));

    QTemporaryDir outside;
    // The link lies inside the project but leads out of it, so the text of the path alone looks
    // valid; the refusal depends on where the link leads.
    ASSERT_TRUE(QFile::link(outside.path(), root + u"/out"_qs));
    const Value refused = *run(tools.guest.setData(
        mapOf({{u"path"_qs, u"out/x.json"_qs}, {u"key"_qs, u"k"_qs}, {u"value"_qs, u"v"_qs}})));
    EXPECT_TRUE(fieldOf(refused, u"error"_qs).toString().startsWith(u"set_data failed: "_qs))
        << jsonOf(refused).toStdString();
    // The error is not enough by itself: nothing may have been written before the refusal.
    EXPECT_FALSE(QFile::exists(outside.path() + u"/x.json"_qs));
}

// Moments and regions are checked before a frame is taken: 101 moments are one past the limit of
// 100, text is not a moment, and a region of zero width has nothing to show.
TEST_F(PreviewAgentHandlersTest, SheetsRefuseBadMomentsAndTooManyOfThem)
{
    startPanel();
    ValueList many(101, Value(0.5));
    const Value tooMany =
        *run(tools.guest.contactSheet(mapOf({{u"seconds"_qs, Value::list(std::move(many))}})));
    EXPECT_TRUE(fieldOf(tooMany, u"error"_qs).toString().contains(u"past the 100"_qs));
    const Value notNumbers = *run(tools.guest.motionStrip(
        mapOf({{u"seconds"_qs, Value::list({Value(u"x"_qs)})}})));
    EXPECT_FALSE(fieldOf(notNumbers, u"error"_qs).isNull());
    const Value badRegion = *run(tools.guest.motionStrip(
        mapOf({{u"seconds"_qs, Value::list({Value(0)})},
               {u"region"_qs, mapOf({{u"x"_qs, 0}, {u"y"_qs, 0}, {u"w"_qs, 0}, {u"h"_qs, 1}})}})));
    EXPECT_EQ(fieldOf(badRegion, u"error"_qs),
              Value(u"quorl_motion_strip: `region` is {x, y, w, h} in fractions of the frame."_qs));
}

// Both requests are refused with an answer that names the reason, so an agent can correct its
// call.
TEST_F(PreviewAgentHandlersTest, SeekWithoutAFilmAndExportOutsideTheProjectAreRefused)
{
    startPanel();
    EXPECT_EQ(fieldOf(*run(tools.guest.seek(mapOf({{u"seconds"_qs, 1}}))), u"error"_qs),
              Value(u"The preview shows no film — `quorl_seek` moves a motion scene."_qs));
    const Value film = *run(tools.guest.exportFilm(
        mapOf({{u"fromSeconds"_qs, 0}, {u"toSeconds"_qs, 1}, {u"path"_qs, u"/etc/film.mp4"_qs}})));
    EXPECT_EQ(fieldOf(film, u"error"_qs),
              Value(u"quorl_export: `path` must lie in the project or in your videos folder."_qs));
}

TEST_F(PreviewAgentHandlersTest, TheLiveViewWaitsUntilBothLayoutFlagsHaveSettled)
{
    startPanel();
    const PreviewCoverSnapshot& cover = core->coverSnapshot();
    ASSERT_FALSE(cover.coveredReason());

    // A separator drag while the studio's own layout changes: busy until both are over.
    panelResizeDragNotifier().setValue(true);
    EXPECT_EQ(cover.coveredReason(), u"layout change"_qs);
    previewLayoutBusyNotifier().setValue(true);
    panelResizeDragNotifier().setValue(false);
    EXPECT_EQ(cover.coveredReason(), u"layout change"_qs);
    previewLayoutBusyNotifier().setValue(false);
    // The fall of the last flag starts a wait of 220 ms; after 219 the panel is still covered.
    EXPECT_EQ(cover.coveredReason(), u"settling after a layout change"_qs);
    clock->advanceMillis(219);
    EXPECT_EQ(cover.coveredReason(), u"settling after a layout change"_qs);

    // A new change before the settling ends starts it again.
    panelResizeDragNotifier().setValue(true);
    panelResizeDragNotifier().setValue(false);
    // 438 ms have passed since the first wait began, yet the cover stays, because the second
    // change started a new 220 ms.
    clock->advanceMillis(219);
    EXPECT_EQ(cover.coveredReason(), u"settling after a layout change"_qs);
    clock->advanceMillis(1);
    EXPECT_FALSE(cover.coveredReason());

    // A panel that is gone no longer listens.
    core.reset();
    panelResizeDragNotifier().setValue(true);
    panelResizeDragNotifier().setValue(false);
}

// The node's "pr" holds left, top, right and bottom, here 100 to 110 both ways. It grows by 11 on
// each side to 89 and 121, then is divided by the root: 89 / 400 = 0.2225 across and 89 / 800 =
// 0.11125 down.
TEST(ElementCropTest, GrowsTheNodeAndDividesByTheRoot)
{
    const Value facts = mapOf(
        {{u"root"_qs, Value::list({Value(400), Value(800)})},
         {u"n"_qs, Value::list({mapOf({{u"i"_qs, 3}, {u"x"_qs, 0}, {u"y"_qs, 0}, {u"w"_qs, 1}, {u"h"_qs, 1}}),
                                mapOf({{u"i"_qs, 12},
                                       {u"pr"_qs, Value::list({Value(100), Value(100), Value(110),
                                                               Value(110)})}})})}});
    // An identifier works with or without its leading "e".
    for (const QString& id : {u"e12"_qs, u"12"_qs}) {
        const std::optional<QRectF> crop = elementCropIn(facts, id);
        ASSERT_TRUE(crop) << id.toStdString();
        EXPECT_DOUBLE_EQ(crop->left(), 0.2225);
        EXPECT_DOUBLE_EQ(crop->top(), 0.11125);
        EXPECT_DOUBLE_EQ(crop->right(), 0.3025);
        EXPECT_DOUBLE_EQ(crop->bottom(), 0.15125);
    }
    // No crop is given for a word that merely contains an "e", for the letter without a number,
    // for a number no node has, or for facts whose root has no width and which list no nodes.
    EXPECT_FALSE(elementCropIn(facts, u"header"_qs));
    EXPECT_FALSE(elementCropIn(facts, u"e"_qs));
    EXPECT_FALSE(elementCropIn(facts, u"e99"_qs));
    EXPECT_FALSE(elementCropIn(mapOf({{u"root"_qs, Value::list({Value(0), Value(800)})}}), u"e3"_qs));
}

// A fake clock and an engine are all the snapshot class needs here; its pictures come from
// callbacks each test supplies.
class CoverSnapshotTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

TEST_F(CoverSnapshotTest, AFreezeNobodyLiftsEndsAfterTwentySeconds)
{
    int fetches = 0;
    bool edit = false;
    // The callbacks refer to the counter and the flag, so the test can switch edit mode while the
    // object lives.
    PreviewCoverSnapshot cover({.coverSnapshot = [&]() -> Task<Result<std::optional<QByteArray>>> {
                                    ++fetches;
                                    co_return std::optional<QByteArray>("png");
                                },
                                .freezeShot = []() -> Task<Result<std::optional<QByteArray>>> {
                                    co_return std::optional<QByteArray>("frozen");
                                },
                                .editMode = [&] { return edit; }});
    (void)cover.freezeForCapture();
    // The returned task is not awaited; the flush runs it, and only then is the picture taken and
    // the freeze in force.
    clock->flush();
    EXPECT_TRUE(cover.frozen());
    EXPECT_EQ(cover.coveredReason(), u"capture"_qs);
    // The guard ends the freeze at exactly 20000 ms, so a capture that never calls the unfreeze
    // cannot leave the panel frozen.
    clock->advanceMillis(19999);
    EXPECT_TRUE(cover.frozen());
    clock->advanceMillis(1);
    EXPECT_FALSE(cover.frozen());

    // A press outside the panel fetches a snapshot, one inside does not; edit mode fetches none.
    const QRectF panel(100, 100, 300, 500);
    // The panel spans 100 to 400 across and 100 to 600 down, so (150, 150) is inside it and (20,
    // 20) outside.
    cover.onAnyPointer({150, 150}, panel);
    clock->flush();
    EXPECT_EQ(fetches, 0);
    cover.onAnyPointer({20, 20}, panel);
    clock->flush();
    EXPECT_EQ(fetches, 1);
    edit = true;
    cover.onAnyPointer({20, 20}, panel);
    clock->flush();
    EXPECT_EQ(fetches, 1);
}

// Time does not count while the panel is covered: two seconds change nothing. The 150 ms hold
// begins when the cover goes, and the picture is dropped at its end.
TEST_F(CoverSnapshotTest, TheSnapshotStaysWhileCoveredAndGoesAfterItsHold)
{
    PreviewCoverSnapshot cover({.coverSnapshot = []() -> Task<Result<std::optional<QByteArray>>> {
        co_return std::optional<QByteArray>("png");
    }});
    cover.onCoverChanged(true);
    clock->flush();
    ASSERT_TRUE(cover.snapshot());
    clock->advanceMillis(2000);
    EXPECT_TRUE(cover.snapshot()) << "kept while a window lies over the editor";
    cover.onCoverChanged(false);
    clock->advanceMillis(149);
    EXPECT_TRUE(cover.snapshot());
    clock->advanceMillis(1);
    EXPECT_FALSE(cover.snapshot());
}

TEST_F(CoverSnapshotTest, AFreezeShowsOnlyADecodedPictureAndDropsItFromTheCacheAfter)
{
    bool shotGiven = false;
    bool decodes = false;
    // The addresses are recorded to tell one picture object from another, since the bytes are
    // equal in each attempt.
    std::vector<const QByteArray*> decoded;
    std::vector<const QByteArray*> evicted;
    PreviewCoverSnapshot cover(
        {.freezeShot = [&]() -> Task<Result<std::optional<QByteArray>>> {
             if (!shotGiven)
                 co_return std::optional<QByteArray>();
             co_return std::optional<QByteArray>("frozen");
         },
         .decode = [&](std::shared_ptr<const QByteArray> bytes) -> Task<bool> {
             decoded.push_back(bytes.get());
             co_return decodes;
         },
         .evict = [&](const std::shared_ptr<const QByteArray>& bytes) {
             evicted.push_back(bytes.get());
         }});

    // No picture, or one that does not decode: nothing changes and no guard is held.
    for (const bool given : {false, true}) {
        shotGiven = given;
        (void)cover.freezeForCapture();
        clock->flush();
        EXPECT_FALSE(cover.frozen());
        EXPECT_FALSE(cover.snapshot());
        // The guard's twenty seconds are waited out, so no timer from a failed attempt can act on
        // the next one.
        clock->advanceMillis(20000);
    }
    // Of the two attempts only the second had a picture, so one was decoded, and that one was
    // evicted.
    EXPECT_EQ(decoded.size(), 1u);
    EXPECT_EQ(evicted.size(), 1u) << "the picture that did not decode leaves the cache";

    decodes = true;
    (void)cover.freezeForCapture();
    clock->flush();
    ASSERT_TRUE(cover.frozen());
    // The shown picture must be the very object that was decoded, not an equal copy, for the
    // decoded result to be found again.
    EXPECT_EQ(cover.snapshot().get(), decoded.back()) << "shown by the bytes that were decoded";
    cover.unfreezeAfterCapture();
    // A freeze ends with the same 150 ms hold as a cover; only after it are the bytes let go and
    // evicted.
    clock->advanceMillis(150);
    EXPECT_FALSE(cover.snapshot());
    ASSERT_EQ(evicted.size(), 2u);
    EXPECT_EQ(evicted.back(), decoded.back());
}

TEST_F(CoverSnapshotTest, TheLogKeepsTheLastTwentyArrivals)
{
    // The log is one object for the whole process and may hold entries of earlier tests; the 21
    // rounds below push them out of its 20 places.
    CoverSnapshotLog& log = CoverSnapshotLog::instance();
    log.shown();
    for (int i = 1; i <= 21; ++i) {
        log.ordered();
        clock->advanceMillis(i);
        log.arrived(i * 10);
        // A second arrival without an order of its own is not logged, so no entry shows 999 bytes.
        log.arrived(999);
    }
    log.shown();
    const ValueList recent = log.recent();
    ASSERT_EQ(recent.size(), 20u);
    // The first round, 1 ms and 10 bytes, has been pushed out, so the list begins with the second.
    // Only the latest entry is marked by the last call of `shown`.
    EXPECT_EQ(jsonOf(recent.front()), u"{\"ms\":2,\"bytes\":20,\"shown\":false}"_qs);
    EXPECT_EQ(jsonOf(recent.back()), u"{\"ms\":21,\"bytes\":210,\"shown\":true}"_qs);
}

} // namespace
} // namespace quorl
