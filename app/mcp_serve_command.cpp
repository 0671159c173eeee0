/*
 * Serves one folder's tools from the command line and ties the server's life to the Qt event loop.
 * The arguments become a request, the request becomes options and a service, and the server start
 * and the vocabulary load are set going before the loop is entered; their continuations then
 * report to the terminal or begin the stop. Those continuations and the signal handler refer to
 * locals of runMcpCommand, so the function has to stay in exec() while they can still run. A
 * signal and a failed start both end through one stop closure, which fixes the exit code.
 */
#include "mcp_serve_command.h"

#include "editor/documentation_wiring.h"
#include "editor/editor_diagnostics.h"
#include "editor/embedded_mcp_service.h"
#include "element_vocabulary.h"
#include "input_limits.h"
#include "project_design_catalog.h"
#include "project_theme_catalog.h"

#include "engine_host/signal_watcher.h"
#include "watch/inotify_folder_watch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace mcp_serve_command {

// Flushes after each line because the process runs on for a long time: on a pipe, stdout is
// buffered in blocks and the address line would otherwise sit unseen.
void printLine(const QString& text, FILE* stream)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usage()
{
    printLine(u"usage: quorl mcp serve DIR [--port N]"_qs, stderr);
    return 2;
}

struct ServeRequest {
    QString folder;
    // Empty means that --port was not given. A given 0 is a value of its own and must not be
    // treated as empty.
    std::optional<quint16> port;
};

// Empty on any malformed input, which the caller answers with the usage text. After "serve" the
// folder and the option may come in either order, and a repeated --port replaces the earlier one.
std::optional<ServeRequest> parse(const QStringList& args)
{
    if (args.size() < 2 || args[0] != u"serve")
        return std::nullopt;
    ServeRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--port") {
            if (i + 1 >= args.size())
                return std::nullopt;
            bool ok = false;
            const int port = args[++i].toInt(&ok);
            // The highest N is 65520, so that the last port of the range N to N+15 is 65535 and
            // still fits the quint16 below.
            if (!ok || port < 0 || port > 65535 - 15)
                return std::nullopt;
            request.port = static_cast<quint16>(port);
        } else if (arg.startsWith(u"--") || !request.folder.isEmpty()) {
            // A second folder is refused just like an unknown option.
            return std::nullopt;
        } else {
            request.folder = arg;
        }
    }
    if (request.folder.isEmpty())
        return std::nullopt;
    return request;
}

} // namespace mcp_serve_command

QString mcpHelp()
{
    using namespace Qt::StringLiterals;
    return uR"(usage: quorl mcp serve DIR [--port N]

Serves the agents' tools of the project folder DIR over MCP (server-sent events on the loopback
address) until interrupted. Tools read the project from the disk; the tools that steer an editor
window, its preview or its browser answer that none is there. Every request must carry the token
that the printed token file holds, as "Authorization: Bearer <token>".

Options:
  --port N             try ports N to N+15 (default: the folder's own port; 0: any free port)
  --help               print this text

Environment:
  QUORL_MCP_PORT       the first port to try when --port is not given)"_s;
}

