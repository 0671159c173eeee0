// The live preview's edit-to-preview time: a changed editor buffer (the entry document, 2,000
// lines, with 10 other documents open in the editor) to the guest's new frame on the editor's
// texture, through the real guest engine plug-in and a preview process of the quorl executable.
// The render quiet time is set to 0 (the editor's 120 ms come on top). Also the test that skips
// unchanged renders, over 30 unchanged open buffers, and the guest's start: from the panel's
// "createEngine" to the first frame on the editor's texture (target under 1 s), each start a new
// preview process. And a drag step on the live preview in edit mode: the overlay's reorder of a
// 300-element screen's rows as a transient edit, to the guest's frame of it on the texture
// (target under 50 ms; the render quiet time 0 here too).

#include "preview/pending_render.h"
#include "preview/preview_overrides.h"
#include "preview/preview_panel_core.h"

#include "preview/preview_visual_editing.h"

#include "editing/edit_command.h"
#include "editing/edit_controller.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_core/local_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine/engine_mailbox.h"
#include "engine/fake_clock.h"
#include "engine_host/engine_host.h"
#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_engine.h"
#include "guest_view_plugin/guest_view_plugin.h"

#include "toolkit/images/external_images.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <mutex>

namespace quorl {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Shared by entryDocument, which writes one import and one $Screen line per buffer, and
// startPanel, which makes the files and buffers those lines name. The two must use the same count.
constexpr int kOpenBuffers = 10;

// Two calls with different numbers give texts that differ in the 'Edit' line alone, so an edit is
// one changed line in a document of constant length.
QString entryDocument(int changed)
{
    QString text;
    // Imports, the Column with its first Text, and the $Screen lines make 10 + 2 + 10 = 22 lines.
    // The loop below then adds 989 pairs, labelled 'Row 22', 'Row 24' up to 'Row 1998', and stops
    // at exactly 2,000.
    for (int i = 0; i < kOpenBuffers; ++i)
        text += u"import screen_"_qs + QString::number(i) + u'\n';
    text += u"Column\n  Text 'Edit "_qs + QString::number(changed) + u"'\n"_qs;
    for (int i = 0; i < kOpenBuffers; ++i)
        text += u"  $Screen"_qs + QString::number(i) + u'\n';
    // Two lines an element, to 2,000 lines.
    while (text.count(u'\n') < 2000)
        text +=
            u"  Text 'Row "_qs + QString::number(text.count(u'\n')) + u"'\n    #padding all 1\n"_qs;
    return text;
}

// The index has to match the names entryDocument writes: index 3 gives @Screen3, which the entry
// imports as screen_3 and places as $Screen3.
QString screenDocument(int index)
{
    return u"@Screen"_qs + QString::number(index) + u"\n  Column\n    Text 'Screen "_qs +
           QString::number(index) + u"'\n"_qs;
}

// The editor engine's side, on its thread.
struct Editor {
    // Declared before `core` so that it outlives it: members are destroyed in reverse order, and
    // the core's services hold a pointer to this file system and callbacks that read `buffers`.
    LocalEditorFileSystem files;
    std::map<QString, QString> buffers;
    std::unique_ptr<PreviewPanelCore> core;
    tk::ExternalImages::ListenerId frames = 0;
    // Raised by the texture listener. Waiters compare it with a value taken earlier, so it is not
    // set back between edits.
    std::int64_t frameCount = 0;
    QString entry;
};

// Three threads meet here: the benchmark's own, the platform thread that runs the engine host, and
// the editor engine's, reached through its mailbox. Benchmarks block in onEditor while the work
// runs on the editor engine.
struct Harness {
    QTemporaryDir project;
    std::shared_ptr<EngineMailbox> editor;
    QThread* platform = nullptr;
    // Guards `editor` while start() waits for it: the entry point writes the pointer on one thread
    // and start() polls it on another.
    std::mutex mutex;

    // One harness for the process, so the benchmarks that need a guest share one project directory
    // and one editor engine. main must call start() before any of them calls onEditor.
    static Harness& instance()
    {
        static Harness harness;
        return harness;
    }

