/*
 * Runs an agent chat as a line protocol: lines from standard input become router calls, and what
 * the router publishes goes to standard output as one JSON object per line. runAgentCommand checks
 * the arguments, joins the router to the in-process tool service, subscribes the printers and
 * stays in the Qt event loop until a quit is asked for. A tool call passes through invokeTool,
 * which hands it to runShell or to the service. Usage texts, problems and logs go to standard
 * error, so that standard output stays readable as JSON. Listeners and providers are set before
 * the service starts and the router initialises.
 */
#include "agent_chat_command.h"

#include "agent_api/api_agent_plugin.h"
#include "agent_cli/cli_agent_plugin.h"
#include "editor/embedded_mcp_service.h"
#include "input_limits.h"

#include "async/process_finished.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine_host/signal_watcher.h"
#include "plugin_manager/agent_backend_router.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <coroutine>
#include <cstdio>
#include <unistd.h>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace agent_chat_command {

using namespace value_fields;

// Counted in QString units (UTF-16), not in bytes: runShell applies it to the decoded text.
constexpr qsizetype kMaxShellOutput = 100000;

void printLine(const QString& text, FILE* stream)
{
    // The newline joins the text before the single write, so a line goes out in one piece.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    // Standard output into a pipe is block-buffered; without the flush a program reading the chat
    // would wait for events that were already printed.
    std::fflush(stream);
}

void printJson(std::initializer_list<std::pair<QString, Value>> members)
{
    auto map = std::make_shared<ValueMap>();
    for (const auto& [key, value] : members)
        map->insert(Value(key), value);
    // A value that cannot be encoded still gives a line, the empty object, so a reader can go on
    // parsing line by line.
    printLine(encodeJson(Value(map)).value_or(u"{}"_qs), stdout);
}

// Code 2 stands for wrong usage here and for a refused back-end ID below; a missing project folder
// gives 1.
int chatUsage()
{
    printLine(u"usage: quorl agent chat --backend ID [--project DIR]"_qs, stderr);
    return 2;
}

struct ChatRequest {
    QString backend;
    QString folder = QDir::currentPath();
};

// Null means the usage text is due. "chat --backend claude" gives that back-end and the current
// folder; "chat --backend" fails the i + 1 test, since no value follows, and ends in the last
// branch as null. An option given twice keeps its last value.
std::optional<ChatRequest> parse(const QStringList& args)
{
    if (args.isEmpty() || args[0] != u"chat")
        return std::nullopt;
    ChatRequest request;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--backend" && i + 1 < args.size())
            request.backend = args[++i];
        else if (args[i] == u"--project" && i + 1 < args.size())
            request.folder = args[++i];
        else
            return std::nullopt;
    }
    // The back-end has no default. Whether the ID names an existing one is settled later, by
    // AgentBackendRouter::create.
    if (request.backend.isEmpty())
        return std::nullopt;
    return request;
}

// The switch has no default case, so a compiler can warn when an enumerator is added. The last
// case breaks out to the final return, which gives the function a value on every path.
QString statusName(AgentToolStatus status)
{
    switch (status) {
    case AgentToolStatus::running:
        return u"running"_qs;
    case AgentToolStatus::success:
        return u"success"_qs;
    case AgentToolStatus::error:
        return u"error"_qs;
    case AgentToolStatus::awaitingUser:
        return u"awaitingUser"_qs;
    case AgentToolStatus::needsApproval:
        break;
    }
    return u"needsApproval"_qs;
}

