/*
 * Mounts the preview panel in a simulated 800 by 600 window and checks what reaches the screen,
 * the guest plugin, the editor buffer and the edit session. A fake plugin answers the engine
 * calls, and tests send guest events back under the handle it gave out, so no real guest runs.
 * Work inside the panel moves on only when the tester pumps, so each step is followed by a pump
 * before its result is read. Tests that lend the panel local objects replace it with an empty box
 * before those objects go out of scope.
 */
#include "fake_guest_plugin.h"

#include "preview/preview_panel_widget.h"

#include "async/subscription.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/toolkit_input_target.h"
#include "editing/guest_inspector_bus.h"
#include "visual_edit/layout_overlay_view.h"

#include "fs/files.h"
#include "guest_view/guest_view_engine.h"
#include "guest_view/guest_view_view.h"

#include "engine/fake_clock.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::mapOf;

// Holds the fake plugin and the tester that each test drives. The plugin keeps a canned answer per
// method name, and a test may replace an answer between two panels to make the next start go
// differently.
class PreviewPanelWidgetTest : public ::testing::Test {
protected:
    PreviewPanelWidgetTest()
    {
        // Set before any panel is pumped, since a starting panel asks for an engine. Handle 4 is
        // the one the tests pass to guestEvent to speak as this guest.
        plugin.answer(u"createEngine"_qs, MethodResponse::success(mapOf(
                                              {{u"engineHandle"_qs, 4}, {u"textureId"_qs, 2}})));
    }

    // Mounts a panel and pumps once more so that the answer to its engine request is taken up and
    // laid out. It may be called again after the panel is unmounted, which starts a new one. The
    // callback runs while the panel starts, so settings changed in it are in place before the
    // first size is checked.
    void show(std::function<void(PreviewPanelCore&)> onStarted = {})
    {
        tester.pumpView(
            tk::make<PreviewPanelWidget>({.inputs = {.sourceText = u"Text 'a'"_qs,
                                                     .filePath = u"/p/quorl/main.quorl"_qs,
                                                     .debounceMs = 120},
                                          .onStarted =
                                              [this, onStarted](PreviewPanelCore& started) {
                                                  core = &started;
                                                  if (onStarted)
                                                      onStarted(started);
                                              }}),
            tk::Size{800, 600});
        tester.pump();
    }

    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
    // Borrowed from the mounted panel and null until one has started. Don't use it once that panel
    // has been replaced in the tree.
    PreviewPanelCore* core = nullptr;
};

TEST_F(PreviewPanelWidgetTest, TheGuestShowsAtTheChosenDeviceSizeWithTheLogBelow)
{
    show([](PreviewPanelCore& core) {
        core.changeSettings([](PreviewSettings& settings) {
            settings.preset = u"iPhone SE"_qs;
            settings.landscape = true;
        });
    });
    ASSERT_TRUE(core && core->engine());
    tk::RenderBox* guest = tester.renderBox(tk::Finder::byType<GuestViewView>());
    ASSERT_TRUE(guest);
    // Landscape swaps the preset's sides, so the width is the longer one, 667. Both sides fit in
    // the 800 by 555 area under the toolbar, so the guest is shown unscaled.
    EXPECT_EQ(guest->size(), (tk::Size{667, 375}));

    // The log line is built from the event name and its message: error and boom give "[error]
    // boom".
    plugin.guestEvent(4, u"error"_qs, mapOf({{u"message"_qs, u"boom"_qs}}));
    tester.pump();
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"[error] boom"_qs)).empty());
    EXPECT_LT(tester.renderBox(tk::Finder::byType<GuestViewView>())->size().height, 600);
}

TEST_F(PreviewPanelWidgetTest, ACustomDeviceShowsItsSizeEditorWhichResizesTheGuest)
{
    show([](PreviewPanelCore& core) {
        core.changeSettings([](PreviewSettings& settings) {
            settings.preset = u"Custom"_qs;
            settings.customWidth = 300;
            settings.customHeight = 200;
        });
    });
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{300, 200}));
    // The field holds 300. End puts the caret after the last digit, backspace leaves 30, and enter
    // commits it; 30 is then raised to the minimum of 100. The height stays at 200, so editing one
    // side must not touch the other.
    tester.tap(tk::Finder::byKey(Value(u"custom-width"_qs)));
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{100, 200}))
        << "a width under 100 is taken as 100";
}