    // Returns after two things have happened: startEngine has returned on the platform thread, and
    // the engine's entry point has stored its mailbox. The second can come later than the first,
    // hence the separate wait for it.
    void start()
    {
        QDir().mkpath(project.path() + u"/quorl"_qs);
        // Captured by reference in the thread's lambda, which is sound because start() does not
        // return before the value is set.
        std::promise<void> ready;
        platform = QThread::create([this, &ready] {
            EngineHost::Options options;
            options.exit.watchSignals = false;
            options.log = [](LogLevel, QStringView, const QString&) {};
            // The entry point hands out its mailbox and ends. Later work reaches the engine as
            // posted calls.
            options.entryPoints = {{QStringLiteral("editor"), [this](EngineStart) -> Task<> {
                                        std::lock_guard lock(mutex);
                                        editor = EngineContext::require().mailbox();
                                        co_return;
                                    }}};
            options.platformPlugins = {
                {QStringLiteral("guest_view"), [](PlatformPluginRegistrar& registrar) {
                     GuestViewPlugin::registerWith(
                         registrar,
                         {.executable = QStringLiteral(QUORL_PROGRAM), .processMode = true});
                 }}};
            // The host is local to the thread's lambda, so it lives as long as the event loop
            // below runs and is destroyed on the thread that made it.
            EngineHost host(std::move(options));
            (void)host.startEngine({QStringLiteral("editor"), {}, std::nullopt, {}, nullptr});
            ready.set_value();
            QEventLoop loop;
            loop.exec();
        });
        platform->start();
        ready.get_future().wait();
        // The lock is taken anew on each pass and released at its end, which gives the entry point
        // its chance to take the mutex and store the mailbox.
        while (true) {
            std::lock_guard lock(mutex);
            if (editor)
                break;
        }
    }

    // quit() ends the event loop, the lambda returns and destroys the host, and wait() holds until
    // that is done. Deleting the thread object before then would destroy a running QThread.
    void stop()
    {
        platform->quit();
        platform->wait();
        delete platform;
    }

