// Ending guests: ShutdownGuest (the surface unmapped, the texture unregistered, the bridge
// closed, SIGTERM and SIGKILL after the grace time, or the in-process engine ended), and the one
// report of a guest that was lost.

#include "guest_view_plugin/guest_view_plugin.h"

#include "guest_view_plugin/preview_journal.h"

#include "engine_host/child_processes.h"
#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QProcess>
#include <QTimer>

namespace quorl {

namespace {

// Ends a guest process here and now: SIGTERM, SIGKILL after the grace time, reaped before it
// returns. For a plug-in that is going with its engine, whose loop would not run a later step.
void endProcessNow(std::unique_ptr<QProcess> process, int graceMs)
{
    QObject::disconnect(process.get(), nullptr, nullptr, nullptr);
    const pid_t pid = pid_t(process->processId());
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(graceMs)) {
            process->kill();
            process->waitForFinished(1'000);
        }
    }
    ChildProcesses::forget(pid);
}

// Ends a guest process without waiting: SIGTERM now, SIGKILL after the grace time; the process
// object lives until the guest has ended and been reaped. Returns the process while it is still
// ending, for the plug-in to end at once should it go first.
QProcess* endProcess(std::unique_ptr<QProcess> owned, int graceMs)
{
    QProcess* process = owned.release();
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    if (process->state() == QProcess::NotRunning) {
        ChildProcesses::forget(pid_t(process->processId()));
        process->deleteLater();
        return nullptr;
    }
    const pid_t pid = pid_t(process->processId());
    QObject::connect(process, &QProcess::finished, process, [process, pid] {
        ChildProcesses::forget(pid);
        process->deleteLater();
    });
    process->terminate();
    QTimer::singleShot(graceMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    return process;
}

} // namespace

void GuestViewPlugin::ShutdownGuest(GuestRecord& record)
{
    if (record.shutDown_)
        return;
    record.shutDown_ = true;
    if (record.retryTimer_)
        record.retryTimer_->stop();
    if (record.silenceTimer_)
        record.silenceTimer_->stop();
    // 1. The surface: unmapped.
    if (std::shared_ptr<HostTexture> texture = record.texture_) {
        {
            std::lock_guard lock(texture->mutex);
            texture->reader.reset();
        }
        // 2. The texture: unregistered on the editor engine's thread.
        const std::int64_t id = texture->imageId.exchange(-1);
        PlatformMessenger* platform = messenger();
        if (std::shared_ptr<EngineMailbox> engine = platform ? platform->engineMailbox() : nullptr;
            engine && id >= 0)
            engine->post([id] { tk::ExternalImages::current().unregisterImage(id); });
    }
    record.texture_id_ = -1;
    // 3. The bridge: closed now, destroyed once the call that may be running on it returned.
    if (record.bridge_link_) {
        record.bridge_link_->close();
        std::shared_ptr<BridgeLink> closing = std::move(record.bridge_link_);
        QTimer::singleShot(0, [closing] {});
    }
    // 4. The guest itself.
    if (record.process_) {
        journalLine(QStringLiteral("guest %1: ending pid=%2").arg(record.id_).arg(record.pid_));
        if (m_destroying)
            endProcessNow(std::move(record.process_), m_options.killGraceMs);
        else if (QProcess* ending = endProcess(std::move(record.process_), m_options.killGraceMs))
            ending_processes_.emplace_back(ending);
    } else if (record.guestEngine_) {
        journalLine(QStringLiteral("guest %1: ending in-process engine %2")
                        .arg(record.id_)
                        .arg(record.guestEngine_));
        if (!m_destroying) {
            m_host.endEngine(record.guestEngine_);
        } else {
            // The host engine's channels are going, maybe with the whole engine host: end the
            // guest engine from the platform thread's loop, which drops the call if the host
            // goes too.
            m_host.platformMailbox()->post(
                [host = &m_host, engine = record.guestEngine_] { host->endEngine(engine); });
        }
    }
}

void GuestViewPlugin::shutdownAll()
{
    for (auto& [handle, record] : guests_)
        ShutdownGuest(*record);
    guests_.clear();
}

void GuestViewPlugin::endEndingProcessesNow()
{
    for (QPointer<QProcess>& ending : ending_processes_) {
        if (ending)
            endProcessNow(std::unique_ptr<QProcess>(ending.data()), m_options.killGraceMs);
    }
    ending_processes_.clear();
}

void GuestViewPlugin::loseGuest(std::int32_t handle, const QString& reason)
{
    auto found = guests_.find(handle);
    if (found == guests_.end())
        return;
    GuestRecord& record = *found->second;
    if (record.lost_ || record.shutDown_)
        return;
    record.lost_ = true;
    journalLine(QStringLiteral("guest %1: LOST, %2").arg(handle).arg(reason));
    ShutdownGuest(record);
    Value event = Value::map();
    event.toMap()->insert(Value(u"engineHandle"_qs), Value(std::int64_t(handle)));
    event.toMap()->insert(Value(u"reason"_qs), Value(reason));
    sendEvent(QStringLiteral("guestLost"), event);
}

} // namespace quorl