// Builds the JSON form of one message. Keys for optional parts are added only when the part is
// there, so a reader must take a missing "tools", "options" or "plan" as none.
Value messageValue(const AgentChatMessage& message)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"id"_qs), Value(message.id));
    map->insert(Value(u"role"_qs), Value(agentMessageRoleName(message.role)));
    map->insert(Value(u"text"_qs), Value(message.text));
    if (message.thinkingText)
        map->insert(Value(u"thinking"_qs), Value(*message.thinkingText));
    ValueList tools;
    // One flag for the whole message: a single text or thinking block that is still streaming sets
    // it, and later finished blocks do not clear it.
    bool streaming = false;
    // Only tool blocks become entries of their own, in block order. Text and thinking blocks are
    // looked at just for their streaming flag, as their words are taken from the message's own
    // fields above.
    for (const AgentMessageBlock& block : message.blocks) {
        if (const auto* tool = std::get_if<AgentToolUseBlock>(&block)) {
            auto entry = std::make_shared<ValueMap>();
            entry->insert(Value(u"id"_qs), Value(tool->toolUseId));
            entry->insert(Value(u"name"_qs), Value(tool->name));
            entry->insert(Value(u"input"_qs), tool->input);
            entry->insert(Value(u"status"_qs), Value(statusName(tool->status)));
            // A tool without a result yet has no "result" key; its "status" tells how far it is.
            if (tool->result)
                entry->insert(Value(u"result"_qs), Value(tool->result->content));
            tools.push_back(Value(entry));
        } else if (const auto* text = std::get_if<AgentTextBlock>(&block)) {
            streaming = streaming || text->streaming;
        } else if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block)) {
            streaming = streaming || thinking->streaming;
        }
    }
    if (!tools.empty())
        map->insert(Value(u"tools"_qs), Value::list(std::move(tools)));
    if (streaming)
        map->insert(Value(u"streaming"_qs), Value(true));
    if (message.clarificationOptions) {
        ValueList options;
        for (const QString& option : *message.clarificationOptions)
            options.push_back(Value(option));
        map->insert(Value(u"options"_qs), Value::list(std::move(options)));
    }
    if (message.clarificationAnswer)
        map->insert(Value(u"answer"_qs), Value(*message.clarificationAnswer));
    if (message.planProposal)
        map->insert(Value(u"plan"_qs), Value(message.planProposal->plan));
    if (message.clarificationQuestions) {
        // Only the wording of each question is printed, not the other fields a question may have.
        ValueList questions;
        for (const AskQuestion& question : *message.clarificationQuestions)
            questions.push_back(Value(question.question));
        map->insert(Value(u"questions"_qs), Value::list(std::move(questions)));
    }
    return Value(map);
}

// Works like statusName: no default case, and a value outside the enumerators would read as
// "error".
QString modelStatusName(AgentModelStatus status)
{
    switch (status) {
    case AgentModelStatus::notLoaded:
        return u"notLoaded"_qs;
    case AgentModelStatus::loading:
        return u"loading"_qs;
    case AgentModelStatus::ready:
        return u"ready"_qs;
    case AgentModelStatus::error:
        break;
    }
    return u"error"_qs;
}

// The one host tool of this command: a shell command in the project folder, after the person
// allowed it.
Task<AgentToolInvocationResult> runShell(std::shared_ptr<AgentInterface> agent, QString folder,
                                         Value input)
{
    // Input that is not a map, or has no text under "command", ends like a blank command: the
    // agent gets an error result it can read, and the person is not asked.
    const std::optional<QString> command =
        input.isMap() ? textOf(field(*input.toMap(), u"command")) : std::nullopt;
    if (!command || command->trimmed().isEmpty())
        co_return AgentToolInvocationResult{u"run_shell needs a \"command\"."_qs, true};
    // The coroutine is suspended here until the person answers, which may take long. The agent,
    // folder and input are therefore taken by value and live in the coroutine's frame, not in the
    // caller's.
    auto asking = agent->requestToolApproval(u"run_shell"_qs, input);
    const QString decision = co_await std::move(asking);
    // Only the exact word "allow" leads on to the process; another decision is reported to the
    // agent as an error result.
    if (decision != u"allow")
        co_return AgentToolInvocationResult{u"The person declined to run this command."_qs, true};
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder);
    // Standard error is merged into standard output, so the one readAll below returns both in the
    // order they arrived.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(u"/bin/sh"_qs, {u"-c"_qs, *command});
    // Blocks this thread for up to five seconds, but only for the start; the command's own run is
    // awaited without blocking the event loop.
    if (!process->waitForStarted(5000))
        co_return AgentToolInvocationResult{
            u"run_shell could not start: "_qs + process->errorString(), true};
    ProcessFinished finished(process.get());
    co_await finished;
    QString output = QString::fromUtf8(process->readAll());
    // With 100,005 units of output the first 100,000 stay and the cut mark follows. The exit line
    // is added after the cut, so it is kept however long the output is.
    if (output.size() > kMaxShellOutput)
        output = output.left(kMaxShellOutput) + u"\n[…output cut]"_qs;
    // A process ended by a signal counts as failed through its exit status, since the exit code
    // has a meaning only after a normal exit.
    const bool failed = process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0;
    co_return AgentToolInvocationResult{
        output + QStringLiteral("\n[exit %1]").arg(process->exitCode()), failed};
}