int runMcpCommand(const QStringList& args)
{
    const std::optional<mcp_serve_command::ServeRequest> request = mcp_serve_command::parse(args);
    if (!request)
        return mcp_serve_command::usage();
    const QFileInfo folder(request->folder);
    if (!folder.isDir()) {
        mcp_serve_command::printLine(
            u"quorl mcp serve: "_qs + request->folder + u": no such folder"_qs, stderr);
        return 1;
    }
    // Absolute and cleaned, so "demo", "./demo" and "demo/" give the same string and with it the
    // same input to portForWorkspace. Links in the path are not resolved.
    const QString root = QDir::cleanPath(folder.absoluteFilePath());

    EmbeddedMcpService::Options options;
    options.log = [](const QString& line) { mcp_serve_command::printLine(line, stderr); };
    QStringList problems;
    const InputLimits limits = InputLimits::fromEnvironment(options.environment, &problems);
    for (const QString& problem : problems)
        mcp_serve_command::printLine(u"quorl mcp serve: "_qs + problem, stderr);
    options.sourceReadLimits = {.markupBytes = limits.markupBytes, .jsonBytes = limits.jsonBytes};
    // Has to come before the service is built from the options.
    if (request->port) {
        // The port asked for on the command line wins over the environment's.
        options.environment.remove(u"QUORL_MCP_PORT"_qs);
    }
    auto service = std::make_shared<EmbeddedMcpService>(options);
    // value_or keeps a given 0, so "--port 0" does not fall back to the folder's own port.
    const quint16 base = request->port.value_or(portForWorkspace(root));

    // The agents' diagnostics over the disk: every source of the folder, swept on each change
    // once the vocabulary it is checked against is in.
    InotifyFolderWatcher folderWatcher;
    // Shared holders for values that arrive later: the inner pointer is null and the root empty
    // until the load ends. The closures below copy the outer pointer, so they see what is assigned
    // then.
    auto vocabulary = std::make_shared<std::shared_ptr<const BuilderRegistry>>();
    auto vocabularyRoot = std::make_shared<QString>();
    // Declared after the watcher whose address it keeps, so it is destroyed first.
    EditorDiagnostics diagnostics(
        {.watcher = &folderWatcher,
         .inputs = {.registry = [vocabulary] { return *vocabulary; },
                    .projectRoot = [root] { return root; },
                    .themeCatalog = projectThemeCatalogSource([root] { return root; }),
                    .limits = options.sourceReadLimits},
         .registryRoot = [vocabularyRoot] { return *vocabularyRoot; }});

    int exitCode = 0;
    bool stopping = false;
    // Only the first call counts. After a failed start has set code 1, a signal that comes during
    // the shutdown does not turn it into 0. The loop is left only when the service's stop task has
    // finished.
    const auto stop = [&](int code) {
        if (stopping)
            return;
        stopping = true;
        exitCode = code;
        auto stoppingTask = service->stop();
        (void)std::move(stoppingTask).then([] { QCoreApplication::quit(); });
    };
    // Being interrupted is the normal end of this command, hence code 0 whichever signal came.
    SignalWatcher signalWatcher([&](int) { stop(0); });

    // The design catalog of the files as they are at each call.
    service->setTokensHandler([root]() -> Task<std::optional<Value>> {
        co_return projectDesignCatalog(root);
    });
    // A served folder has no platform account: the proxy's questions fail as not signed in.
    wireDocumentation(
        *service, [root]() -> std::optional<QString> { return root; }, options.environment,
        options.log,
        [](std::optional<QString>) -> Task<std::optional<QString>> { co_return std::nullopt; });
    auto starting = service->start(root, base);
    diagnostics.install(*service);
    auto loadingVocabulary = loadElementVocabulary(root);
    (void)std::move(loadingVocabulary)
        .then(
            [&, vocabulary, vocabularyRoot](Result<std::shared_ptr<const BuilderRegistry>> loaded) {
                // A failed load does not end the server: the registry holder stays null and only a
                // message is printed.
                if (loaded) {
                    *vocabulary = *loaded;
                    service->setVocabulary(*loaded);
                }
                else
                    mcp_serve_command::printLine(u"quorl mcp serve: no element vocabulary ("_qs +
                                                     loaded.error().message +
                                                     u"); element checks are left out"_qs,
                                                 stderr);
                *vocabularyRoot = root;
                // Comes last and in both cases: the holders have their final values by now, so the
                // diagnostics' callbacks answer with this load's root and, if it worked, its
                // registry.
                diagnostics.followProject(root);
            });
    (void)std::move(starting).then([&](Result<void> started) {
        if (!started) {
            mcp_serve_command::printLine(u"quorl mcp serve: "_qs + started.error().message, stderr);
            stop(1);
            return;
        }
        const QString tokenFile = service->tokenFilePath().isEmpty()
                                      ? u"(none: no runtime folder)"_qs
                                      : service->tokenFilePath();
        // The one line this function sends to stdout; its other messages go to stderr, so a caller
        // can read the address from the pipe alone.
        mcp_serve_command::printLine(u"listening on "_qs + service->sseUrl().value_or(QString()) +
                                         u"; token in "_qs + tokenFile,
                                     stdout);
    });
    QCoreApplication::exec();
    return exitCode;
}

} // namespace quorl
