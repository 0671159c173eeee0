// A process for the exit-signal tests: one engine under the engine host, as an editor window
// runs, with a document of the code editor open on a real file and a user typing into it (a
// character every 100 ms, so the one-second autosave never comes due). SIGINT or SIGTERM then
// reach the host's exit coordinator, and the engine's shutdown must write the pending edits.
//
//   editor_exit_flush_probe <project folder> <file>
//
// Prints "[probe] typing" once the first edit is in the buffer, and, as the last shutdown step,
// "[probe] unsaved edits left: <yes|no>".

#include "editor/editor_shutdown.h"

#include "code_editor/editor_document.h"
#include "code_editor/shared_outcome.h"
#include "editor_core/local_editor_file_system.h"
#include "engine/engine_context.h"
#include "engine_host/engine_host.h"
#include "engine_host/hosted_engine.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace quorl {
namespace {

void printProbeLine(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// What the engine keeps open until it ends.
struct ProbeSession {
    LocalEditorFileSystem files;
    std::unique_ptr<EditorDocument> document;
    bool typing = true;
    bool typingStarted = false;
    // Set when the typing has stopped; the exit waits for it, so nothing stays suspended when the
    // engine ends.
    SharedOutcome<bool> typingEnded;

    ~ProbeSession()
    {
        if (document)
            document->dispose();
    }
};

Task<> typeUntilTheExit(ProbeSession& session)
{
    session.typingStarted = true;
    bool announced = false;
    while (session.typing) {
        session.document->insertAtCursor(QStringLiteral("x"));
        if (!announced) {
            printProbeLine(QStringLiteral("[probe] typing"));
            announced = true;
        }
        auto pause = delay(Duration::fromMilliseconds(100));
        co_await std::move(pause);
    }
    session.typingEnded.set(true);
}

Task<> probeMain(EngineStart start)
{
    ProbeSession& session = EngineContext::require().slot<ProbeSession>();
    EngineShutdown& shutdown = EngineShutdown::current();
    // The user stops typing when the exit begins; the code editor's step after this one writes.
    shutdown.addStep(QStringLiteral("probe: typing stops"), [&session]() -> Task<Result<void>> {
        session.typing = false;
        if (session.typingStarted) {
            auto ended = session.typingEnded.wait();
            co_await std::move(ended);
        }
        co_return Result<void>();
    });
    registerEditorExitHandling({});

    const QString root = start.arguments.value(0);
    const QString file = start.arguments.value(1);
    EditorDocumentContext context;
    context.fileSystem = &session.files;
    context.projectRoot = root;
    session.document = std::make_unique<EditorDocument>(std::move(context));
    auto loading = session.document->loadFile(file);
    if (const Result<void> loaded = co_await std::move(loading); !loaded) {
        printProbeLine(u"[probe] the file could not be opened: "_qs + loaded.error().message);
        requestEngineEnd();
        co_return;
    }
    shutdown.addStep(
        QStringLiteral("probe: report"),
        [&session]() -> Task<Result<void>> {
            printProbeLine(QStringLiteral("[probe] unsaved edits left: ") +
                           (session.document->isDirty() ? u"yes"_qs : u"no"_qs));
            co_return Result<void>();
        },
        StepOrder::last);
    auto typing = typeUntilTheExit(session);
    co_await std::move(typing);
}

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    using namespace quorl;
    QCoreApplication app(argc, argv);
    EngineHost::Options options;
    options.entryPoints[QStringLiteral("main")] = probeMain;
    EngineHost host(std::move(options));
    // An engine that ended on its own (its file could not be opened) leaves nothing to wait for.
    host.setEngineEndedCallback([&host](EngineId) {
        if (host.engines().empty() && !host.isExiting())
            host.requestExit(QStringLiteral("nothing runs any more"));
    });
    EngineHost::StartOptions start;
    start.entryPoint = QStringLiteral("main");
    start.arguments = app.arguments().mid(1);
    start.name = QStringLiteral("probe");
    const Result<EngineId> started = host.startEngine(std::move(start));
    if (!started)
        return 2;
    return app.exec();
}
