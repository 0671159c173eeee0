// Guest creation: "createEngine" in process mode (a preview process of our own executable on a
// socket pair) and in in-process mode (a guest engine of this process's engine host).

#include "guest_view_plugin/guest_view_plugin.h"

#include "guest_view_plugin/guest_arguments.h"
#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/preview_journal.h"

#include "engine_host/child_processes.h"
#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"
#include "engine_host/standard_method_codec.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorl {

namespace {

// A switch of this platform's preview: off when set to a value that begins with "0" (as "0",
// "00" or "0abc"; at most 7 characters), on otherwise.
bool switchedOff(const char* name)
{
    // An unset variable reads as empty, so unset and empty both leave the switch on. So does a
    // longer value such as "00000000", which has 8 characters.
    const QByteArray value = qgetenv(name);
    return !value.isEmpty() && value.size() <= 7 && value.front() == '0';
}

bool UseGuestProcess()
{
    // Read once per process: changing the variable after the first call has no effect.
    static const bool process = !switchedOff("QUORL_PREVIEW_PROCESS");
    return process;
}

bool UseCaptureTexture()
{
    // Capture textures depend on process mode, so QUORL_PREVIEW_PROCESS=0 turns them off whatever
    // QUORL_PREVIEW_TEXTURE says.
    static const bool texture = UseGuestProcess() && !switchedOff("QUORL_PREVIEW_TEXTURE");
    return texture;
}

QString ownExecutable()
{
    // Resolving the link gives an empty path when the target no longer exists, for instance after
    // the binary was replaced while running. The caller then answers NO_EXE.
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(path).isExecutable() ? path : QString();
}

// The fields of a successful creation in either mode. textureId is -1 when no image could be
// registered; the guest runs all the same.
Value successFields(std::int32_t handle, std::int64_t textureId)
{
    Value map = Value::map();
    map.toMap()->insert(Value(u"engineHandle"_qs), Value(std::int64_t(handle)));
    map.toMap()->insert(Value(u"textureId"_qs), Value(textureId));
    return map;
}

} // namespace

// Reads the arguments, fills in defaults and hands over to one of the two modes, which then owns
// the reply. entryArgs reach the guest in in-process mode only; process mode builds its own
// command line.
void GuestViewPlugin::CreateEngine(const Value& arguments, MethodReply reply)
{
    QStringList entryArgs;
    // Items that are not strings are skipped, so a list without a single string falls back to the
    // default below, just like a missing one.
    if (const Value* list = FindArgument(arguments, u"entryArgs"); list && list->isList()) {
        for (const Value& item : *list->toList())
            if (item.isString())
                entryArgs.append(item.toString());
    }
    if (entryArgs.isEmpty())
        entryArgs = {QStringLiteral("--preview")};
    const double dpr = ReadRealArgument(arguments, u"dpr").value_or(1.0);
    const double width = ReadRealArgument(arguments, u"width").value_or(800);
    const double height = ReadRealArgument(arguments, u"height").value_or(600);
    // With the default 800 by 600 and a dpr of 1.25 this gives 1000 by 750.
    const std::int32_t widthPx = physicalPixels(width, dpr);
    const std::int32_t heightPx = physicalPixels(height, dpr);
    // A mode set in the options wins over the environment switch.
    if (m_options.processMode.value_or(UseGuestProcess()))
        createProcessGuest(widthPx, heightPx, dpr, std::move(reply));
    else
        createInProcessGuest(entryArgs, widthPx, heightPx, dpr, std::move(reply));
}

// ---- Process mode