TEST_F(PreviewPanelWidgetTest, ResponsiveFillsThePanelAndAFailedStartSaysSo)
{
    show();
    // The area under the 44-pixel toolbar and its divider.
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{800, 555}));

    // Unmounting the first panel ends its guest, so the next show starts afresh instead of
    // updating the running panel, and meets the error answer set below.
    tester.pumpView(tk::SizedBox::shrink());
    plugin.answer(u"createEngine"_qs, MethodResponse::error({u"NO_EXE"_qs, u"no guest"_qs, {}}));
    show();
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<GuestViewView>()).empty());
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"The preview is not running."_qs)).empty());

    // The restart offered starts a guest again.
    plugin.answer(u"createEngine"_qs,
                  MethodResponse::success(mapOf({{u"engineHandle"_qs, 5}, {u"textureId"_qs, 3}})));
    tester.tap(tk::Finder::byKey(Value(u"preview:restart-stopped"_qs)));
    tester.pump();
    // One request from the first panel, one that failed in the second, and one from the restart
    // make three.
    EXPECT_EQ(plugin.argumentsOf(u"createEngine"_qs).size(), 3u);
    EXPECT_EQ(tester.findAll(tk::Finder::byType<GuestViewView>()).size(), 1u);
    // The long pump gives late shutdowns time to arrive before they are counted. Only handle 4 may
    // be ended: the failed start never got a handle, and the restarted guest is still on screen.
    tester.pump(Duration::fromMilliseconds(8000));
    EXPECT_EQ(plugin.argumentsOf(u"shutdownEngine"_qs).size(), 1u)
        << "the first panel's guest ended with it";
}

InspectorTreeNode columnChild(QString id, QString name, int depth, double top, double height,
                              double width, int line)
{
    InspectorTreeNode node;
    node.id = std::move(id);
    node.name = std::move(name);
    node.depth = depth;
    node.left = 0;
    node.top = top;
    node.width = width;
    node.height = height;
    node.source = InspectorNodeSource{u"/p/quorl/main.quorl"_qs, line, 2 * depth, {}, {}};
    return node;
}

