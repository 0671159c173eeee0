/*
 * Turns a back-end id into a callable that sends a system and a user text to one model back-end
 * and returns its raw reply. buildCommitAsker first fills the unset hooks of the environment, then
 * picks a way by exact id. The fleet way probes its server before it hands out an asker and the
 * API way checks its settings, while the CLI asker looks for its program only when it is called.
 * An asker owns what it needs through shared pointers or copies, so it stays usable after the
 * coroutine that built it has ended.
 */
#include "git_session/commit_message_backends.h"

#include "agent_api/api_config_store.h"

#include "agent_cli/cli_binary_resolver.h"
#include "agent_model/fleet_transport.h"
#include "base/json.h"
#include "base/value_map.h"
#include "pty/program_run.h"

#include <QFile>
#include <QProcessEnvironment>

#include <memory>

namespace quorl {

namespace {

constexpr int kDefaultFleetPort = 8765;
// A discovery file is a few dozen bytes; anything far larger is not one.
constexpr qint64 kFleetFileLimit = 64 * 1024;

Error askerError(const QString& message)
{
    // The text a Dart-style state error shows, which the git window's reasons carry.
    return Error(u"CommitAsker"_qs, u"Bad state: " + message);
}

// HOME wins whenever it is set, even to an empty text; USERPROFILE is looked at only when HOME is
// absent.
std::optional<QString> homeFolder(const CommitBackendEnvironment& environment)
{
    if (std::optional<QString> home = environment.variable(u"HOME"_qs))
        return home;
    return environment.variable(u"USERPROFILE"_qs);
}

// The token of ~/.quorl/llm/fleet.json; none for a missing or unreadable file, JSON that is no
// object or a token that is no text.
std::optional<QString> fleetToken(const CommitBackendEnvironment& environment)
{
    QFile file(homeFolder(environment).value_or(QString()) + u"/.quorl/llm/fleet.json");
    // A file of exactly 65536 bytes still passes, one byte more gives no token. The read below
    // carries the same bound, so a file that grows after this check cannot fill the memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kFleetFileLimit)
        return std::nullopt;
    Result<Value> decoded = decodeJsonUtf8(file.read(kFleetFileLimit));
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    const Value token = decoded->toMap()->value(Value(u"token"_qs));
    if (!token.isString())
        return std::nullopt;
    return token.toString();
}

// The test for an empty secret is needed: QString::replace with an empty search text inserts the
// replacement around each character, so "ab" would become "[token]a[token]b[token]".
QString withoutSecret(QString text, const std::optional<QString>& secret)
{
    if (secret && !secret->isEmpty())
        text.replace(*secret, u"[token]"_qs);
    return text;
}

// The parameters come by value because the coroutine suspends: references could point to texts
// that are gone when it resumes. Its own share of the transport keeps the client alive while the
// stream runs.
Task<Result<QString>> askFleet(std::shared_ptr<HttpFleetTransport> transport,
                               std::optional<QString> token, QString system, QString user)
{
    FleetTaskRequest request;
    request.session = u"commit-message"_qs;
    request.question = system + u"\n\n" + user;
    request.locale = u"en"_qs;
    // Shared between this coroutine and the event callback. Each "done" event overwrites it, so
    // the last one delivered counts.
    auto answer = std::make_shared<std::optional<QString>>();
    auto streaming = transport->taskStream(request, [answer](FleetEvent event) -> Task<bool> {
        if (event.name == u"done")
            *answer = event.data;
        co_return true;
    });
    Result<void> streamed = co_await std::move(streaming);
    // The error keeps its kind; only its text is rewritten, since a transport message could quote
    // the token.
    if (!streamed)
        co_return tl::unexpected(
            Error(streamed.error().kind, withoutSecret(streamed.error().message, token)));
    // A stream that ends well but without a "done" event gives an empty text, not an error; the
    // caller has to judge an empty reply.
    co_return answer->value_or(QString());
}

Task<std::optional<CommitAsker>> buildFleetAsker(CommitBackendEnvironment environment)
{
    const int port = commitFleetPort(environment.variable(u"QUORL_FLEET_PORT"_qs));
    const std::optional<QString> token = fleetToken(environment);
    HttpFleetTransport::Options options;
    // Bounds the probe only. The limit on a whole draft is kept by the caller of the asker.
    options.healthTimeout = Duration::fromSeconds(2);
    // One client serves the health check and every later request of this asker.
    auto transport = std::make_shared<HttpFleetTransport>(
        u"http://127.0.0.1:" + QString::number(port), token, options);
    auto checking = transport->health();
    const bool healthy = co_await std::move(checking);
    // A server that does not answer means "no asker", not an error, so the caller can tell a
    // missing back-end from a failed request.
    if (!healthy)
        co_return std::nullopt;
    co_return CommitAsker([transport, token](QString system, QString user) {
        return askFleet(transport, token, std::move(system), std::move(user));
    });
}

// Looks for the program at each call, not when the asker is built. A missing CLI therefore shows
// up as an error of the request, while buildCommitAsker still returns an asker for "claude".
Task<Result<QString>> askCli(CommitBackendEnvironment environment, QString system, QString user)
{
    auto finding = environment.findCli();
    const std::optional<QString> program = co_await std::move(finding);
    if (!program)
        co_return tl::unexpected(askerError(u"claude is not installed"_qs));
    ProgramRunOptions options;
    options.program = *program;
    options.arguments = {u"--print"_qs, u"--model"_qs, u"haiku"_qs, u"--output-format"_qs,
                         u"text"_qs};
    // The prompt travels on standard input because it can be long and the system limits the size
    // of an argument list.
    options.input = (system + u"\n\n" + user + u'\n').toUtf8();
    options.timeLimit = environment.cliTimeLimit;
    // 4 << 20 is 4194304 bytes, or 4 MiB.
    options.outputLimit = 4 << 20;
    auto running = runProgram(std::move(options));
    const ProgramRun run = co_await std::move(running);
    // The exit code is looked at only after Exited, and the start error only after FailedToStart;
    // the other two outcomes leave the function here.
    switch (run.outcome) {
    case ProgramRun::Outcome::FailedToStart:
        co_return tl::unexpected(
            askerError(u"claude could not be started: " + qt_error_string(run.startError)));
    case ProgramRun::Outcome::TimedOut:
        co_return tl::unexpected(askerError(u"claude was stopped at the time limit"_qs));
    case ProgramRun::Outcome::Exited:
        break;
    }
    // A non-zero code fails the request even when there is text on standard output. Code 1 with
    // "no login\n" on standard error reads "Bad state: claude exited with 1: no login".
    if (run.exitCode != 0) {
        co_return tl::unexpected(askerError(u"claude exited with " + QString::number(run.exitCode) +
                                            u": " +
                                            QString::fromUtf8(run.standardError).trimmed()));
    }
    co_return QString::fromUtf8(run.standardOutput);
}

// Fills only the hooks that are unset, so a caller can replace one and keep the defaults of the
// others. The variable hook has to come first: the default settings reader below copies it, and
// copying it unset would make that reader call an empty function.
CommitBackendEnvironment withDefaults(CommitBackendEnvironment environment)
{
    if (!environment.variable) {
        environment.variable = [](const QString& name) -> std::optional<QString> {
            const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
            // Tells a variable that is set but empty from one that is absent; value() alone gives
            // an empty text for both.
            if (!process.contains(name))
                return std::nullopt;
            return process.value(name);
        };
    }
    if (!environment.findCli)
        environment.findCli = [] { return CliBinaryResolver::instance().resolve(); };
    if (!environment.readApiConfig) {
        // Captures a copy of the hook, not a reference to the environment, which is a local that
        // is moved out on return.
        environment.readApiConfig = [variable = environment.variable] {
            ApiConfigStore::Options options;
            // An absent or empty HOME leaves the store's own default for the home folder in place.
            if (std::optional<QString> home = variable(u"HOME"_qs); home && !home->isEmpty())
                options.home = *home;
            return ApiConfigStore(std::move(options)).read();
        };
    }
    return environment;
}

Value chatMessage(const QString& role, const QString& content)
{
    auto message = std::make_shared<ValueMap>();
    message->insert(u"role"_qs, role);
    message->insert(u"content"_qs, content);
    return Value(message);
}

// The API's answer to the two messages: the text of its content deltas up to the first finish.
Task<Result<QString>> askApi(std::shared_ptr<ApiChatClient> client, QString system, QString user)
{
    // Both holders are shared with the callback. With the deltas "Fix ", "bug", a finish and then
    // "x", the collected text is "Fix bug".
    auto collected = std::make_shared<QString>();
    auto finished = std::make_shared<bool>(false);
    auto streaming =
        client->stream({chatMessage(u"system"_qs, system), chatMessage(u"user"_qs, user)}, false,
                       {}, [collected, finished](const ApiStreamEvent& event) {
                           if (*finished)
                               return;
                           if (const auto* delta = std::get_if<ContentDelta>(&event))
                               collected->append(delta->text);
                           else if (std::holds_alternative<FinishEvent>(event))
                               *finished = true;
                       });
    const ApiStreamResult streamed = co_await std::move(streaming);
    // A failed stream drops the text collected so far; half a reply is not returned as a message.
    if (!streamed)
        co_return tl::unexpected(askerError(streamed.error().toText()));
    co_return *collected;
}

std::optional<CommitAsker> buildApiAsker(const CommitBackendEnvironment& environment)
{
    std::optional<ApiConfig> config = environment.readApiConfig();
    // The proxy takes the platform account's token: without an account there is nobody to ask.
    if (!config || (config->mode == ApiBackendMode::proxy && !environment.apiTokenProvider))
        return std::nullopt;
    // Replaces the configured chat model in this local copy only; the stored settings stay as they
    // are.
    config->chatModel = u"deepseek-v4-flash"_qs;
    ApiChatClient::Options options;
    // The mode has to be read before the configuration is moved into the client below.
    if (config->mode == ApiBackendMode::proxy)
        options.tokenProvider = environment.apiTokenProvider;
    options.network = environment.network;
    auto client = std::make_shared<ApiChatClient>(std::move(*config), std::move(options));
    return CommitAsker([client](QString system, QString user) {
        return askApi(client, std::move(system), std::move(user));
    });
}

} // namespace

// Surrounding blanks are allowed: " 9000 " gives 9000. An absent variable leaves ok false, and
// "abc", "0" and "70000" fail the test as well, so all four give the default.
int commitFleetPort(const std::optional<QString>& portVariable)
{
    bool ok = false;
    const int port = portVariable ? portVariable->trimmed().toInt(&ok) : 0;
    return ok && port > 0 && port <= 65535 ? port : kDefaultFleetPort;
}

Task<std::optional<CommitAsker>> buildCommitAsker(QString backendId,
                                                  CommitBackendEnvironment environment)
{
    // Has to run before the id is looked at: the builders and askCli call their hooks without
    // testing whether they are set.
    environment = withDefaults(std::move(environment));
    if (backendId == u"local") {
        auto building = buildFleetAsker(std::move(environment));
        std::optional<CommitAsker> asker = co_await std::move(building);
        co_return asker;
    }
    if (backendId == u"deepseek")
        co_return buildApiAsker(environment);
    if (backendId == u"claude") {
        // The asker keeps its own copy of the environment and hands a further copy to each call,
        // so calls share no coroutine state.
        co_return CommitAsker([environment](QString system, QString user) {
            return askCli(environment, std::move(system), std::move(user));
        });
    }
    co_return std::nullopt;
}

} // namespace quorl