void GuestViewPlugin::createProcessGuest(int widthPx, int heightPx, double dpr, MethodReply reply)
{
    const QString executable =
        m_options.executable.isEmpty() ? ownExecutable() : m_options.executable;
    // Tests a configured path as well as our own, before any socket or process exists.
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable()) {
        reply.error(QStringLiteral("NO_EXE"), QStringLiteral("Cannot find our own executable"));
        return;
    }
    Result<std::pair<UnixSocket, UnixSocket>> ends = UnixSocket::pair();
    if (!ends) {
        reply.error(QStringLiteral("NO_BRIDGE"),
                    QStringLiteral("Could not open the preview bridge"));
        return;
    }
    UnixSocket ours = std::move(ends->first);
    // Takes the bare descriptor out of the socket object. It stays open here until the child has
    // its copy, and closes by itself on an early return.
    OwnedFd theirs = ends->second.take();

    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(
        QStringList{QStringLiteral("--preview"), QStringLiteral("--bridge-fd=3")} +
        m_options.extraGuestArguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The guest runs without a window of its own; its pictures reach the editor through the
    // bridge.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // Error output joins standard output, so the one reader in journalProcessOutput() sees both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Both values are fetched before the fork, so the modifier captures plain integers. The
    // parent's pid has to be read here, since the child compares it with getppid().
    const int childEnd = theirs.get();
    const pid_t parent = ::getpid();
    // The guest expects its bridge at descriptor 3, as --bridge-fd=3 says. dup2() makes a copy
    // that survives exec, but copying 3 onto itself does nothing and would leave a close-on-exec
    // flag in place; that case clears the flag instead. The death signal is armed before the
    // parent check: in the other order, an editor ending between the two steps would go unnoticed.
    process->setChildProcessModifier([childEnd, parent] {
        // In the child, between fork and exec: only async-signal-safe calls.
        if (childEnd == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else if (::dup2(childEnd, 3) < 0) {
            ::_exit(127);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The editor may have ended before the signal was armed.
        if (::getppid() != parent)
            ::_exit(1);
    });
    process->start();
    // Blocks the calling thread for up to 10 seconds. On failure the early return releases the
    // process object and both socket ends.
    if (!process->waitForStarted(10000)) {
        reply.error(QStringLiteral("NO_GUEST_PROCESS"),
                    QStringLiteral("Could not start the preview process"));
        return;
    }
    // Our copy of the child's end has to go: while it is open, the guest's exit would not show up
    // as a closed bridge on our end.
    theirs.reset();

    // Taken only after the start succeeded, so a failed attempt uses up no handle.
    const std::int32_t handle = next_guest_id_++;
    auto record = std::make_unique<GuestRecord>();
    // Stays valid after the record moves into guests_ below, because the move passes on the
    // pointer and not the object.
    GuestRecord& guest = *record;
    guest.id_ = handle;
    guest.pid_ = process->processId();
    guest.process_ = std::move(process);
    guest.placement_ = QRect(0, 0, widthPx, heightPx);
    guest.has_placement_ = true;
    guest.dpr_ = dpr;
    guest.started_.start();
    (void)ChildProcesses::track(pid_t(guest.pid_), m_engine);

    // The callbacks hold the plug-in weakly and the guest by handle. Either may be gone when they
    // run, so both are looked up anew each time.
    const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
    BridgeLink::Callbacks callbacks;
    // A frame that does not decode costs the guest its life, since the stream can no longer be
    // relied on. Losing the guest from in here is allowed for: BridgeLink checks after the
    // callback whether it still exists.
    callbacks.frame = [self, handle](QByteArray payload, std::vector<OwnedFd> fds) {
        auto plugin = self.lock();
        if (!plugin)
            return;
        Result<MethodCall> call = decodeMethodCall(payload);
        if (!call) {
            plugin->loseGuest(handle,
                              QStringLiteral("the guest sent a frame that does not decode"));
            return;
        }
        plugin->receiveFromGuest(handle, call->method, call->arguments, std::move(fds));
    };
    callbacks.broken = [self, handle](QString reason) {
        auto plugin = self.lock();
        if (!plugin)
            return;
        // A guest that ended closes its bridge just before the editor learns that it exited;
        // its exit says more than the closed bridge.
        auto found = plugin->guests_.find(handle);
        // The prefix has to match the reasons BridgeLink::readAvailable() gives for a closed peer,
        // both at a frame's start and inside one; rewording them there would switch this off. The
        // wait lasts at most 250 ms. If the process ends within it, the finished handler reports
        // the loss, possibly during the wait itself, so the iterator is not used afterwards.
        if (found != plugin->guests_.end() && found->second->process_ &&
            reason.startsWith(u"the other end closed") &&
            found->second->process_->waitForFinished(250))
            return;
        plugin->loseGuest(handle, reason);
    };
    // Asked only for frames that did bring descriptors, so ordinary frames are not decoded twice.
    // A payload that does not decode may carry none, which breaks the link.
    callbacks.mayCarryDescriptors = [](const QByteArray& payload) {
        Result<MethodCall> call = decodeMethodCall(payload);
        return call && call->method == kSurfaceMessage;
    };
    // The record is not in guests_ yet, but the link's callbacks run from the event loop and so
    // not before this method has returned.
    guest.bridge_link_ = std::make_unique<BridgeLink>(std::move(ours), std::move(callbacks));

    // The process is also the connection's context, so the handler goes away with it. CrashExit
    // covers a guest ended by a signal, where the exit code means nothing.
    QObject::connect(guest.process_.get(), &QProcess::finished, guest.process_.get(),
                     [self, handle](int code, QProcess::ExitStatus status) {
                         auto plugin = self.lock();
                         if (!plugin)
                             return;
                         plugin->loseGuest(handle, status == QProcess::CrashExit
                                                       ? u"the guest crashed"_qs
                                                       : u"the guest exited with code "_qs +
                                                             QString::number(code));
                     });
    journalProcessOutput(guest);
    journalLine(QStringLiteral("guest %1: started pid=%2 on a socket pair, %3x%4 physical (dpr "
                               "%5), texture mode=%6, journal=%7")
                    .arg(handle)
                    .arg(guest.pid_)
                    .arg(widthPx)
                    .arg(heightPx)
                    .arg(dpr, 0, 'f', 2)
                    .arg(UseCaptureTexture() ? u"on"_qs : u"off"_qs)
                    .arg(journalFilePath()));
    // The first frame on this link, so the guest gets its size before any other message. The sizes
    // are physical pixels and the dpr travels along for converting them back.
    Value size = Value::map();
    size.toMap()->insert(Value(u"widthPx"_qs), Value(std::int64_t(widthPx)));
    size.toMap()->insert(Value(u"heightPx"_qs), Value(std::int64_t(heightPx)));
    size.toMap()->insert(Value(u"dpr"_qs), Value(dpr));
    guest.bridge_link_->sendCall(kResizeMessage.toString(), size);
    logPlacement(guest);
    startWatch(guest);
    // Stored before the texture is registered: that can answer at once, and the answer looks the
    // guest up by handle.
    guests_[handle] = std::move(record);

    // std::function needs a copyable callable, so the moved reply sits behind a shared pointer.
    // The program gets its answer only when the texture id is known.
    registerTexture(guest, [reply = std::make_shared<MethodReply>(std::move(reply)), handle](
                               std::int64_t id) { reply->success(successFields(handle, id)); });
}

// Copies the guest's output to the journal line by line. The process is sender and context at
// once, so the captured pointer cannot outlive it.
void GuestViewPlugin::journalProcessOutput(GuestRecord& record)
{
    QProcess* process = record.process_.get();
    const std::int32_t handle = record.id_;
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, handle] {
        // Whole lines are taken as they come. Text without a line break is cut once more than 4096
        // bytes wait: of 5000 bytes, one piece of at most 1024 is read and the remaining 3976 wait
        // for more. This keeps a guest that never ends a line from filling the buffer.
        while (process->canReadLine() || process->bytesAvailable() > 4096) {
            const QByteArray line = process->readLine(1024).trimmed();
            if (!line.isEmpty())
                journalLine(QStringLiteral("guest %1: output: %2")
                                .arg(handle)
                                .arg(QString::fromUtf8(line)));
        }
    });
}