// Edit mode over the running guest, through the toolkit's pointer path: the element tree the
// guest reports lies under the overlay, a click selects (the inspector follows), and dragging
// the second child below the third writes the reordered file once through the editor's buffer.
TEST_F(PreviewPanelWidgetTest, EditModeSelectsOnAClickAndWritesADragAsOneEdit)
{
    GuestInspectorBus bus;
    QStringList written;
    tester.pumpView(
        tk::make<PreviewPanelWidget>(
            {.inputs = {.sourceText = u"Column\n  Text 'a'\n  Text 'b'\n  Text 't'\n"_qs,
                        .filePath = u"/p/quorl/main.quorl"_qs,
                        .debounceMs = 120,
                        .editingEnabled = true},
             .services =
                 [&bus, &written] {
                     return PreviewPanelServices{
                         .inspectorBus = &bus,
                         .writeOpenBuffer = [&written](QString path, QString text)
                             -> Task<std::optional<Result<void>>> {
                             // Path and text are kept as one string, so a single comparison checks
                             // both which file was written and what went into it.
                             written << path + u"\n"_qs + text;
                             co_return std::optional<Result<void>>(Result<void>());
                         },
                         .projectRoot = u"/p"_qs};
                 },
             .onStarted = [this](PreviewPanelCore& started) {
                 core = &started;
                 started.setEditMode(true);
             }}),
        tk::Size{800, 600});
    tester.pump();
    ASSERT_TRUE(core && core->engine() && core->editMode());
    const tk::Finder overlay = tk::Finder::byType<LayoutOverlay>();
    ASSERT_EQ(tester.findAll(overlay).size(), 1u) << "edit mode lays the overlay over the guest";
    // The reported tree is measured from the overlay's real size, so guest coordinates and overlay
    // coordinates are the same and pointer positions need no scaling.
    const tk::Size shown = tester.renderBox(overlay)->size();
    const double third = shown.height / 3;
    // The element tree as the guest reports it on each inspector poll.
    const auto polled = [&](double columnWidth) {
        bus.setData({columnChild(u"c"_qs, u"Column"_qs, 0, 0, shown.height, columnWidth, 1),
                     columnChild(u"a"_qs, u"Text"_qs, 1, 0, third, shown.width, 2),
                     columnChild(u"b"_qs, u"Text"_qs, 1, third, third, shown.width, 3),
                     columnChild(u"t"_qs, u"Text"_qs, 1, 2 * third, third, shown.width, 4)},
                    {}, InspectorSize{shown.width, shown.height});
        tester.pump();
    };
    polled(shown.width);

    // What the layers beside the preview are given on each change of the selection.
    std::vector<std::size_t> publishedSizes;
    // Sizes are recorded at every notification, not just read at the end, so a selection that
    // briefly held a single node would still be caught.
    Subscription published = core->services().selection->addListener(
        [&] { publishedSizes.push_back(core->services().selection->nodes()->size()); });
    // The tap lands at the overlay's centre, half its height. The second child spans one third to
    // two thirds, so it is hit; the Column lies there too, but the deeper element wins.
    tester.tap(overlay);
    tester.pump(Duration::fromMilliseconds(50));
    EXPECT_EQ(bus.selectedId(), u"b"_qs) << "the middle of the overlay is the second child";
    // The next poll after a render reports a changed tree; the guest answers what it has
    // selected when asked.
    polled(shown.width - 1);
    // Each pending state request is answered under its own requestId, which ties the reply to the
    // question. The reply names just one element, by a path relative to the project root, and must
    // not replace the four-node tree already selected.
    for (const testing::RecordedCall& command : plugin.commands())
        if (command.method == u"inspectState")
            plugin.guestEvent(
                4, u"state"_qs,
                mapOf({{u"requestId"_qs, testing::fieldOf(command.arguments, u"requestId"_qs)},
                       {u"selection"_qs,
                        mapOf({{u"id"_qs, u"b"_qs},
                               {u"name"_qs, u"Text"_qs},
                               {u"source"_qs, mapOf({{u"file"_qs, u"quorl/main.quorl"_qs},
                                                     {u"line"_qs, 3},
                                                     {u"column"_qs, 2}})}})}}));
    tester.pump(Duration::fromMilliseconds(50));
    for (const std::size_t size : publishedSizes)
        EXPECT_EQ(size, 4u) << "the overlay's selection comes with the whole tree, never one node";
    EXPECT_EQ(core->services().selection->nodes()->size(), 4u);
    const EditSelectionController& selection = *core->services().selection;
    EXPECT_EQ(selection.selectedId(), u"b"_qs);
    EXPECT_EQ(selection.surfaceId(), u"live"_qs);
    EXPECT_EQ(selection.nodes()->size(), 4u)
        << "the layers beside the preview keep the whole tree of the overlay's selection";

    tester.setDragDevice(tk::PointerDeviceKind::mouse);
    // The drag starts at 0.5 of the height and ends at 0.95. The third child spans about 0.67 to 1
    // with its middle near 0.83, so the pointer ends in its lower half and the drop falls after
    // it.
    tester.drag(overlay, tk::Offset{0, shown.height * 0.45}, 12);
    tester.pump(Duration::fromMilliseconds(50));
    // The pointer moves through many positions, but just the drop may write; a write per move
    // would fill the undo history and show up here as extra entries.
    EXPECT_EQ(written.size(), 1) << written.join(u" | "_qs).toStdString();
    EXPECT_EQ(written.front(),
              u"/p/quorl/main.quorl\nColumn\n  Text 'a'\n  Text 't'\n  Text 'b'\n"_qs);
    // Cancelled while the panel is still mounted, because the selection it listens to is reached
    // through the panel's core.
    published.cancel();
    // The panel ends before the bus it was given.
    tester.pumpView(tk::SizedBox::shrink());
}

