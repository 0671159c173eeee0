/*
 * Runs an engine host with the guest view plug-in and lets a test use it as if the calls were
 * synchronous. A request is posted to the engine's mailbox, its answer is posted back to the
 * platform mailbox, and spinUntil keeps the caller's event loop turning until it arrives. Events
 * from the plug-in are instead collected by the engine's handler in a list under a mutex, which
 * the waiting methods search again and again. The free helpers look at guest processes through
 * /proc and at the journal file.
 */
#include "host_harness.h"

#include "async/event_waits.h"
#include "guest_view_plugin/guest_channels.h"

#include "engine_host/engine_messenger.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <unistd.h>

namespace quorl::testing {

// Handles events while it waits, which the mailbox answers rely on. The condition is asked once
// more after the loop, so one that came true during the last wait still counts. It is therefore
// called at least twice and must bear repeating. A condition that is always false makes a pause
// that still handles events.
bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        processEventsOrWait(10);
    return done();
}

// Looks through /proc for a live child of this process that was started with the bridge option.
// Gives 0 when there is none, and the last one listed when there are several.
std::int64_t childGuestPid()
{
    std::int64_t found = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const std::int64_t pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open, so a failure here only means
        // skipping it.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // Split at spaces, the fields are pid, name, state and parent pid: "812 (guest) S 790" has
        // "S" at index 2 and 790 at index 3. This holds only while the name contains no space.
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() > 3 && fields[3].toLongLong() == ::getpid() && fields[2] != "Z") {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--bridge-fd=3"))
                found = pid;
        }
    }
    return found;
}

// Reads the whole journal anew on each call, so it can be used as a spinUntil condition. A file
// that cannot be opened gives an empty list, just like a text that is not found.
QStringList journalLinesWith(const QString& text)
{
    QFile file(QString::fromLocal8Bit(qgetenv("QUORL_PREVIEW_LOG")));
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (QString::fromUtf8(line).contains(text))
            lines.append(QString::fromUtf8(line));
    return lines;
}

// Unlike processGone, this counts a zombie as ended, so it also works for a process that someone
// else has to reap.
bool processRunning(std::int64_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 2 && fields[2] != "Z" && fields[2] != "X";
}

int runStandInHost(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    HostHarness harness;
    if (!harness.call(QStringLiteral("createEngine")).isSuccess())
        return 2;
    // On a timeout 0 is printed, which the waiting test rejects as a pid.
    spinUntil([] { return childGuestPid() != 0; });
    std::printf("%lld\n", static_cast<long long>(childGuestPid()));
    // Standard output is a pipe here and is buffered; without the flush the reader would wait for
    // a line that never leaves this process.
    std::fflush(stdout);
    return app.exec();
}

Value mapOf(std::initializer_list<std::pair<QString, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(Value(key), value);
    return map;
}

// Gives a null value for a missing key and for something that is no map, so calls can be nested
// without checks in between. A key that holds null looks the same as a missing one.
Value field(const Value& map, const QString& key)
{
    if (!map.isMap())
        return Value();
    const Value* found = map.toMap()->find(Value(key));
    return found ? *found : Value();
}

HostHarness::HostHarness(GuestViewPlugin::Options options, EngineHost::EntryPoint guestEntry)
{
    EngineHost::Options hostOptions;
    // The handler holds its own reference to the shared list instead of `this`, so the list lives
    // as long as the engine's code may still add to it.
    const std::shared_ptr<Shared> shared = m_shared;
    hostOptions.entryPoints[QStringLiteral("main")] = [shared](EngineStart) -> Task<> {
        EngineMessenger::current().setMethodCallHandler(
            kGuestViewChannelName.toString(), [shared](const MethodCall& call, MethodReply reply) {
                // The plug-in gets its reply before the lock is taken, so it never waits for a
                // test that is copying the list.
                reply.success();
                std::lock_guard lock(shared->mutex);
                shared->events.push_back({call.method, call.arguments});
            });
        co_return;
    };
    if (guestEntry)
        hostOptions.entryPoints[QStringLiteral("guest")] = guestEntry;
    hostOptions.platformPlugins.push_back(
        {QStringLiteral("guest_view"), [options](PlatformPluginRegistrar& registrar) {
             GuestViewPlugin::registerWith(registrar, options);
         }});
    // An ending engine or host must not end the test process, so signals are not watched and the
    // exit function does nothing.
    hostOptions.exit.watchSignals = false;
    hostOptions.exit.exitProcess = [](int) {};
    m_host = std::make_unique<EngineHost>(std::move(hostOptions));
    Result<EngineId> started = m_host->startEngine(
        {QStringLiteral("main"), {}, std::nullopt, QStringLiteral("host"), nullptr});
    // A failed start leaves the id at 0; it is not reported here.
    m_engine = started ? *started : 0;
}