// Routes one tool call by name. run_shell is caught before the service is asked, because
// runShellDefinition offers it beside the service's own tools and its code is here.
Task<AgentToolInvocationResult> invokeTool(std::shared_ptr<EmbeddedMcpService> service,
                                           std::shared_ptr<AgentInterface> agent, QString folder,
                                           QString name, Value args)
{
    if (name == u"run_shell") {
        auto running = runShell(agent, folder, args);
        co_return co_await std::move(running);
    }
    auto calling = service->callTool(name, args);
    const std::optional<Value> answer = co_await std::move(calling);
    // No answer at all means the service does not know the name; a tool that ran and failed comes
    // back as an answer with "isError" set.
    if (!answer)
        co_return AgentToolInvocationResult{u"unknown tool: "_qs + name, true};
    // The text items are joined by newlines: items "a" and "b" give "a\nb". A map item without
    // text adds an empty line, and an item that is not a map is skipped.
    QStringList texts;
    if (const ValueMap* map = mapOf(*answer)) {
        if (const ValueList* content = listOf(field(*map, u"content"))) {
            for (const Value& item : *content) {
                if (const ValueMap* entry = mapOf(item))
                    texts << textOf(field(*entry, u"text")).value_or(QString());
            }
        }
        co_return AgentToolInvocationResult{texts.join(u'\n'),
                                            boolOf(field(*map, u"isError")).value_or(false)};
    }
    // An answer that is not a map has no "content" to read, so the agent gets it whole as JSON and
    // it counts as a success.
    co_return AgentToolInvocationResult{encodeJson(*answer).value_or(QString()), false};
}

// The shell tool as the model is offered it.
Value runShellDefinition()
{
    // The result is dereferenced without a test, so the literal must stay valid JSON. The
    // "command" property has to match the field runShell reads.
    return *decodeJson(QStringLiteral(
        R"({"name":"run_shell","description":"Run a shell command in the project folder and get )"
        R"(its output and exit code. The person is asked to allow every command before it runs.",)"
        R"("inputSchema":{"type":"object","properties":{"command":{"type":"string",)"
        R"("description":"The command line, run by /bin/sh."}},"required":["command"]}})"));
}

} // namespace agent_chat_command

QString agentHelp()
{
    using namespace Qt::StringLiterals;
    // The command list is kept by hand beside the comparisons in handleLine, so change both
    // together. The raw string ends at the first closing bracket followed directly by a double
    // quote; the text itself must not hold that pair.
    return uR"(usage: quorl agent chat --backend ID [--project DIR]

Chats with an agent back-end on the terminal. The agents' tools of the project folder DIR (the
current folder by default) run in process, as "quorl mcp serve" serves them; shell commands run
only after the person allows each one. Every input line is a prompt, or one of:
  /cancel          stop the running turn
  /allow ID        allow the tool request ID once
  /deny ID         decline it
  /always ID       allow it, and that tool in this project from now on
  /always TOOL     let the agent use TOOL (a name or pattern) in this project from now on
  /answer TEXT     answer the open question card
  /option TEXT     choose the option TEXT of the question the agent shows
  /text TEXT       answer that question with your own TEXT
  /plan approve    approve the agent's plan
  /plan refine TEXT  keep planning, with TEXT as what to change
  /mode M          switch the agent's permission mode (auto, manual, acceptEdits, plan)
  /model M         switch the agent's model
  /slash C         run the agent's slash command C
  /new             start a new conversation
  /switch ID       open the stored conversation ID
  /quit            leave