    // Runs `call` on the editor engine and waits for what it gives.
    template <class T> T onEditor(std::function<void(std::promise<T>*)> call)
    {
        // The promise and `call` stay on this stack frame, and blocking in get() keeps the
        // captured references valid. `call` must therefore set the promise on every path, at once
        // or later from a coroutine, or the benchmark hangs. Calling this from the editor thread
        // would block the very thread that has to answer.
        std::promise<T> done;
        editor->post([&call, &done] { call(&done); });
        return done.get_future().get();
    }
};

// Starts the panel and waits for the guest's first render (editor thread).
void startPanel(const QString& root, std::promise<bool>* done)
{
    Editor& editor = EngineContext::require().slot<Editor>();
    // The entry is not put in `buffers`. Its text reaches the panel through PreviewPanelInputs
    // and, after an edit, through update().
    editor.entry = root + u"/quorl/main.quorl"_qs;
    QFile entry(editor.entry);
    (void)entry.open(QIODevice::WriteOnly);
    (void)entry.write(entryDocument(0).toUtf8());
    // Closing flushes the text to disk before the panel starts and may read it.
    entry.close();
    for (int i = 0; i < kOpenBuffers; ++i) {
        const QString path = root + u"/quorl/screen_"_qs + QString::number(i) + u".quorl"_qs;
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
        (void)file.write(screenDocument(i).toUtf8());
        // The buffer has one line more than the file on disk, so it counts as a real unsaved
        // change and not as a copy of the file.
        editor.buffers[path] = screenDocument(i) + u"  Text 'unsaved'\n"_qs;
    }
    PreviewPanelServices services{
        .fileSystem = &editor.files,
        .openFiles =
            [&editor] {
                QStringList paths;
                for (const auto& [path, text] : editor.buffers)
                    paths << path;
                return paths;
            },
        .bufferOf = [&editor](const QString& path) -> std::optional<QString> {
            // A path that is not open, the entry's included, gives no value, which is different
            // from an open but empty buffer.
            auto found = editor.buffers.find(path);
            return found == editor.buffers.end() ? std::nullopt
                                                 : std::optional<QString>(found->second);
        },
        .projectRoot = root};
    // The text equals the file just written. The 0 is the render quiet time, so the measured edits
    // do not include a debounce.
    editor.core = std::make_unique<PreviewPanelCore>(
        std::move(services), PreviewPanelInputs{entryDocument(0), editor.entry, 0, false}, [] {});
    editor.core->start();
    (void)[](Editor * editor, std::promise<bool> * done)->Task<>
    {
        // Up to 600 waits of 50 ms, about 30 s. The coroutine gets its pointers as parameters
        // because they are copied into its frame. Captures would belong to the lambda, a temporary
        // that is gone once the statement ends, while the coroutine is still waiting.
        for (int i = 0; i < 600 && !editor->core->ready(); ++i) {
            auto waiting = delay(Duration::fromMilliseconds(50));
            co_await std::move(waiting);
        }
        // A panel that is ready but has no texture also counts as failed, since there would be
        // nothing to count frames on.
        if (!editor->core->ready() || !editor->core->engine()->textureId()) {
            done->set_value(false);
            co_return;
        }
        editor->frames = tk::ExternalImages::current().addListener(
            *editor->core->engine()->textureId(), [editor] { ++editor->frameCount; });
        // Lets the first render finish before the benchmark goes on, so that its cost does not
        // fall into the first edit's sample.
        auto catching = editor->core->previewCaughtUp();
        co_await std::move(catching);
        done->set_value(true);
    }
    (&editor, done);
}

// Changes the entry's buffer and waits for the guest's frame of it (editor thread).
void editAndWait(int iteration, std::promise<double>* done)
{
    Editor& editor = EngineContext::require().slot<Editor>();
    // Taken before update(), so building the new 2,000-line text is part of the sample.
    const auto started = SteadyClock::now();
    // Must be read before update(): a frame that arrived between the two would otherwise be taken
    // as already seen.
    const std::int64_t framesBefore = editor.frameCount;
    editor.core->update({entryDocument(iteration), editor.entry, 0, false});
    (void)[](Editor * editor, std::int64_t framesBefore, SteadyClock::time_point started,
             std::promise<double> * done)
        ->Task<>
    {
        // The render goes out after a zero quiet time; then the guest's "rendered" and a frame.
        auto yielding = delay(Duration{});
        co_await std::move(yielding);
        auto catching = editor->core->previewCaughtUp();
        co_await std::move(catching);
        // The guest can report the render before its frame reaches the texture, so the count is
        // polled too, for at most 200 waits of 1 ms. If the frame is already in, the loop does not
        // wait at all.
        for (int i = 0; i < 200 && editor->frameCount == framesBefore; ++i) {
            auto waiting = delay(Duration::fromMilliseconds(1));
            co_await std::move(waiting);
        }
        done->set_value(
            std::chrono::duration<double, std::milli>(SteadyClock::now() - started).count());
    }
    (&editor, framesBefore, started, done);
}

// Times are measured on the editor thread and handed back in milliseconds, so the hop from the
// benchmark's thread to the editor and back is left out.
void BM_EditToPreviewFrame(benchmark::State& state)
{
    Harness& harness = Harness::instance();
    const QString root = harness.project.path();
    if (!harness.onEditor<bool>([root](std::promise<bool>* done) { startPanel(root, done); })) {
        state.SkipWithError("the preview guest did not start");
        return;
    }
    int iteration = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        // Counts from 1 because startPanel has already shown text 0. An edit numbered 0 would
        // change nothing.
        const int edit = ++iteration;
        const double ms = harness.onEditor<double>(
            [edit](std::promise<double>* done) { editAndWait(edit, done); });
        // Google Benchmark takes manual times in seconds.
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    // With 30 samples this picks index 15, and the line below picks index 27.
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(BM_EditToPreviewFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Made by startGuestAndWait and deleted by endGuest, both on the editor thread. The benchmark's
// thread carries the pointer between them and reads the results once the promise is set.
struct StartedGuest {
    std::unique_ptr<PreviewPanelCore> core;
    // 0 means no listener is registered yet. The polling loop and endGuest both rely on that.
    tk::ExternalImages::ListenerId frames = 0;
    std::int64_t textureId = 0;
    int frameCount = 0;
    SteadyClock::time_point started;
    // Empty when no frame came in time, which the benchmark treats as a failed start.
    std::optional<double> firstFrameMs;
    std::optional<double> renderedMs;
};

// A new panel on a small document: its start to the first frame on the texture, and to the frame
// of its first render (editor thread).
void startGuestAndWait(const QString& root, std::promise<StartedGuest*>* done)
{
    auto* guest = new StartedGuest;
    Editor& editor = EngineContext::require().slot<Editor>();
    const QString entry = root + u"/quorl/start.quorl"_qs;
    QFile file(entry);
    (void)file.open(QIODevice::WriteOnly);
    (void)file.write("Column\n  Text 'Started'\n");
    file.close();
    PreviewPanelServices services{.fileSystem = &editor.files,
                                  .openFiles = [] { return QStringList(); },
                                  .bufferOf = [](const QString&) -> std::optional<QString> {
                                      return std::nullopt;
                                  },
                                  .projectRoot = root};
    // The clock starts after the file is written, so the sample covers building and starting the
    // panel but not preparing its document.
    guest->started = SteadyClock::now();
    guest->core = std::make_unique<PreviewPanelCore>(
        std::move(services), PreviewPanelInputs{u"Column\n  Text 'Started'\n"_qs, entry, 0, false},
        [] {});
    guest->core->start();
    (void)[](StartedGuest * guest, std::promise<StartedGuest*> * done)->Task<>
    {
        const auto elapsed = [guest] {
            return std::chrono::duration<double, std::milli>(SteadyClock::now() - guest->started)
                .count();
        };
        // Polled every millisecond: the texture is known once "createEngine" answers, and its
        // listener counts the frames from then on.
        for (int i = 0; i < 10000 && !guest->firstFrameMs; ++i) {
            // The listener is added once, in the first round that finds a texture id. Later rounds
            // skip this because `frames` is set.
            if (!guest->frames && guest->core->engine() && guest->core->engine()->textureId()) {
                guest->textureId = *guest->core->engine()->textureId();
                guest->frames = tk::ExternalImages::current().addListener(
                    guest->textureId, [guest] { ++guest->frameCount; });
            }
            if (guest->frameCount > 0)
                guest->firstFrameMs = elapsed();
            else {
                auto waiting = delay(Duration::fromMilliseconds(1));
                co_await std::move(waiting);
            }
        }
        // Without a first frame there is no point in waiting for the render, and `renderedMs`
        // stays empty.
        if (guest->firstFrameMs) {
            auto catching = guest->core->previewCaughtUp();
            co_await std::move(catching);
            guest->renderedMs = elapsed();
        }
        // The guest is handed over after a failure too, so that the caller can end it.
        done->set_value(guest);
    }
    (guest, done);
}

// Ends the panel and its guest process (editor thread).
void endGuest(StartedGuest* guest, std::promise<bool>* done)
{
    // The listener's callback holds the raw guest pointer, so it has to go before the guest is
    // deleted.
    if (guest->frames)
        tk::ExternalImages::current().removeListener(guest->frames);
    guest->core->dispose();
    (void)[](StartedGuest * guest, std::promise<bool> * done)->Task<>
    {
        // The promise is set after this pause and the delete, so the next start in the benchmark
        // cannot begin while this guest is still being taken down.
        auto waiting = delay(Duration::fromMilliseconds(400));
        co_await std::move(waiting);
        delete guest;
        done->set_value(true);
    }
    (guest, done);
}

void BM_GuestStartToFirstFrame(benchmark::State& state)
{
    Harness& harness = Harness::instance();
    const QString root = harness.project.path();
    std::vector<double> firstFrames;
    std::vector<double> rendered;
    for (auto _ : state) {
        StartedGuest* guest = harness.onEditor<StartedGuest*>(
            [root](std::promise<StartedGuest*>* done) { startGuestAndWait(root, done); });
        // Copied now because endGuest deletes the guest before the value is used.
        const std::optional<double> first = guest->firstFrameMs;
        if (first) {
            firstFrames.push_back(*first);
            rendered.push_back(guest->renderedMs.value_or(0));
        }
        (void)harness.onEditor<bool>(
            [guest](std::promise<bool>* done) { endGuest(guest, done); });
        // Tested after endGuest, so a failed start does not leave its panel behind.
        if (!first) {
            state.SkipWithError("no frame reached the texture within 10 s");
            return;
        }
        // Reports the first frame alone. The render time goes to a counter, and the teardown with
        // its 400 ms pause is not counted.
        state.SetIterationTime(*first / 1000);
    }
    // The two lists are sorted apart, so their medians can come from different starts.
    std::sort(firstFrames.begin(), firstFrames.end());
    std::sort(rendered.begin(), rendered.end());
    state.counters["median_ms"] = firstFrames[firstFrames.size() / 2];
    state.counters["max_ms"] = firstFrames.back();
    state.counters["rendered_median_ms"] = rendered[rendered.size() / 2];
}
BENCHMARK(BM_GuestStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A Column of 99 Rows, each a Container and a Text: about 300 elements.
QString dragScreen()
{
    QString text = u"Column\n"_qs;
    // 1 + 99 x 3 = 298 elements. The numbered labels make the rows distinct, so moving one really
    // changes the text.
    for (int row = 0; row < 99; ++row)
        text += QStringLiteral("  Row\n    Container width:20 height:4 color:'#FF1E90FF'\n"
                               "    Text 'Row %1'\n")
                    .arg(row);
    return text;
}

// `editing` is built on references to the core, the bus and the selection, and the core holds
// pointers to the last two. The declaration order destroys them in the safe direction: editing,
// then core, then the rest.
struct LiveEditing {
    GuestInspectorBus bus;
    EditSelectionController selection;
    std::unique_ptr<PreviewPanelCore> core;
    std::unique_ptr<PreviewVisualEditing> editing;
    tk::ExternalImages::ListenerId frames = 0;
    std::int64_t frameCount = 0;
    // Where the Column stands in the source, as the guest's tree gave it. Empty means the tree did
    // not arrive, and no drag step may run then.
    std::optional<InspectorNodeSource> column;
};

// The panel in edit mode on the screen, until the guest's element tree reached the overlay's bus
// (editor thread).
void startLiveEditing(const QString& root, std::promise<LiveEditing*>* done)
{
    auto* live = new LiveEditing;
    Editor& editor = EngineContext::require().slot<Editor>();
    const QString entry = root + u"/quorl/drag.quorl"_qs;
    QFile file(entry);
    (void)file.open(QIODevice::WriteOnly);
    (void)file.write(dragScreen().toUtf8());
    file.close();
    PreviewPanelServices services{.fileSystem = &editor.files,
                                  .inspectorBus = &live->bus,
                                  .selection = &live->selection,
                                  .openFiles = [] { return QStringList(); },
                                  .bufferOf = [](const QString&) -> std::optional<QString> {
                                      return std::nullopt;
                                  },
                                  .projectRoot = root};
    const PreviewPanelInputs inputs{dragScreen(), entry, 0, false, true};
    // The core is built before `editing` exists and outlives it in endLiveEditing, so the callback
    // has to test the pointer.
    live->core = std::make_unique<PreviewPanelCore>(std::move(services), inputs, [live] {
        if (live->editing)
            live->editing->coreChanged();
    });
    live->editing = std::make_unique<PreviewVisualEditing>(*live->core, live->bus, live->selection,
                                                           [] {});
    live->core->start();
    (void)[](LiveEditing * live, std::promise<LiveEditing*> * done)->Task<>
    {
        for (int i = 0; i < 600 && !live->core->ready(); ++i) {
            auto waiting = delay(Duration::fromMilliseconds(50));
            co_await std::move(waiting);
        }
        if (!live->core->ready() || !live->core->engine()->textureId()) {
            // Reports failure through the empty `column`, not through a null pointer, so the
            // caller still has an object to end.
            done->set_value(live);
            co_return;
        }
        live->core->setEditMode(true);
        live->frames = tk::ExternalImages::current().addListener(
            *live->core->engine()->textureId(), [live] { ++live->frameCount; });
        // Up to 400 rounds of 50 ms, about 20 s. The inner break leaves just the node search, so
        // the round that finds the Column still waits its 50 ms.
        for (int i = 0; i < 400 && !live->column; ++i) {
            for (const InspectorTreeNode& node : live->bus.nodes())
                if (node.name == u"Column" && node.source) {
                    live->column = node.source;
                    break;
                }
            auto waiting = delay(Duration::fromMilliseconds(50));
            co_await std::move(waiting);
        }
        auto catching = live->core->previewCaughtUp();
        co_await std::move(catching);
        done->set_value(live);
    }
    (live, done);
}

// One drag step: the reorder the overlay asks for while the pointer moves, not committed, to the
// guest's frame that shows it (editor thread).
void dragStepAndWait(LiveEditing* live, int step, std::promise<double>* done)
{
    const auto started = SteadyClock::now();
    const std::int64_t framesBefore = live->frameCount;
    // The second row moves below the third, then below the fourth, and so on: each step a text
    // the guest has not shown yet.
    auto reorder = std::make_shared<ReorderCommand>(*live->column, 1, 2 + step % 90, std::nullopt);
    (void)[](LiveEditing * live, std::shared_ptr<ReorderCommand> reorder, std::int64_t framesBefore,
             SteadyClock::time_point started, std::promise<double> * done)
        ->Task<>
    {
        auto running = live->editing->controller().run(std::move(reorder), false);
        const std::optional<QString> error = co_await std::move(running);
        // -1 cannot be a real duration, so it marks a step that failed.
        if (error) {
            done->set_value(-1);
            co_return;
        }
        auto yielding = delay(Duration{});
        co_await std::move(yielding);
        auto catching = live->core->previewCaughtUp();
        co_await std::move(catching);
        for (int i = 0; i < 200 && live->frameCount == framesBefore; ++i) {
            auto waiting = delay(Duration::fromMilliseconds(1));
            co_await std::move(waiting);
        }
        // A step whose frame did not come gives -1 as well, so the limit of the wait is not
        // recorded as a sample.
        done->set_value(live->frameCount == framesBefore
                            ? -1
                            : std::chrono::duration<double, std::milli>(SteadyClock::now() -
                                                                         started)
                                  .count());
    }
    (live, std::move(reorder), framesBefore, started, done);
}

void endLiveEditing(LiveEditing* live, std::promise<bool>* done)
{
    if (live->frames)
        tk::ExternalImages::current().removeListener(live->frames);
    // Goes before the core is disposed, because it holds a reference to the core. A change the
    // core reports after this finds a null pointer and does nothing.
    live->editing.reset();
    live->core->dispose();
    (void)[](LiveEditing * live, std::promise<bool> * done)->Task<>
    {
        auto waiting = delay(Duration::fromMilliseconds(400));
        co_await std::move(waiting);
        delete live;
        done->set_value(true);
    }
    (live, done);
}

void BM_LiveDragStepToTransientFrame(benchmark::State& state)
{
    Harness& harness = Harness::instance();
    const QString root = harness.project.path();
    LiveEditing* live = harness.onEditor<LiveEditing*>(
        [root](std::promise<LiveEditing*>* done) { startLiveEditing(root, done); });
    if (!live->column) {
        (void)harness.onEditor<bool>([live](std::promise<bool>* done) { endLiveEditing(live, done); });
        state.SkipWithError("the guest's element tree did not reach the overlay");
        return;
    }
    std::vector<double> samples;
    int step = 0;
    for (auto _ : state) {
        // Steps 0 to 29 move the row at index 1 to targets 2 to 31. The `% 90` in dragStepAndWait
        // keeps the target at 91 or less, inside the 99 rows, if the iterations are raised.
        const int current = step++;
        const double ms = harness.onEditor<double>([live, current](std::promise<double>* done) {
            dragStepAndWait(live, current, done);
        });
        if (ms < 0) {
            // Leaves the loop but not the function, so the panel is still ended below.
            state.SkipWithError("a drag step showed no new frame");
            break;
        }
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    (void)harness.onEditor<bool>([live](std::promise<bool>* done) { endLiveEditing(live, done); });
    // A failure in the very first step leaves no samples, and the indexing below needs at least
    // one.
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(BM_LiveDragStepToTransientFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_OverridesEffectivelyEqualUnchanged(benchmark::State& state)
{
    auto clock = std::make_shared<FakeClock>();
    // A separate engine context on the benchmark's own thread, driven by the fake clock. This
    // benchmark does not use the harness's editor engine or a guest.
    EngineContext engine({clock, {}});
    EngineContext::Scope scope(engine);
    PreviewOverrides overrides;
    for (int i = 0; i < 30; ++i)
        overrides[u"/p/quorl/screen_"_qs + QString::number(i) + u".quorl"_qs] = screenDocument(i);
    // Any read the comparison tried would get an error, so the equal result has to come from the
    // texts alone.
    const FileReader unread = [](QString) -> Task<Result<QString>> {
        co_return tl::unexpected(Error(u"fs.unread"_qs, u"not read"_qs));
    };
    for (auto _ : state) {
        bool equal = false;
        // Both maps are passed by value, so copying them is part of the measured time.
        auto comparing = [](PreviewOverrides next, PreviewOverrides previous, FileReader read,
                            bool* out) -> Task<> {
            auto testing = overridesEffectivelyEqual(std::move(next), std::move(previous), read);
            *out = co_await std::move(testing);
        }(overrides, overrides, unread, &equal);
        // Runs the work waiting on the fake clock, so the comparison can finish within this pass.
        // It writes through a pointer to `equal`, which goes out of scope at the end of the pass.
        clock->flush();
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_OverridesEffectivelyEqualUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Comes after the application object and before the benchmarks, which would otherwise post to
    // a mailbox that does not exist yet.
    quorl::Harness::instance().start();
    benchmark::RunSpecifiedBenchmarks();
    // The host, and with it the preview process, ends with its thread.
    quorl::Harness::instance().stop();
    benchmark::Shutdown();
    return 0;
}