HostHarness::~HostHarness()
{
    // The host goes first, then the events that its end left in the queue are handled while the
    // other members still exist.
    m_host.reset();
    QCoreApplication::processEvents();
}

MethodResponse HostHarness::call(const QString& method, Value arguments)
{
    // Shared with the callbacks, because an answer may still arrive after the wait has timed out
    // and this function has returned.
    auto answer = std::make_shared<std::optional<MethodResponse>>();
    const std::shared_ptr<EngineMailbox> engine = m_host->messenger(m_engine)->engineMailbox();
    // EngineMessenger::current() depends on the engine that is running, so the call is made from
    // the engine's mailbox. The answer returns through the platform mailbox and is written by the
    // waiting side, which is why it needs no lock.
    engine->post([answer, method, arguments, back = m_host->platformMailbox()] {
        EngineMessenger::current().invokeMethod(kGuestViewChannelName.toString(), method, arguments,
                                                [answer, back](const MethodResponse& response) {
                                                    back->post(
                                                        [answer, response] { *answer = response; });
                                                });
    });
    spinUntil([&] { return answer->has_value(); });
    // Without an answer in time the caller gets an error with the code TIMEOUT, so a hanging call
    // fails the test's own check.
    return answer->value_or(MethodResponse::error({QStringLiteral("TIMEOUT"), {}, {}}));
}

std::vector<GuestEvent> HostHarness::events()
{
    // Returns a copy made under the lock, so the caller can go through it while the engine adds
    // more.
    std::lock_guard lock(m_shared->mutex);
    return m_shared->events;
}

std::optional<GuestEvent>
HostHarness::waitForEvent(const QString& method, const std::function<bool(const Value&)>& matches,
                          int timeoutMs)
{
    std::optional<GuestEvent> found;
    spinUntil(
        [&] {
            // Starts at the first recorded event each time and removes none. An event from before
            // the call counts, and a second wait with the same matcher finds the same event again.
            for (const GuestEvent& event : events())
                if (event.method == method && (!matches || matches(event.arguments))) {
                    found = event;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

QImage HostHarness::texture(std::int64_t id)
{
    auto image = std::make_shared<std::optional<QImage>>();
    const std::shared_ptr<EngineMailbox> engine = m_host->messenger(m_engine)->engineMailbox();
    engine->post([image, id, back = m_host->platformMailbox()] {
        const QImage* frame = tk::ExternalImages::current().frame(id);
        // Copied on the engine's side, because the pointer belongs to ExternalImages and must not
        // be used after this callback. An id without a frame gives a null image, as does a
        // timeout.
        QImage copy = frame ? frame->copy() : QImage();
        back->post([image, copy] { *image = copy; });
    });
    spinUntil([&] { return image->has_value(); });
    return image->value_or(QImage());
}

// Samples the texture about every 30 ms, so a frame replaced between two looks is missed: match on
// something that lasts or comes back. The matcher runs on the caller's side and may write to the
// test's local variables.
bool HostHarness::waitForTexture(std::int64_t id, const std::function<bool(const QImage&)>& matches,
                                 int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QImage frame = texture(id);
        if (!frame.isNull() && matches(frame))
            return true;
        spinUntil([] { return false; }, 30);
    }
    return false;
}

} // namespace quorl::testing
