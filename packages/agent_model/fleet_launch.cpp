/*
 * Finds a fleet server that already answers on the local port, or starts one, and makes it prove
 * the token before the link reports ready. ensureRunning() takes a turn, tests a ready link, and
 * otherwise runs launch(), which probes the port, picks the binary, starts it, waits for health,
 * verifies and attaches. The coroutines share one State, which outlives each of their waits. The
 * output of a started server goes to a file, which a timer reads back into the log. File reads run
 * on a pool of their own and resume the waiting coroutine.
 */
#include "agent_model/fleet_launch.h"

#include "async/worker.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/timer.h"
#include "fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThreadPool>

#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace {

// The developer tree of the server below the home folder, and its build output inside it.
constexpr QStringView kFleetSourceTree = u"src/quorl-fleet";
constexpr QStringView kFleetBuildMarker = u"/target/";
constexpr QStringView kFleetExecutable = u"fleet-server";
// A discovery file is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaxDiscoveryBytes = 64 * 1024;
// How often the started server's output file is read while the link lives, and the most read
// at once (a server that writes faster is relayed over several reads).
constexpr Duration kOutputRelayPause = Duration::fromMilliseconds(200);
constexpr qint64 kMaxOutputRead = 1024 * 1024;

// An empty value counts as unset: with HOME empty and USERPROFILE "/u", the home is "/u".
std::optional<QString> environmentHome(const QProcessEnvironment& environment)
{
    for (const QString& name : {QStringLiteral("HOME"), QStringLiteral("USERPROFILE")}) {
        const QString value = environment.value(name);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

// The file's bytes when it is a regular file of this user that no one else may read or write;
// none otherwise. Opened without following a link, checked on the opened file.
std::optional<QByteArray> readPrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> bytes;
    // Size, owner and mode come from the open descriptor, so replacing the path afterwards changes
    // nothing here. Mode 0600 passes; 0640 fails, since its group bit is in the mask. The size
    // limit also bounds the allocation below.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_size <= kMaxDiscoveryBytes) {
        QByteArray read(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // One read() may return fewer bytes than asked for, so it is repeated until the size seen
        // by fstat() is filled.
        while (done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, size_t(read.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // A file that shrank or failed midway yields none, not a partial text.
        if (done == read.size())
            bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

// Shared by the token reads and the output reads, which keeps file access off the engine thread.
// Created at first use.
QThreadPool& discoveryPool()
{
    static QThreadPool pool;
    return pool;
}

// An empty output file that only this user can read (a server's output may hold what the
// person asked the model).
Result<void> resetOutputFile(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("fleet.output"),
                    QStringLiteral("cannot create the folder of ") + path);
    // The file is still empty when its permissions are narrowed, and launch() starts the server
    // only after this function succeeded.
    TRY(writeFileAtomically(path, QByteArray()));
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(QStringLiteral("fleet.output"),
                    QStringLiteral("cannot make ") + path + QStringLiteral(" private"));
    return {};
}

// What was written to the file from `offset` on, at most kMaxOutputRead bytes; none when the
// file cannot be read.
std::optional<QByteArray> readOutputFrom(const QString& path, qint64 offset)
{
    QFile file(path);
    // The offset counts bytes. At the end of the file the read gives an empty array, which means
    // nothing new; none means the file could not be opened or positioned.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return std::nullopt;
    return file.read(kMaxOutputRead);
}

// Servers the editor started and left running when their link went. Kept, never destroyed (a
// destroyed process object would end its server), and reachable, so they are no leak.
void keepServerRunning(std::unique_ptr<QProcess> process)
{
    static std::mutex guard;
    // Allocated and never deleted on purpose: a plain static vector would be destroyed at program
    // exit, and its process objects with it. The mutex guards the push from links on different
    // threads.
    static auto* kept = new std::vector<std::unique_ptr<QProcess>>();
    const std::lock_guard<std::mutex> locked(guard);
    kept->push_back(std::move(process));
}

AgentLogEntry spawnEntry(AgentLogLevel level, const QString& message)
{
    return AgentLogEntry(level, QStringLiteral("spawn"), message);
}

} // namespace

// ---- Pure rules

int resolveFleetPort(const QProcessEnvironment& environment)
{
    bool isNumber = false;
    const int port =
        environment.value(QStringLiteral("QUORL_FLEET_PORT")).trimmed().toInt(&isNumber);
    // " 9000 " gives 9000; an unset variable, "abc", "0" and "70000" all give the default.
    return isNumber && port > 0 && port < 65536 ? port : kDefaultFleetPort;
}

QString fleetSessionIdForProject(const std::optional<QString>& path)
{
    const QString trimmed = path.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("editor");
    QString id = trimmed;
    // Replaces in place, one UTF-16 unit at a time, so the length stays the same: "/home/a b"
    // becomes "-home-a-b", and a character outside the basic plane becomes two dashes.
    for (QChar& c : id) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                          (u >= u'0' && u <= u'9') || u == u'-';
        if (!kept)
            c = u'-';
    }
    return id;
}

QStringList buildFleetArgs(const QString& address, const QString& device, const QString& root)
{
    // The root is positional and must stay first. An empty one still takes its place in the list,
    // so "--addr" is not read as the root.
    QStringList arguments{root, QStringLiteral("--addr"), address};
    if (!device.isEmpty())
        arguments << QStringLiteral("--device") << device;
    arguments << QStringLiteral("--host-tools");
    return arguments;
}

std::optional<QString> deriveLlmRoot(const QString& executable)
{
    // "/home/u/src/quorl-fleet/target/release/fleet-server" gives "/home/u/src/quorl-fleet". The
    // first marker counts, and one at position 0 is refused because the root would be empty.
    const qsizetype at = executable.indexOf(kFleetBuildMarker);
    if (at <= 0)
        return std::nullopt;
    return executable.left(at);
}

QStringList fleetBinaryCandidates(const QProcessEnvironment& environment)
{
    const std::optional<QString> home = environmentHome(environment);
    if (!home)
        return {};
    const QString tree = QDir(*home).filePath(kFleetSourceTree.toString());
    QStringList candidates;
    // The marker brings its own slashes, so a candidate reads
    // "<tree>/target/release/fleet-server". deriveLlmRoot() looks for the same marker to get the
    // tree back.
    for (const QStringView build : {u"release", u"debug"})
        candidates << tree + kFleetBuildMarker + build + u'/' + kFleetExecutable;
    return candidates;
}

std::optional<QString> resolveFleetBinary(const QStringList& candidates,
                                          const QProcessEnvironment& environment,
                                          const std::function<bool(const QString&)>& exists)
{
    // A binary named by the variable ends the search either way: when it does not exist the result
    // is none, and the candidates are not tried. The value is trimmed only for the blank test and
    // otherwise used as given.
    const QString given = environment.value(QStringLiteral("LM_ENGINE_BIN"));
    if (!given.trimmed().isEmpty())
        return exists(given) ? std::optional(given) : std::nullopt;
    for (const QString& candidate : candidates)
        if (exists(candidate))
            return candidate;
    return std::nullopt;
}

// Takes its arguments by value so that they live in the coroutine frame, not in the caller's
// scope. It awaits nothing itself.
Task<std::optional<QString>>
resolveFleetBinaryOrDownload(QStringList candidates, QProcessEnvironment environment,
                             std::function<bool(const QString&)> exists)
{
    co_return resolveFleetBinary(candidates, environment, exists);
}

// ---- Discovery

FleetDiscovery::FleetDiscovery(const QProcessEnvironment& environment)
    : m_home(environmentHome(environment).value_or(QStringLiteral(".")))
{}

QString FleetDiscovery::discoveryFile() const
{
    return m_home + QStringLiteral("/.quorl/llm/fleet.json");
}

QString FleetDiscovery::serverOutputFile() const
{
    return m_home + QStringLiteral("/.quorl/llm/fleet-server.log");
}

Task<std::optional<QString>> FleetDiscovery::readToken() const
{
    // The path is computed before the read is handed over, so the worker does not touch this
    // object; nothing after the wait does either.
    auto reading =
        runOnWorker(discoveryPool(), [path = discoveryFile()] { return readPrivateFile(path); });
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    if (!bytes)
        co_return std::nullopt;
    const Result<Value> json = decodeJsonUtf8(*bytes);
    if (!json || !json->isMap())
        co_return std::nullopt;
    // An empty token counts as none, since it could prove nothing.
    const Value token = json->toMap()->value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        co_return std::nullopt;
    co_return token.toString();
}

QString FleetDiscovery::generateToken()
{
    QByteArray random(32, Qt::Uninitialized);
    // fillRange() counts in 32-bit words: 32 bytes are 8 words of 4 bytes, and hex doubles them to
    // 64 digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()),
                                          random.size() / qsizetype(sizeof(quint32)));
    return QString::fromLatin1(random.toHex());
}

// ---- The link

struct FleetServerLink::OutputRelay {
    QString path;
    // Byte position of the next read; advanced only by bytes that were actually relayed.
    qint64 offset = 0;
    // Keeps its state between reads: when a read ends after the first byte of a two-byte
    // character, the next one completes it.
    QStringDecoder decoder{QStringDecoder::Utf8};
    // Set while a read is under way, so that a timer tick in between does not read the same bytes
    // again.
    bool reading = false;
    Timer timer;
};

// Held by shared pointer so that a waiting coroutine keeps it without reaching through the link.
// Only relayOutput() holds it weakly.
struct FleetServerLink::State {
    Options options;
    AgentModelStatus status = AgentModelStatus::notLoaded;
    std::shared_ptr<HttpFleetTransport> transport;
    std::unique_ptr<QProcess> process;
    // Reads the started server's output file while the link lives; replaced at each launch.
    std::shared_ptr<OutputRelay> relay;
    // Hands out the turns that keep two launches from overlapping.
    SerialTurns launches;
    int port = kDefaultFleetPort;

    void log(AgentLogEntry entry) const
    {
        if (options.log)
            options.log(entry);
    }
    // The new status is stored before the callback runs, so a callback that asks for status() sees
    // it. Setting the same status again reports nothing.
    void setStatus(AgentModelStatus next)
    {
        if (status == next)
            return;
        status = next;
        if (options.statusChanged)
            options.statusChanged(next);
    }
};

FleetServerLink::FleetServerLink(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
}

FleetServerLink::~FleetServerLink()
{
    // Drops the relay first, since a coroutine may still hold the state after the link is gone;
    // without the relay a late tick finds nothing to read.
    m_state->relay.reset();
    // A started server serves the next window too: it is left running, not ended with the link.
    // Its output goes to a file, so nothing it writes waits for a reader that has gone.
    if (m_state->process && m_state->process->state() != QProcess::NotRunning)
        keepServerRunning(std::move(m_state->process));
}

AgentModelStatus FleetServerLink::status() const
{
    return m_state->status;
}

std::shared_ptr<HttpFleetTransport> FleetServerLink::transport() const
{
    return m_state->transport;
}

QProcess* FleetServerLink::serverProcess() const
{
    return m_state->process.get();
}

Task<> FleetServerLink::ensureRunning()
{
    // A copy of the pointer: after the first wait only the state is used, not the link.
    const std::shared_ptr<State> state = m_state;
    // Turns that ask together share one launch: the later ones find its outcome.
    auto waitingForTurn = state->launches.next();
    SerialTurns::Turn turn = co_await std::move(waitingForTurn);
    // Looked at only once the turn is held, so a launch that ended while this call waited is seen.
    // Ready is not taken on trust: the server may have exited since, so it is asked again. With
    // another status, an earlier error included, a new launch follows.
    if (state->status == AgentModelStatus::ready) {
        if (state->transport) {
            auto checking = state->transport->health();
            if (co_await std::move(checking))
                co_return;
        }
        state->log(
            spawnEntry(AgentLogLevel::info, QStringLiteral("resident fleet gone — re-launching")));
        state->setStatus(AgentModelStatus::notLoaded);
    }
    state->setStatus(AgentModelStatus::loading);
    auto launching = launch(state);
    co_await std::move(launching);
}

// Each way out leaves the status at ready or error, and an error status comes with a log entry.
// The caller must hold the turn, since the process, relay and transport are replaced here without
// further locking.
Task<> FleetServerLink::launch(std::shared_ptr<State> state)
{
    // Refers into the state, which the coroutine's own parameter keeps alive across the waits.
    const QProcessEnvironment& environment = state->options.environment;
    state->port = resolveFleetPort(environment);
    const QString port = QString::number(state->port);
    const QString baseUrl = QStringLiteral("http://127.0.0.1:") + port;
    const FleetDiscovery discovery(environment);
    // Carries no token: at this point the program behind the port is unknown.
    auto probe =
        std::make_shared<HttpFleetTransport>(baseUrl, std::nullopt, state->options.transport);

    auto probing = probe->health();
    if (co_await std::move(probing)) {
        // Something answers already: used only when it proves the token of the discovery file.
        auto reading = discovery.readToken();
        const std::optional<QString> token = co_await std::move(reading);
        auto resident =
            std::make_shared<HttpFleetTransport>(baseUrl, token, state->options.transport);
        auto verifying = resident->verifyServer();
        // Without a token nothing can be proved, so the check is not awaited. The launch ends here
        // rather than starting a second server on a port that is taken.
        if (!token || !co_await std::move(verifying)) {
            state->setStatus(AgentModelStatus::error);
            state->log(spawnEntry(
                AgentLogLevel::error,
                QStringLiteral("a program on :%1 answers but did not prove the fleet token; it is "
                               "not used")
                    .arg(port)));
            co_return;
        }
        // Stored before attachEditor(), which sends through it; ready is reported last, when the
        // link is fully set up.
        state->transport = resident;
        auto attaching = attachEditor(state);
        co_await std::move(attaching);
        state->setStatus(AgentModelStatus::ready);
        state->log(
            spawnEntry(AgentLogLevel::info, QStringLiteral("reusing fleet-server on :") + port));
        co_return;
    }

    // Nothing answered, so a server is started. isFile() turns down a folder that bears the
    // binary's name.
    auto resolving =
        resolveFleetBinaryOrDownload(fleetBinaryCandidates(environment), environment,
                                     [](const QString& path) { return QFileInfo(path).isFile(); });
    const std::optional<QString> executable = co_await std::move(resolving);
    if (!executable) {
        state->setStatus(AgentModelStatus::error);
        state->log(spawnEntry(AgentLogLevel::error,
                              QStringLiteral("fleet-server binary not found (set LM_ENGINE_BIN or "
                                             "publish the engine artifact)")));
        co_return;
    }

    // Asks whether the variables are set, not whether they are filled: an empty LM_ENGINE_ROOT
    // stays an empty root, and an empty LM_ENGINE_DEVICE leaves out "--device" instead of falling
    // back to "auto".
    const QString root = environment.contains(QStringLiteral("LM_ENGINE_ROOT"))
                             ? environment.value(QStringLiteral("LM_ENGINE_ROOT"))
                             : deriveLlmRoot(*executable).value_or(QString());
    const QString device = environment.contains(QStringLiteral("LM_ENGINE_DEVICE"))
                               ? environment.value(QStringLiteral("LM_ENGINE_DEVICE"))
                               : QStringLiteral("auto");
    const QStringList arguments = buildFleetArgs(QStringLiteral("127.0.0.1:") + port, device, root);

    const QString generated = FleetDiscovery::generateToken();
    // The token travels in the environment of the child alone. The arguments are written to the
    // log below, so it must not be among them.
    QProcessEnvironment child = environment;
    child.insert(QStringLiteral("FLEET_TOKEN"), generated);
    const QString agent = environment.contains(QStringLiteral("FLEET_AGENT"))
                              ? environment.value(QStringLiteral("FLEET_AGENT"))
                              : QStringLiteral("gemma");
    // Defaults fill only what the person left unset; a value already in the environment reaches
    // the server unchanged.
    if (!environment.contains(QStringLiteral("FLEET_AGENT")))
        child.insert(QStringLiteral("FLEET_AGENT"), agent);
    if (!environment.contains(QStringLiteral("FLEET_THINK")))
        child.insert(QStringLiteral("FLEET_THINK"), QStringLiteral("1"));
    state->log(spawnEntry(AgentLogLevel::info, QStringLiteral("launching %1 %2 (FLEET_AGENT=%3)")
                                                   .arg(*executable, arguments.join(u' '), agent)));

    // Emptied before the start because the new relay reads from offset 0; old output would
    // otherwise be logged again.
    const QString output = discovery.serverOutputFile();
    if (Result<void> reset = resetOutputFile(output); !reset) {
        state->setStatus(AgentModelStatus::error);
        state->log(spawnEntry(AgentLogLevel::error,
                              QStringLiteral("launch failed: ") + reset.error().message));
        co_return;
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(child);
    process->setWorkingDirectory(QDir::currentPath());
    // The server reads end of file at once and holds no pipe to the editor. Merged channels send
    // its error output to the same file, and appending keeps the private file made above.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(output, QIODevice::Append);
    process->start(*executable, arguments);
    // Waits up to 10 seconds for the program to start, not for the server to answer;
    // waitForHealth() does that. On failure the state still holds whatever process it had before.
    if (!process->waitForStarted(10'000)) {
        state->setStatus(AgentModelStatus::error);
        state->log(spawnEntry(AgentLogLevel::error,
                              QStringLiteral("launch failed: ") + process->errorString()));
        co_return;
    }
    // Must be stored before the health wait, which watches it for an early exit.
    state->process = std::move(process);
    auto relay = std::make_shared<OutputRelay>();
    relay->path = output;
    // Weak, because the state owns the relay and the relay owns the timer: a strong pointer in the
    // callback would close a ring that never frees.
    const std::weak_ptr<State> relayed = state;
    relay->timer = Timer::periodic(kOutputRelayPause, [relayed] { relayOutput(relayed); });
    state->relay = std::move(relay);

    auto waiting = waitForHealth(state, probe);
    const bool healthy = co_await std::move(waiting);
    // The generated token is the fallback. A token in the discovery file wins, but it is read only
    // once the server answers.
    std::optional<QString> token = generated;
    if (healthy) {
        auto reading = discovery.readToken();
        if (std::optional<QString> written = co_await std::move(reading))
            token = std::move(written);
    }
    // Set before the health result is judged, so a failed launch can leave a transport too; the
    // status, not the transport, says whether the server may be used.
    state->transport =
        std::make_shared<HttpFleetTransport>(baseUrl, token, state->options.transport);
    if (!healthy) {
        state->setStatus(AgentModelStatus::error);
        state->log(spawnEntry(
            AgentLogLevel::error,
            QStringLiteral("fleet-server did not become healthy (is :%1 busy?)").arg(port)));
        co_return;
    }
    // An answer on the port does not show that it came from the process started here: another
    // program may have taken the port first.
    auto verifying = state->transport->verifyServer();
    if (!co_await std::move(verifying)) {
        state->setStatus(AgentModelStatus::error);
        state->log(spawnEntry(
            AgentLogLevel::error,
            QStringLiteral("the program on :%1 did not prove the fleet token").arg(port)));
        co_return;
    }
    auto attaching = attachEditor(state);
    co_await std::move(attaching);
    state->setStatus(AgentModelStatus::ready);
}

Task<bool> FleetServerLink::waitForHealth(std::shared_ptr<State> state,
                                          std::shared_ptr<HttpFleetTransport> probe)
{
    // The monotonic clock keeps the deadline right when the wall clock is changed. With the
    // defaults, 120 s and 500 ms allow at most about 240 rounds; the deadline is tested between
    // rounds, so the last one may run past it.
    const Clock& clock = EngineContext::current()->clock();
    const std::int64_t deadline = clock.monotonicMicros() + state->options.healthWait.microseconds;
    while (clock.monotonicMicros() < deadline) {
        auto asking = probe->health();
        if (co_await std::move(asking))
            co_return true;
        // When the process has ended there is no point in waiting out the time. One last probe
        // decides, as something may have begun to answer since the probe above.
        if (!state->process || state->process->state() == QProcess::NotRunning) {
            auto last = probe->health();
            co_return co_await std::move(last);
        }
        auto pausing = delay(state->options.healthPause);
        co_await std::move(pausing);
    }
    co_return false;
}

// Runs at each timer tick. The weak pointer lets a tick that comes after the state is gone end
// quietly.
Task<> FleetServerLink::relayOutput(std::weak_ptr<State> weak)
{
    std::shared_ptr<OutputRelay> relay;
    if (const std::shared_ptr<State> alive = weak.lock())
        relay = alive->relay;
    if (!relay || relay->reading)
        co_return;
    relay->reading = true;
    // Path and offset are copied, so the worker shares nothing with the relay.
    auto reading = runOnWorker(discoveryPool(), [path = relay->path, offset = relay->offset] {
        return readOutputFrom(path, offset);
    });
    // Only the link keeps the relay: held here across the read, it could outlive the link and its
    // engine, and its timer would then be cancelled on a clock that is gone.
    const std::weak_ptr<OutputRelay> weakRelay = relay;
    relay.reset();
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    relay = weakRelay.lock();
    if (!relay)
        co_return;
    // Cleared before the other exits below; left set, it would stop the relay for good after one
    // empty read.
    relay->reading = false;
    const std::shared_ptr<State> alive = weak.lock();
    // The link is gone, or a newer launch relays a file of its own.
    if (!alive || alive->relay != relay || !bytes || bytes->isEmpty())
        co_return;
    // Counts the raw bytes, not the decoded characters: "é" with a line feed is 3 bytes but 2
    // characters.
    relay->offset += bytes->size();
    QString piece = relay->decoder.decode(*bytes);
    // Line ends at the tail are cut for the log. A piece of white space alone logs nothing, yet
    // its bytes stay counted as read.
    while (!piece.isEmpty() && piece.back().isSpace())
        piece.chop(1);
    if (!piece.isEmpty())
        alive->log(AgentLogEntry(AgentLogLevel::debug, QStringLiteral("fleet"), piece));
}

Task<> FleetServerLink::attachEditor(std::shared_ptr<State> state)
{
    // Needs state->transport to be set. A failure is only logged, at debug level, and the launch
    // goes on to ready.
    auto attaching = state->transport->attach(state->options.editorPid);
    if (const Result<void> attached = co_await std::move(attaching); !attached)
        state->log(spawnEntry(AgentLogLevel::debug, QStringLiteral("attach failed (non-fatal): ") +
                                                        attached.error().message));
}

} // namespace quorl
