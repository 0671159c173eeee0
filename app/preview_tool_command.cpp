/*
 * Answers one preview tool call from the command line. parse() turns the arguments into a Request;
 * run() brings up a PreviewPanelCore for the file, waits until it is ready, calls the handler that
 * handlerNamed() finds and prints what printable() makes of the answer. run() is a coroutine on an
 * engine started by runPreviewToolCommand(), and its result is posted to the Qt event loop as the
 * exit code. Answers go to stdout, messages to stderr. The code is 2 for a bad command line or an
 * unknown tool and 1 for other failures.
 */
#include "preview_tool_command.h"

#include "project_root.h"

#include "editor_core/local_editor_file_system.h"
#include "engine_host/bytes_value.h"
#include "engine_host/engine_host.h"
#include "guest_view_plugin/guest_view_plugin.h"
#include "preview/preview_agent_handlers.h"
#include "preview/preview_panel_core.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <cstdio>

namespace quorl {

namespace preview_tool_command {

// The longest wait for the core to become ready, and the pause between two looks at it: about 600
// looks before run() gives up.
constexpr Duration kReadyLimit = Duration::fromSeconds(30);
constexpr Duration kReadyStep = Duration::fromMilliseconds(50);

void print(FILE* stream, const QString& text)
{
    // Written by size and not as a C string, so a zero byte inside the text does not cut it short.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

struct Request {
    QString path;
    QString tool;
    Value arguments = Value::map();
    QString out;
};

// Takes the arguments after "preview". On failure the result is none and `why` holds the message
// to print; on success `why` is left alone.
std::optional<Request> parse(const QStringList& arguments, QString& why)
{
    Request request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Both values must follow: in "a.quorl --tool get {}" the option is at 1 of 4, and 1 + 2 <
        // 4 holds. With fewer, "--tool" falls through to the last test and is reported as an
        // unknown argument; "--out" without a file does the same.
        if (argument == u"--tool" && i + 2 < arguments.size()) {
            request.tool = arguments[++i];
            Result<Value> parsed = decodeJson(arguments[++i]);
            if (!parsed || !parsed->isMap()) {
                why = u"the tool's arguments must be a JSON object"_qs;
                return std::nullopt;
            }
            request.arguments = std::move(*parsed);
        } else if (argument == u"--out" && i + 1 < arguments.size()) {
            request.out = QFileInfo(arguments[++i]).absoluteFilePath();
        } else if (argument.startsWith(u"-") || !request.path.isEmpty()) {
            why = u"unknown argument "_qs + argument;
            return std::nullopt;
        } else {
            request.path = QFileInfo(argument).absoluteFilePath();
        }
    }
    if (request.path.isEmpty() || request.tool.isEmpty()) {
        why = u"usage: quorl preview PATH --tool NAME JSON [--out FILE]"_qs;
        return std::nullopt;
    }
    return request;
}

// The handler of that name, or none.
std::function<Task<std::optional<Value>>(Value)> handlerNamed(PreviewAgentHandlers& agent,
                                                               const QString& name)
{
    // Control operations share one handler that takes the operation's name, so they are told apart
    // here and not in the table below. The returned function refers to `agent`, which must outlive
    // it and the task it starts.
    static const QStringList controlOps{u"get"_qs, u"set_device"_qs, u"set_source"_qs,
                                        u"restart"_qs, u"web_url"_qs, u"virtual_page"_qs};
    if (controlOps.contains(name))
        return [&agent, name](Value args) { return agent.handlePreviewControl(name, args); };
    PreviewGuestHandlers h = agent.guestHandlers();
    // Query handlers take no arguments; this wraps them so that they fit the table's type, and the
    // JSON given for them is ignored.
    const auto query = [](ToolQueryHandler handler) {
        return [handler](Value) { return handler(); };
    };
    const std::map<QString, std::function<Task<std::optional<Value>>(Value)>> table{
        {u"screenshot"_qs, h.screenshotPreview},
        {u"contact_sheet"_qs, h.contactSheet},
        {u"motion_strip"_qs, h.motionStrip},
        {u"motion_facts"_qs, h.motionFacts},
        {u"screen_facts"_qs, query(h.screenFacts)},
        {u"runtime_lens"_qs, query(h.runtimeLens)},
        {u"inspect_state"_qs, query(h.inspectState)},
        {u"clear_highlight"_qs, query(h.clearHighlight)},
        {u"set_state"_qs, h.setState},
        {u"highlight"_qs, h.highlightElement},
        {u"set_data"_qs, h.setData},
        {u"records"_qs, h.records},
        {u"text_metrics"_qs, h.textMetrics},
        {u"seek"_qs, h.seek},
        {u"export"_qs, h.exportFilm},
        {u"listen"_qs, h.listen},
    };
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

// The answer as printed: a picture goes to `out`, the samples of a listen are counted.
Result<Value> printable(const Value& answer, const QString& out)
{
    // Anything but a map, also the empty Value that stands for a missing answer, is printed as it
    // is.
    if (!answer.isMap())
        return answer;
    Value shown = Value::map();
    for (const auto& [key, value] : *answer.toMap()) {
        // JSON has no form for raw bytes, so such entries are replaced here; the others are copied
        // unchanged.
        const QByteArray* bytes = bytesOf(value);
        if (!bytes) {
            shown.toMap()->insert(key, value);
            continue;
        }
        if (key.toString() == u"png") {
            // Known only now, after the tool has run: which tools answer with a picture is not
            // checked beforehand.
            if (out.isEmpty())
                return fail(u"preview.tool"_qs, u"the answer is a picture: give --out FILE"_qs);
            if (const Result<void> written = writeFileAtomically(out, *bytes); !written)
                return tl::unexpected(written.error());
            shown.toMap()->insert(key, Value(out));
            shown.toMap()->insert(Value(u"bytes"_qs), Value(std::int64_t(bytes->size())));
        } else {
            // Other bytes are shown as their length alone: 4800 bytes are printed as the number
            // 4800.
            shown.toMap()->insert(key, Value(std::int64_t(bytes->size())));
        }
    }
    return shown;
}

// `files` is held by the coroutine for its whole run because the core gets only a plain pointer to
// it. A file that can't be read leaves the source text empty, and the run goes on.
Task<int> run(Request request, std::shared_ptr<LocalEditorFileSystem> files)
{
    QString text;
    if (Result<QString> read = readTextFile(request.path); read)
        text = *read;
    PreviewPanelCore core(PreviewPanelServices{.fileSystem = files.get(),
                                               .projectRoot =
                                                   findProjectRoot(QFileInfo(request.path).absolutePath()),
                                               .systemLocales = QLocale::system().uiLanguages()},
                          PreviewPanelInputs{.sourceText = text,
                                             .filePath = request.path,
                                             .debounceMs = 0},
                          [] {});
    core.start();
    const std::int64_t started = EngineContext::require().clock().monotonicMicros();
    // Waits by polling, giving the engine the thread between looks. The limit is measured on the
    // monotonic clock, so a change of the system time does not shorten or lengthen it.
    while (!core.ready()) {
        if (EngineContext::require().clock().monotonicMicros() - started >
            kReadyLimit.microseconds) {
            print(stderr, u"quorl preview: the preview did not start; "_qs +
                              core.statusLog().join(u" "_qs));
            co_return 1;
        }
        auto waiting = delay(kReadyStep);
        co_await std::move(waiting);
    }
    // Ready alone is not enough: the handler is called after the preview has caught up, so that it
    // answers for the given source.
    auto catchingUp = core.previewCaughtUp();
    co_await std::move(catchingUp);
    const auto handler = handlerNamed(core.agentHandlers(), request.tool);
    if (!handler) {
        print(stderr, u"quorl preview: no preview tool named "_qs + request.tool);
        co_return 2;
    }
    auto calling = handler(request.arguments);
    const std::optional<Value> answer = co_await std::move(calling);
    // The answer is already held here, so the core can be shut down before the printing, which may
    // still fail.
    core.dispose();
    const Result<Value> shown = printable(answer.value_or(Value()), request.out);
    if (!shown) {
        print(stderr, u"quorl preview: "_qs + shown.error().message);
        co_return 1;
    }
    const Result<QString> json = encodeJson(*shown);
    print(stdout, json ? *json : json.error().message);
    // A handler reports its own failure as an "error" entry in the answer. The answer is printed
    // all the same, and the entry makes the exit code 1; no answer at all counts as 0.
    co_return answer && answer->isMap() && answer->toMap()->contains(Value(u"error"_qs)) ? 1 : 0;
}

} // namespace preview_tool_command

int runPreviewToolCommand(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString why;
    // Skips the program's name and "preview". The application object comes first because
    // arguments() needs it.
    const std::optional<preview_tool_command::Request> request =
        preview_tool_command::parse(app.arguments().mid(2), why);
    if (!request) {
        preview_tool_command::print(stderr, why);
        return 2;
    }
    if (!QFileInfo(request->path).isFile() || QFileInfo(request->path).suffix() != u"quorl") {
        preview_tool_command::print(stderr, request->path + u": not a .quorl document"_qs);
        return 1;
    }
    std::unique_ptr<EngineHost> host;
    EngineHost::Options options;
    options.entryPoints[QStringLiteral("main")] = [request](EngineStart) -> Task<> {
        auto files = std::make_shared<LocalEditorFileSystem>();
        auto running = preview_tool_command::run(*request, files);
        const int code = co_await std::move(running);
        // Posted and not called directly: QCoreApplication::exit() does nothing before exec() has
        // begun, while a queued call waits for the event loop and then runs on the application's
        // thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
            Qt::QueuedConnection);
    };
    options.platformPlugins.push_back(
        {QStringLiteral("guest_view"),
         [](PlatformPluginRegistrar& registrar) { GuestViewPlugin::registerWith(registrar); }});
    host = std::make_unique<EngineHost>(std::move(options));
    const Result<EngineId> started = host->startEngine(
        {QStringLiteral("main"), app.arguments(), QString(), QStringLiteral("preview"), nullptr});
    if (!started) {
        preview_tool_command::print(stderr, u"quorl preview: "_qs + started.error().message);
        return 1;
    }
    const int exitCode = app.exec();
    // The host goes after the event loop has ended and while the application object still exists.
    host.reset();
    return exitCode;
}

} // namespace quorl