// ---- Textures

void GuestViewPlugin::registerTexture(GuestRecord& record,
                                      std::function<void(std::int64_t id)> done)
{
    auto texture = std::make_shared<HostTexture>();
    // True only in process mode with capture textures switched off. With QUORL_PREVIEW_PROCESS=0
    // it stays false, although UseCaptureTexture() is false then too.
    texture->showNothing = !UseCaptureTexture() && UseGuestProcess();
    texture->handle = record.id_;
    texture->sinceCreation.start();
    record.texture_ = texture;
    PlatformMessenger* platform = messenger();
    std::shared_ptr<EngineMailbox> engine = platform ? platform->engineMailbox() : nullptr;
    const std::shared_ptr<EngineMailbox> back = m_host.platformMailbox();
    const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
    const std::int32_t handle = record.id_;
    // Calls done even when the plug-in or the guest is gone by now, so the program's call does not
    // stay unanswered.
    auto answered = [self, handle, done](std::int64_t id) {
        if (auto plugin = self.lock()) {
            auto found = plugin->guests_.find(handle);
            if (found != plugin->guests_.end())
                found->second->texture_id_ = id;
        }
        done(id);
    };
    // The image is registered through the engine's mailbox and the id comes back through the
    // platform's, so guests_ is not touched from the engine's side. The texture gets its id before
    // the answer is posted. With no engine, or when the post is refused, the answer is -1 straight
    // away.
    if (!engine || !engine->post([texture, back, answered] {
            const tk::ExternalImageId id = tk::ExternalImages::current().registerImage();
            texture->imageId.store(id);
            back->post([answered, id] { answered(id); });
        }))
        answered(-1);
}