// The inspector reads and changes the picked element through the panel while its visual editing
// lives: the panel lends the window's edit session its reader (the open buffer, else the file;
// project-relative names as the guest reports them; nothing outside the project) and its runner,
// and takes them back when it goes.
TEST_F(PreviewPanelWidgetTest, VisualEditingLendsTheInspectorsSessionItsReaderWhileItLives)
{
    // Declared before the session that refers to it, so it is destroyed after it.
    ToolkitFrameScheduler scheduler{tk::Binding::current()};
    EditSessionController session{scheduler};
    GuestInspectorBus bus;
    QTemporaryDir folders;
    // The project is a subfolder, so that secret.quorl can lie beside it: a file that exists but
    // is outside the root.
    const QString root = folders.filePath(u"project"_qs);
    const QString main = root + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(QDir().mkpath(root + u"/quorl"_qs));
    ASSERT_TRUE(writeTextFileAtomically(root + u"/quorl/saved.quorl"_qs, u"Text 'saved'\n"_qs));
    ASSERT_TRUE(writeTextFileAtomically(folders.filePath(u"secret.quorl"_qs), u"Text 'secret'\n"_qs));
    // This text is never saved and main.quorl is not created on disk, so a read that returns it
    // can only have come from the open buffer.
    const QString buffer = u"Column\n  Text 'unsaved'\n"_qs;
    tester.pumpView(
        tk::make<PreviewPanelWidget>(
            {.inputs = {.sourceText = buffer,
                        .filePath = main,
                        .debounceMs = 120,
                        .editingEnabled = true},
             .services =
                 [&bus, &session, buffer, main, root] {
                     return PreviewPanelServices{
                         .inspectorBus = &bus,
                         .editSession = &session,
                         .bufferOf = [buffer, main](const QString& path) -> std::optional<QString> {
                             // Matches the absolute path alone. A relative name gets the buffer
                             // only if the panel has resolved it against the project root before
                             // asking.
                             if (path == main)
                                 return buffer;
                             return std::nullopt;
                         },
                         .projectRoot = root};
                 }}),
        tk::Size{800, 600});
    tester.pump();
    ASSERT_TRUE(session.isAttached());
    const auto read = [&](const QString& path) {
        // The outer optional tells whether the read has finished, the inner one whether it found
        // text. Without the outer one, a read still waiting would look like a refused one.
        std::optional<std::optional<QString>> answer;
        // The task and the output pointer are parameters, not captures, so they are kept in the
        // coroutine's own frame. The returned task stays in a local until the pump has let it
        // finish.
        auto reading = [](Task<std::optional<QString>> inner,
                          std::optional<std::optional<QString>>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(session.read(path), &answer);
        tester.pump();
        return answer.value_or(std::optional<QString>(u"<no answer>"_qs));
    };
    EXPECT_EQ(read(main), std::optional<QString>(buffer));
    EXPECT_EQ(read(u"quorl/main.quorl"_qs), std::optional<QString>(buffer));
    // No buffer is open for this file, so the reader falls back to the disk.
    EXPECT_EQ(read(u"quorl/saved.quorl"_qs), std::optional<QString>(u"Text 'saved'\n"_qs));
    EXPECT_EQ(read(root + u"/quorl/missing.quorl"_qs), std::nullopt);
    // Against the root this resolves to the existing secret.quorl, so an empty answer means the
    // path was refused, not that the file was absent. The next check reaches the same file by its
    // absolute path.
    EXPECT_EQ(read(u"../secret.quorl"_qs), std::nullopt) << "outside the project";
    EXPECT_EQ(read(folders.filePath(u"secret.quorl"_qs)), std::nullopt) << "outside the project";
    // Also needed before the test returns: the session and the bus are locals and would otherwise
    // be destroyed while the panel still used them.
    tester.pumpView(tk::SizedBox::shrink());
    EXPECT_FALSE(session.isAttached()) << "the panel takes its reader back when it goes";
}

} // namespace
} // namespace quorl
