// What guests send the host: the application's calls (as "guestEvent"), their frame segments
// ("__surface", with its retries and verdict) and their frames ("__frame", taken into the editor
// engine's texture between its frames).

#include "guest_view_plugin/guest_view_plugin.h"

#include "guest_view_plugin/guest_arguments.h"
#include "guest_view_plugin/guest_channels.h"
#include "guest_view_plugin/preview_journal.h"

#include "engine_host/engine_host.h"
#include "engine_host/platform_messenger.h"

#include "toolkit/images/external_images.h"

#include "base/value_map.h"
#include "engine/engine_mailbox.h"

#include <QTimer>

#include <array>

namespace quorl {

namespace {

// The waits before the editor asks a guest again for a segment it could not use.
constexpr std::array<int, 5> kSurfaceRetryMs = {60, 150, 300, 600, 1000};
// When a guest without a first frame is written about.
constexpr std::array<int, 4> kSilenceMs = {3000, 15000, 30000, 45000};

// Read from the environment at each call. Unset, empty and "0" mean off; any other value turns it
// on, even "false".
bool surfaceRefusalForced()
{
    const QByteArray value = qgetenv("QUORL_PREVIEW_FORCE_NO_CAPTURE");
    return !value.isEmpty() && value != "0";
}

} // namespace

// Derives the path from the method name alone, for callers that don't state it: a transport name
// goes to the surface and frame handlers, anything else becomes a "guestEvent".
void GuestViewPlugin::receiveFromGuest(std::int32_t handle, const QString& method,
                                       const Value& arguments, std::vector<OwnedFd> fds)
{
    receiveFromGuest(handle, isTransportName(method) ? Via::Transport : Via::Bridge, method,
                     arguments, std::move(fds));
}

// The path decides first and the name second. A transport name that came over the bridge is
// dropped, so an application call can't pass for a surface or a frame; an unknown name on the
// transport path is ignored without a reply.
void GuestViewPlugin::receiveFromGuest(std::int32_t handle, Via via, const QString& method,
                                       const Value& arguments, std::vector<OwnedFd> fds)
{
    // A lost guest keeps its record in the table with shutDown_ set, so finding the handle isn't
    // enough: late messages must stop here, or they would map a new segment into a guest that has
    // ended.
    auto found = guests_.find(handle);
    if (found == guests_.end() || found->second->shutDown_)
        return;
    GuestRecord& record = *found->second;
    if (via == Via::Bridge) {
        if (isTransportName(method))
            return;
        Value event = Value::map();
        event.toMap()->insert(Value(u"engineHandle"_qs), Value(std::int64_t(handle)));
        event.toMap()->insert(Value(u"method"_qs), Value(method));
        event.toMap()->insert(Value(u"data"_qs), arguments.isNull() ? Value::map() : arguments);
        sendEvent(QStringLiteral("guestEvent"), event);
        return;
    }
    if (method == kSurfaceMessage)
        receiveSurface(record, arguments, std::move(fds));
    else if (method == kFrameMessage)
        receiveFrame(record, arguments);
}

// ---- Surfaces

void GuestViewPlugin::receiveSurface(GuestRecord& record, const Value& arguments,
                                     std::vector<OwnedFd> fds)
{
    // Exactly one descriptor is expected. None or two count as a refusal like a failed mapping,
    // and so use up one of the retries.
    if (fds.size() != 1) {
        refuseSurface(record, QStringLiteral("the surface came without its segment"));
        return;
    }
    if (surfaceRefusalForced()) {
        journalLine(QStringLiteral("surface: refusal FORCED by QUORL_PREVIEW_FORCE_NO_CAPTURE"));
        refuseSurface(record, QStringLiteral("refused by QUORL_PREVIEW_FORCE_NO_CAPTURE"));
        return;
    }
    SurfaceInfo info;
    info.generation =
        FindArgument(arguments, u"generation") && FindArgument(arguments, u"generation")->isInt()
            ? FindArgument(arguments, u"generation")->toInt()
            : 0;
    // Sizes aren't judged here: a missing one goes on as 0, and an error from SurfaceReader::map
    // is what turns into a refusal.
    info.widthPx = ReadIntegerArgument(arguments, u"widthPx").value_or(0);
    info.heightPx = ReadIntegerArgument(arguments, u"heightPx").value_or(0);
    info.stride = ReadIntegerArgument(arguments, u"stride").value_or(0);
    info.dpr = ReadRealArgument(arguments, u"dpr").value_or(1.0);
    // The negated comparison also catches NaN, for which "dpr <= 0" would be false; isfinite then
    // catches infinity.
    if (!(info.dpr > 0) || !std::isfinite(info.dpr))
        info.dpr = 1.0;
    Result<SurfaceReader> reader = SurfaceReader::map(std::move(fds.front()), info);
    if (!reader) {
        refuseSurface(record, reader.error().message);
        return;
    }
    {
        // The editor engine's thread calls takeNewest under the same mutex. Since emplace destroys
        // the previous reader, replacing it without the lock could pull the mapping away in the
        // middle of a copy.
        std::lock_guard lock(record.texture_->mutex);
        record.texture_->reader.emplace(std::move(*reader));
    }
    const bool first = !record.surfaceMade_;
    record.surfaceMade_ = true;
    // One usable surface restores the full set of retries, so only refusals in a row add up to
    // losing the guest.
    record.surfaceRefusals_ = 0;
    record.surfaceGeneration_ = info.generation;
    journalLine(QStringLiteral("guest %1: %2 %3x%4 stride %5 (generation %6) after %7ms")
                    .arg(record.id_)
                    .arg(first ? u"FIRST SURFACE"_qs : u"new surface"_qs)
                    .arg(info.widthPx)
                    .arg(info.heightPx)
                    .arg(info.stride)
                    .arg(info.generation)
                    .arg(record.started_.elapsed()));
}

// Counts the refusal, then either schedules a "send it again" message or gives the guest up.
// Refusals 1 to 5 wait 60, 150, 300, 600 and 1000 ms, about 2.1 s together; the sixth in a row
// writes the verdict and ends the guest.
void GuestViewPlugin::refuseSurface(GuestRecord& record, const QString& reason)
{
    ++record.surfaceRefusals_;
    journalLine(QStringLiteral("guest %1: surface REFUSED (%2), try %3")
                    .arg(record.id_)
                    .arg(reason)
                    .arg(record.surfaceRefusals_));
    if (record.surfaceRefusals_ <= int(kSurfaceRetryMs.size())) {
        if (!record.retryTimer_) {
            record.retryTimer_ = std::make_unique<QTimer>();
            record.retryTimer_->setSingleShot(true);
            // The timer holds a weak pointer and the handle instead of the record, and looks both
            // up when it fires, so the callback neither keeps the plug-in alive nor relies on an
            // old reference.
            const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
            const std::int32_t handle = record.id_;
            QObject::connect(record.retryTimer_.get(), &QTimer::timeout, [self, handle] {
                auto plugin = self.lock();
                if (!plugin)
                    return;
                auto found = plugin->guests_.find(handle);
                if (found != plugin->guests_.end())
                    plugin->sendTransport(*found->second, kResendSurfaceMessage, Value::map());
            });
        }
        // The count was raised above, so the first refusal reads index 0. Starting a timer that is
        // already running restarts it, so two quick refusals lead to one request, after the later
        // wait.
        record.retryTimer_->start(kSurfaceRetryMs[std::size_t(record.surfaceRefusals_ - 1)]);
        return;
    }
    journalLine(QStringLiteral("guest %1: still refused after five tries over ~2s — ending the "
                               "guest")
                    .arg(record.id_));
    journalLine(surfaceRefusalForced()
                    ? QStringLiteral("probe: VERDICT the surface is refused on purpose "
                                     "(QUORL_PREVIEW_FORCE_NO_CAPTURE); unset it to see the "
                                     "preview")
                    : QStringLiteral("probe: VERDICT shared memory frames do not work here (%1); "
                                     "QUORL_PREVIEW_PROCESS=0 runs the preview in the editor's "
                                     "own process")
                          .arg(reason));
    // Goes through loseGuest so that the shutdown and the single "guestLost" event happen
    // together. The record stays in the table, marked as lost and shut down.
    loseGuest(record.id_, u"no surface: "_qs + reason);
}

// ---- Frames

void GuestViewPlugin::receiveFrame(GuestRecord& record, const Value& arguments)
{
    (void)arguments;
    // Set on arrival, before the texture is looked at, so checkSilence falls quiet even when
    // showNothing keeps frames off the texture. What really reached the texture is tracked apart,
    // in firstFrameShown.
    if (!record.firstFrame_) {
        record.firstFrame_ = true;
        journalLine(QStringLiteral("guest %1: FIRST FRAME published after %2ms")
                        .arg(record.id_)
                        .arg(record.started_.elapsed()));
    }
    // The closure below shares ownership of the texture, so it can still run after the record has
    // been erased.
    const std::shared_ptr<HostTexture> texture = record.texture_;
    // exchange returns the old value: true means a queued pull will pick this frame up too. It has
    // to be the last test, because a return after setting the flag would leave it set with nothing
    // queued.
    if (!texture || texture->showNothing || texture->pullQueued.exchange(true))
        return;
    PlatformMessenger* platform = messenger();
    // Without a mailbox, or when post reports failure, the flag is cleared again at the end;
    // otherwise each later frame would take a pull for queued and the preview would stand still.
    const std::shared_ptr<EngineMailbox> engine = platform ? platform->engineMailbox() : nullptr;
    // The editor engine takes the newest slot when it gets to it, so a burst of frames costs one
    // copy.
    if (!engine || !engine->post([texture] {
            // Cleared before the frame is taken. Were it cleared afterwards, a frame published
            // between takeNewest and the store would find the flag set, queue nothing and stay
            // unseen until the next one.
            texture->pullQueued.store(false);
            std::optional<QImage> image;
            {
                // Held for the take only; the journal line and pushFrame run outside it, so the
                // platform thread isn't kept waiting for them.
                std::lock_guard lock(texture->mutex);
                if (texture->reader)
                    image = texture->reader->takeNewest();
            }
            // Negative before registration and again once ShutdownGuest has swapped in -1, so a
            // pull that was already queued then drops its image.
            const std::int64_t id = texture->imageId.load();
            if (!image || id < 0)
                return;
            if (!texture->firstFrameShown.exchange(true))
                journalLine(QStringLiteral("guest %1: FIRST FRAME %2x%3 on the texture after "
                                           "%4ms")
                                .arg(texture->handle)
                                .arg(image->width())
                                .arg(image->height())
                                .arg(texture->sinceCreation.elapsed()));
            tk::ExternalImages::current().pushFrame(id, std::move(*image));
        }))
        texture->pullQueued.store(false);
}

// ---- Silence

void GuestViewPlugin::startWatch(GuestRecord& record)
{
    record.silenceTimer_ = std::make_unique<QTimer>();
    record.silenceTimer_->setSingleShot(true);
    const std::weak_ptr<GuestViewPlugin> self = weak_from_this();
    const std::int32_t handle = record.id_;
    QObject::connect(record.silenceTimer_.get(), &QTimer::timeout, [self, handle] {
        auto plugin = self.lock();
        if (!plugin)
            return;
        auto found = plugin->guests_.find(handle);
        if (found != plugin->guests_.end())
            plugin->checkSilence(*found->second);
    });
    record.silenceTimer_->start(kSilenceMs.front());
}

// Writes about the latest threshold passed and sets the timer for the next one. At 16000 ms, next
// is 2, passed is 15000 and the timer is set for another 14000 ms. A first frame or a shutdown
// ends the watch, as the return leaves the timer unset.
void GuestViewPlugin::checkSilence(GuestRecord& record)
{
    if (record.firstFrame_ || record.shutDown_)
        return;
    const qint64 elapsed = record.started_.elapsed();
    std::size_t next = 0;
    while (next < kSilenceMs.size() && elapsed >= kSilenceMs[next])
        ++next;
    // Qt's default timers may fire slightly early: at 2900 ms nothing is due yet, so it waits the
    // remaining 100 ms.
    if (next == 0) {
        record.silenceTimer_->start(int(kSilenceMs.front() - elapsed));
        return;
    }
    const int passed = kSilenceMs[next - 1];
    if (passed == 30000) {
        journalLine(QStringLiteral("guest %1: NO FIRST FRAME within 30s (pid %2) — the preview "
                                   "process started and showed nothing")
                        .arg(record.id_)
                        .arg(record.pid_));
    } else if (record.noFramesWarnings_ < 3) {
        // The 30000 ms line isn't counted here. The cap matters because an early timer sees the
        // earlier threshold again: at 14900 ms, passed is still 3000.
        ++record.noFramesWarnings_;
        journalLine(
            QStringLiteral("guest %1: NO FRAMES after %2ms — the guest is up and has "
                           "published nothing (%3)")
                .arg(record.id_)
                .arg(elapsed)
                .arg(record.surfaceMade_ ? u"it has a surface"_qs : u"it has no surface yet"_qs));
    }
    // Past 45000 ms, next equals the table's size, so the timer isn't started again and the watch
    // is over.
    if (next < kSilenceMs.size())
        record.silenceTimer_->start(int(std::max<qint64>(0, kSilenceMs[next] - elapsed)));
}

} // namespace quorl