// ---- In-process mode

void GuestViewPlugin::createInProcessGuest(const QStringList& entryArgs, int widthPx, int heightPx,
                                           double dpr, MethodReply reply)
{
    // Only read here and advanced after the engine has started, so a failed start leaves the
    // number for the next attempt.
    const std::int32_t handle = next_guest_id_;
    EngineHost::StartOptions start;
    start.entryPoint = m_options.inProcessEntryPoint;
    start.arguments = entryArgs;
    start.name = QStringLiteral("preview guest %1").arg(handle);
    // The mark applies to whichever engine starts next, so it is taken back right after the call
    // and before the error check. Left on after a failure, it would hit an unrelated engine.
    markNextEngineAsGuest(true);
    Result<EngineId> started = m_host.startEngine(start);
    markNextEngineAsGuest(false);
    if (!started) {
        reply.error(QStringLiteral("ENGINE_FAILED"),
                    QStringLiteral("Failed to start guest engine"));
        return;
    }
    ++next_guest_id_;
    auto record = std::make_unique<GuestRecord>();
    GuestRecord& guest = *record;
    guest.id_ = handle;
    guest.guestEngine_ = *started;
    guest.placement_ = QRect(0, 0, widthPx, heightPx);
    guest.has_placement_ = true;
    guest.dpr_ = dpr;
    guest.started_.start();

    // The guest engine's calls come straight here; its own plug-in's handlers give way.
    const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
    PlatformMessenger* guestEnd = m_host.messenger(*started);
    guestEnd->setMethodCallHandler(
        kGuestBridgeChannelName.toString(),
        [self, handle](const MethodCall& call, MethodReply answer) {
            // Answered before the call is handled, so the guest does not wait for the plug-in and
            // gets a success even when the plug-in is gone.
            answer.success();
            if (auto plugin = self.lock())
                plugin->receiveFromGuest(handle, Via::Bridge, call.method, call.arguments, {});
        });
    guestEnd->setMethodCallHandler(kGuestSurfaceChannelName.toString(),
                                   [self, handle](const MethodCall& call, MethodReply answer) {
                                       answer.success();
                                       // Filled before the plug-in is looked up: if that fails,
                                       // the descriptor is closed on return and not leaked.
                                       std::vector<OwnedFd> fds;
                                       // The frame sink handed over a descriptor of this very
                                       // process.
                                       if (call.method == kSurfaceMessage)
                                           if (std::optional<std::int32_t> fd =
                                                   ReadIntegerArgument(call.arguments, u"fd"))
                                               fds.emplace_back(*fd);
                                       auto plugin = self.lock();
                                       if (!plugin)
                                           return;
                                       plugin->receiveFromGuest(handle, Via::Transport, call.method,
                                                                call.arguments, std::move(fds));
                                   });
    journalLine(QStringLiteral("guest %1: started in-process engine %2, %3x%4 physical (dpr %5), "
                               "journal=%6")
                    .arg(handle)
                    .arg(*started)
                    .arg(widthPx)
                    .arg(heightPx)
                    .arg(dpr, 0, 'f', 2)
                    .arg(journalFilePath()));
    Value size = Value::map();
    size.toMap()->insert(Value(u"widthPx"_qs), Value(std::int64_t(widthPx)));
    size.toMap()->insert(Value(u"heightPx"_qs), Value(std::int64_t(heightPx)));
    size.toMap()->insert(Value(u"dpr"_qs), Value(dpr));
    // There is no bridge link in this mode, so the same size message goes through the guest
    // engine's messenger on the surface channel.
    guestEnd->invokeMethod(kGuestSurfaceChannelName.toString(), kResizeMessage.toString(), size);
    logPlacement(guest);
    startWatch(guest);
    // As in process mode, the guest has to be findable before registerTexture() can answer.
    guests_[handle] = std::move(record);
    registerTexture(guest, [reply = std::make_shared<MethodReply>(std::move(reply)), handle](
                               std::int64_t id) { reply->success(successFields(handle, id)); });
}

} // namespace quorl