Every change of the message list, the phase, the model status, the session list and the
permission mode, and every tool request, is printed as one JSON line; the agent's warnings go to
standard error.

Back-ends:
  claude           the person's own Claude Code CLI, driven in a terminal
  deepseek         the chat-completions back-end (settings in ~/.quorl/deepseek.json))"_s;
}

// Returns 2 for wrong arguments or a refused back-end, 1 for a missing folder and 0 once the event
// loop has ended, even if errors were printed during the chat.
int runAgentCommand(const QStringList& args)
{
    using namespace agent_chat_command;
    const std::optional<ChatRequest> request = parse(args);
    if (!request)
        return chatUsage();
    const QFileInfo folder(request->folder);
    if (!folder.isDir()) {
        printLine(u"quorl agent chat: "_qs + request->folder + u": no such folder"_qs, stderr);
        return 1;
    }
    // Made absolute once, because the tools, the discovery folder, the project path and the shell
    // commands all use this value.
    const QString root = QDir::cleanPath(folder.absoluteFilePath());

    auto cli = std::make_shared<CliAgentPlugin>();
    auto api = std::make_shared<ApiAgentPlugin>();
    // Both back-ends are registered whichever was asked for; the requested ID only selects among
    // them.
    Result<std::shared_ptr<AgentBackendRouter>> routed = AgentBackendRouter::create(
        {{cli->backendId(), cli}, {api->backendId(), api}}, request->backend);
    if (!routed) {
        printLine(u"quorl agent chat: "_qs + routed.error().message, stderr);
        return 2;
    }
    std::shared_ptr<AgentBackendRouter> router = *routed;

    EmbeddedMcpService::Options options;
    options.log = [](const QString& line) { printLine(line, stderr); };
    QStringList problems;
    // Problems with the limits are reported and the chat goes on with the limits that were
    // returned.
    const InputLimits limits = InputLimits::fromEnvironment(options.environment, &problems);
    for (const QString& problem : problems)
        printLine(u"quorl agent chat: "_qs + problem, stderr);
    options.sourceReadLimits = {.markupBytes = limits.markupBytes, .jsonBytes = limits.jsonBytes};
    auto service = std::make_shared<EmbeddedMcpService>(options);

    // The router keeps the invoker, so a shared pointer to the router inside it would form a cycle
    // and the router would never be freed. The weak pointer is locked for each call instead.
    std::weak_ptr<AgentBackendRouter> weakRouter = router;
    router->setToolInvoker([service, weakRouter, root](QString name, Value input) {
        std::shared_ptr<AgentInterface> agent = weakRouter.lock();
        return invokeTool(service, agent, root, std::move(name), std::move(input));
    });
    // Asked for anew on each call: the service's current tools with run_shell added at the end. A
    // name offered here must be one that invokeTool can answer.
    router->setToolDefinitionsProvider([service] {
        ValueList definitions = service->toolDefinitions();
        definitions.push_back(runShellDefinition());
        return definitions;
    });
    router->setDiscoveryWorkingDir(root);
    // The CLI back-end reaches the tools through the service's own address.
    router->setMcpConfigProvider([service]() -> std::optional<EditorMcpServer> {
        // The address is read when the back-end asks, not now, since the service is started only
        // further down. Without an address there is no configuration to give.
        const std::optional<QString> url = service->sseUrl();
        if (!url)
            return std::nullopt;
        return EditorMcpServer{*url, service->token()};
    });
    StreamController<std::optional<QString>> projectPaths;
    router->setProjectPathStream(projectPaths.stream());
    // Added after the router has been given the stream, so that it is already connected when the
    // path arrives.
    projectPaths.add(root);

    std::vector<Subscription> subscriptions;
    // Each change prints the complete message list, not a difference, so the newest line replaces
    // the earlier ones.
    subscriptions.push_back(router->messagesStream().listen([](const AgentMessageList& messages) {
        ValueList list;
        for (std::size_t i = 0; i < messages.size(); ++i)
            list.push_back(messageValue(messages[i]));
        printJson({{u"type"_qs, Value(u"messages"_qs)}, {u"messages"_qs, Value::list(list)}});
    }));
    subscriptions.push_back(
        router->currentPhaseStream().listen([](const std::optional<QString>& phase) {
            printJson(
                {{u"type"_qs, Value(u"phase"_qs)}, {u"phase"_qs, phase ? Value(*phase) : Value()}});
        }));
    subscriptions.push_back(router->modelStatusStream().listen([](const AgentModelStatus& status) {
        printJson(
            {{u"type"_qs, Value(u"status"_qs)}, {u"status"_qs, Value(modelStatusName(status))}});
    }));
    subscriptions.push_back(
        router->sessionsStream().listen([](const std::vector<AgentChatSession>& sessions) {
            ValueList list;
            for (const AgentChatSession& session : sessions)
                list.push_back(Value(session.id));
            printJson({{u"type"_qs, Value(u"sessions"_qs)}, {u"sessions"_qs, Value::list(list)}});
        }));
    subscriptions.push_back(router->permissionModeStream().listen([](const QString& mode) {
        printJson({{u"type"_qs, Value(u"mode"_qs)}, {u"mode"_qs, Value(mode)}});
    }));
    subscriptions.push_back(router->logStream().listen([](const AgentLogEntry& entry) {
        if (entry.level == AgentLogLevel::warning || entry.level == AgentLogLevel::error)
            printLine(entry.toLogLine(), stderr);
    }));
    // The request IDs announced and not yet answered here. They let handleLine tell "/always ID"
    // from "/always TOOL".
    QSet<QString> permissionIds;
    subscriptions.push_back(
        router->permissionRequestStream().listen([&permissionIds](const AgentPermissionRequest& request) {
            permissionIds.insert(request.id);
            printJson({{u"type"_qs, Value(u"permission"_qs)},
                       {u"id"_qs, Value(request.id)},
                       {u"tool"_qs, Value(request.toolName)},
                       {u"input"_qs, request.input}});
        }));

    // Counts prompts that were sent and have not finished. The end of input quits at once only
    // when it is zero; otherwise the last prompt to finish does it.
    int turnsRunning = 0;
    bool inputEnded = false;
    bool quitting = false;
    // Reached from /quit, the end of input and a signal, perhaps more than once, hence the flag.
    // The steps are chained: cancel the turn, stop the service, leave the event loop. The cancel's
    // result is ignored, so a failed cancel does not hold up the rest.
    const auto quit = [&] {
        if (quitting)
            return;
        quitting = true;
        auto cancelling = router->cancelMessage();
        (void)std::move(cancelling).then([service](Result<void>) {
            auto stopping = service->stop();
            (void)std::move(stopping).then([] { QCoreApplication::quit(); });
        });
    };
    const auto report = [](Result<void> result) {
        if (!result)
            printJson(
                {{u"type"_qs, Value(u"error"_qs)}, {u"message"_qs, Value(result.error().message)}});
    };
    // Splits at the first space: "/plan refine fewer steps" gives the command "/plan" and the rest
    // "refine fewer steps", from which the branch below takes "fewer steps". The order of the
    // branches matters for /always.
    const auto handleLine = [&](const QString& line) {
        const QString command = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1).trimmed();
        if (command == u"/quit") {
            quit();
        } else if (command == u"/cancel") {
            (void)router->cancelMessage().then(report);
        } else if (command == u"/allow" || command == u"/deny" ||
                   (command == u"/always" && permissionIds.contains(rest))) {
            // Once answered, an ID is forgotten, so a later /always with the same text is taken as
            // a tool name. The decision passed on is the command without its slash: "allow",
            // "deny" or "always".
            permissionIds.remove(rest);
            router->respondToPermission(rest, command.mid(1));
        } else if (command == u"/always") {
            (void)router->approveToolAlways(rest).then(report);
        } else if (command == u"/option") {
            (void)router->answerPickerOption(rest).then(report);
        } else if (command == u"/text") {
            (void)router->answerPickerText(rest).then(report);
        } else if (command == u"/plan" && rest.section(u' ', 0, 0) == u"approve") {
            (void)router->approvePlan().then(report);
        } else if (command == u"/plan" && rest.section(u' ', 0, 0) == u"refine") {
            (void)router->refinePlan(rest.section(u' ', 1).trimmed()).then(report);
        } else if (command == u"/mode") {
            router->setPermissionMode(rest);
        } else if (command == u"/model") {
            router->setSelectedModel(rest);
        } else if (command == u"/slash") {
            (void)router->sendSlashCommand(rest).then(report);
        } else if (command == u"/answer") {
            (void)router->answerPickerText(rest).then(report);
        } else if (command == u"/new") {
            (void)router->newSession().then(report);
        } else if (command == u"/switch") {
            (void)router->switchSession(rest).then(report);
        } else if (line.startsWith(u'/')) {
            // A mistyped command is reported and not sent to the agent as a prompt. "/plan"
            // followed by a word other than approve or refine ends here too; the agent's own
            // commands go through /slash.
            printJson({{u"type"_qs, Value(u"error"_qs)},
                       {u"message"_qs, Value(u"unknown command: "_qs + command)}});
        } else if (!line.trimmed().isEmpty()) {
            // Raised before the call, so the count is right even if the continuation runs at once.
            // It drops again whether the turn succeeds or fails, as a turn left counted would keep
            // the program from ending with its input.
            ++turnsRunning;
            (void)router->sendMessage(line, std::nullopt).then([&, report](Result<void> result) {
                report(result);
                --turnsRunning;
                if (inputEnded && turnsRunning == 0)
                    quit();
            });
        }
    };

    // Holds bytes, not text, until a newline arrives: a read can end inside a UTF-8 character, and
    // decoding only whole lines keeps it intact. After reads of "he" and "llo\nwor", "hello" is
    // handled and "wor" waits.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // The end of input and a read error are treated alike. The notifier is switched off
        // because a descriptor at its end stays readable and would fire again without pause.
        if (n <= 0) {
            input.setEnabled(false);
            inputEnded = true;
            if (turnsRunning == 0)
                quit();
            return;
        }
        pending.append(buffer, qsizetype(n));
        qsizetype newline;
        // One read can bring several lines. Each is removed from the buffer before it is handled.
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline)).trimmed();
            pending.remove(0, newline + 1);
            handleLine(line);
        }
    });
    SignalWatcher signalWatcher([&](int) { quit(); });

    // The router initialises only after the start has settled, so the address provider can already
    // answer. A failed start is not fatal, since invokeTool calls the service directly and needs
    // no port.
    auto starting = service->start(root, 0);
    (void)std::move(starting).then([&](Result<void> started) {
        if (!started)
            printLine(u"quorl agent chat: the tool server has no port ("_qs +
                          started.error().message + u"); its tools still answer"_qs,
                      stderr);
        (void)router->initialize().then(report);
    });
    // Returns once the chain in quit has ended; the router is disposed of only after that.
    QCoreApplication::exec();
    auto disposing = router->dispose();
    (void)std::move(disposing).then(report);
    return 0;
}

} // namespace quorl
