/*
 * Drives one media session at a time: toggle() releases what was open, opens the path on the host
 * and hands the session to adopt(), whose stream listeners then feed status, position and duration
 * back into the members and wake the views. Each new open, pause, stop and dispose raises
 * m_generation, and a toggle that wakes with an older number closes what it opened. release() and
 * forget() bring the state back to idle, while m_remembered outlives them so that a path can
 * resume. Posters run beside this with their own cache and loading set.
 */
#include "agent_chat/chat_media_controller.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/scene_media_hosts.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace quorl {

namespace {

// Buffering counts as playing, so a press during a stall pauses and the button keeps its pause
// icon.
bool playingStatus(QuorlMediaStatus status)
{
    return status == QuorlMediaStatus::playing || status == QuorlMediaStatus::buffering;
}

// Read from the register at each call, so a host registered after the controller was made is still
// found.
std::shared_ptr<QuorlMediaInterface> registeredHost() { return QuorlRegister::hooks().media; }

// The host's open; a failure or anything it throws is none.
Task<QuorlMediaSessionRef> openOn(std::shared_ptr<QuorlMediaInterface> host, QString path)
{
    QuorlMediaRequest request;
    request.uri = QUrl::fromLocalFile(path);
    try {
        auto opening = host->open(std::move(request));
        Result<QuorlMediaSessionRef> opened = co_await std::move(opening);
        if (opened && *opened)
            co_return QuorlMediaSessionRef(*opened);
    } catch (...) {
    }
    co_return QuorlMediaSessionRef();
}

// Awaits a session command; what it throws is dropped (a command to a closed session is a no-op).
Task<> command(Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

ChatMediaController::ChatMediaController()
    : ChatMediaController(Options{})
{}

ChatMediaController::ChatMediaController(Options options)
    : m_host(options.host ? std::move(options.host) : HostSource(registeredHost))
    , m_posters(options.posters ? std::move(options.posters) : PosterSource([](QString path) {
        return firstVideoFrame(std::move(path), kPosterWidth);
    }))
{}

// The session is left to its host, which may already be gone with the engine; dispose() closes it.
ChatMediaController::~ChatMediaController() = default;

bool ChatMediaController::available() const { return m_host && m_host() != nullptr; }

void ChatMediaController::setVolume(double volume)
{
    // Clamped before the comparison, so 1.5 asked for at volume 1.0 becomes 1.0 and sends nothing.
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    if (m_session)
        (void)command(m_session->setVolume(volume));
}

Subscription ChatMediaController::addListener(std::function<void()> listener)
{
    return m_changes->addListener(std::move(listener));
}

void ChatMediaController::notifyListeners()
{
    if (!m_disposed)
        m_changes->notifyListeners();
}

// ---- Session bookkeeping

void ChatMediaController::forget()
{
    // The listeners go first, so no late stream event can write into the state being cleared.
    // m_remembered, m_volume and m_generation stay, and telling the listeners is left to the
    // caller.
    m_subscriptions.clear();
    m_session.reset();
    m_current.reset();
    m_owner = nullptr;
    m_status = QuorlMediaStatus::idle;
    m_position = Duration{};
    m_duration = Duration{};
}

Task<> ChatMediaController::release()
{
    // The session is copied out before forget() drops it, and closed only afterwards: its
    // end-of-stream listener is gone by then, so our own close is not taken for one made by the
    // host.
    QuorlMediaSessionRef session = m_session;
    forget();
    if (session)
        session->close();
    co_return;
}

void ChatMediaController::remember(const QString& path)
{
    // Stores the members of the current path, so callers must first check that path is current;
    // otherwise one file's position would be kept under another's name.
    m_remembered[path] = Remembered{m_duration, m_position};
}

// ---- Playback

Task<> ChatMediaController::toggle(QString path, ChatMediaOwner by)
{
    const std::shared_ptr<ChatMediaController> self = shared_from_this();
    if (m_disposed)
        co_return;
    // With a session open on this path a press only pauses or resumes it. The local copy of the
    // session is used throughout, as m_session may be reset while a command is awaited.
    if (m_current == path && m_session) {
        QuorlMediaSessionRef session = m_session;
        if (playingStatus(m_status)) {
            auto pausing = command(session->pause());
            co_await std::move(pausing);
            co_return;
        }
        // Set only on the resume side: pausing leaves the owner as it was, and a null by leaves
        // the playback without an owner, so hide() and leave() pass it over.
        m_owner = by;
        if (m_status == QuorlMediaStatus::ended) {
            auto rewinding = command(session->seek(Duration{}));
            co_await std::move(rewinding);
        }
        auto playing = command(session->play());
        co_await std::move(playing);
        co_return;
    }
    // Also reached when the same path is still opening: the second press takes a newer number, and
    // the first open closes its session when it arrives.
    const std::uint64_t generation = ++m_generation;
    auto releasing = release();
    co_await std::move(releasing);
    if (m_generation != generation || m_disposed)
        co_return;
    std::shared_ptr<QuorlMediaInterface> host = m_host ? m_host() : nullptr;
    if (!host)
        co_return;
    m_current = path;
    m_owner = by;
    m_status = QuorlMediaStatus::loading;
    notifyListeners();
    auto opening = openOn(std::move(host), path);
    QuorlMediaSessionRef session = co_await std::move(opening);
    // The generation differs even when the same path was asked for again, so the path alone could
    // not tell the newest open from an older one.
    const bool current = m_current == path && m_generation == generation && !m_disposed;
    if (!session) {
        if (current) {
            // Nothing plays: the button shows the failure, and the next press opens again.
            m_status = QuorlMediaStatus::error;
            notifyListeners();
        }
        co_return;
    }
    if (!current) {
        session->close();
        co_return;
    }
    auto adopting = adopt(std::move(session), std::move(path));
    co_await std::move(adopting);
}

Task<> ChatMediaController::adopt(QuorlMediaSessionRef session, QString path)
{
    m_session = session;
    // Weak, since the controller holds these subscriptions: a strong capture would keep the
    // controller alive through its own listeners.
    const std::weak_ptr<ChatMediaController> weak = weak_from_this();
    const std::weak_ptr<QuorlMediaSession> adopted = session;
    m_subscriptions.push_back(session->statusStream().listen(
        [weak](const QuorlMediaStatus& status) {
            if (const auto self = weak.lock()) {
                self->m_status = status;
                self->notifyListeners();
            }
        },
        {},
        [weak, adopted] {
            // The host closed the session (another player opened one): back to idle.
            const auto self = weak.lock();
            // Compared with the adopted session, so the end of an older one cannot clear the state
            // of its successor.
            if (!self || !self->m_session || self->m_session != adopted.lock())
                return;
            self->forget();
            self->notifyListeners();
        }));
    m_subscriptions.push_back(
        session->positionStream().listen([weak, path](const Duration& position) {
            if (const auto self = weak.lock(); self && self->m_current == path) {
                self->m_position = position;
                self->remember(path);
                self->notifyListeners();
            }
        }));
    m_subscriptions.push_back(
        session->durationStream().listen([weak, path](const Duration& duration) {
            if (const auto self = weak.lock(); self && self->m_current == path) {
                self->m_duration = duration;
                self->remember(path);
                self->notifyListeners();
            }
        }));
    const auto remembered = m_remembered.constFind(path);
    // Copied out as a value: the position listener may rewrite m_remembered while the seek below
    // is awaited.
    const Duration resume =
        remembered == m_remembered.constEnd() ? Duration{} : remembered->position;
    if (resume > Duration{}) {
        m_position = resume;
        auto seeking = command(session->seek(resume));
        co_await std::move(seeking);
    }
    // Only a volume other than 1.0 is sent, which relies on new sessions starting at full volume.
    if (m_volume != 1.0) {
        auto setting = command(session->setVolume(m_volume));
        co_await std::move(setting);
    }
    auto playing = command(session->play());
    co_await std::move(playing);
}

Task<> ChatMediaController::pause()
{
    const std::shared_ptr<ChatMediaController> self = shared_from_this();
    // Raised before any test, so it also voids a toggle that is still waiting for release() and
    // has no current path yet.
    ++m_generation;
    if (!m_current)
        co_return;
    if (!m_session) {
        // Still opening (or failed): the open that arrives later is closed.
        forget();
        notifyListeners();
        co_return;
    }
    if (playingStatus(m_status)) {
        auto pausing = command(m_session->pause());
        co_await std::move(pausing);
    }
}

Task<> ChatMediaController::stop()
{
    const std::shared_ptr<ChatMediaController> self = shared_from_this();
    ++m_generation;
    if (!m_current && !m_session)
        co_return;
    auto releasing = release();
    co_await std::move(releasing);
    if (!m_disposed)
        notifyListeners();
}

Task<> ChatMediaController::hide(ChatMediaOwner view)
{
    if (view && view == m_owner) {
        auto pausing = pause();
        co_await std::move(pausing);
    }
}

Task<> ChatMediaController::leave(ChatMediaOwner view)
{
    if (view && view == m_owner) {
        auto stopping = stop();
        co_await std::move(stopping);
    }
}

Task<> ChatMediaController::seek(QString path, Duration position)
{
    const std::shared_ptr<ChatMediaController> self = shared_from_this();
    if (m_current == path) {
        if (m_session) {
            auto seeking = command(m_session->seek(position));
            co_await std::move(seeking);
        }
        co_return;
    }
    const auto remembered = m_remembered.find(path);
    if (remembered == m_remembered.end())
        co_return;
    // adopt() reads this entry later, so the next toggle of the path starts at the new position.
    remembered->position = position;
    notifyListeners();
}

// ---- Queries

bool ChatMediaController::isPlaying(const QString& path) const
{
    return m_current == path && playingStatus(m_status);
}

QuorlMediaStatus ChatMediaController::statusOf(const QString& path) const
{
    return m_current == path ? m_status : QuorlMediaStatus::idle;
}

Duration ChatMediaController::positionOf(const QString& path) const
{
    if (m_current == path)
        return m_position;
    const auto remembered = m_remembered.constFind(path);
    return remembered == m_remembered.constEnd() ? Duration{} : remembered->position;
}

Duration ChatMediaController::durationOf(const QString& path) const
{
    if (m_current == path)
        return m_duration;
    const auto remembered = m_remembered.constFind(path);
    return remembered == m_remembered.constEnd() ? Duration{} : remembered->duration;
}

QuorlMediaSessionRef ChatMediaController::sessionOf(const QString& path) const
{
    return m_current == path ? m_session : nullptr;
}

// ---- Posters

std::optional<QImage> ChatMediaController::posterOf(const QString& path)
{
    const auto cached =
        std::find_if(m_postersCached.begin(), m_postersCached.end(),
                     [&path](const auto& entry) { return entry.first == path; });
    // A hit may hold no picture: a failed load is cached as well, and answering it here keeps each
    // rebuild of a view from starting the load again.
    if (cached != m_postersCached.end()) {
        // Most recently asked last.
        std::rotate(cached, cached + 1, m_postersCached.end());
        return m_postersCached.back().second;
    }
    if (!m_disposed && !m_postersLoading.contains(path)) {
        // Marked before the load starts, so a load that finishes without suspending still finds
        // its mark to remove.
        m_postersLoading.insert(path);
        (void)loadPoster(path);
    }
    return std::nullopt;
}

Task<> ChatMediaController::loadPoster(QString path)
{
    const std::shared_ptr<ChatMediaController> self = shared_from_this();
    std::optional<QImage> poster;
    try {
        auto loading = m_posters(path);
        poster = co_await std::move(loading);
    } catch (...) {
        poster.reset();
    }
    m_postersLoading.remove(path);
    if (m_disposed)
        co_return; // the picture is dropped with this frame
    keepPoster(path, poster && !poster->isNull() ? poster : std::nullopt);
}

void ChatMediaController::keepPoster(const QString& path, std::optional<QImage> poster)
{
    const bool obtained = poster.has_value();
    std::erase_if(m_postersCached, [&path](const auto& entry) { return entry.first == path; });
    m_postersCached.emplace_back(path, std::move(poster));
    // An evicted picture is released here: nothing else holds it.
    while (m_postersCached.size() > std::size_t(kPosterCacheSize))
        m_postersCached.erase(m_postersCached.begin());
    // Notified only after the cache holds the picture, so a listener that calls posterOf() gets it
    // at once. A failure changes nothing a view shows.
    if (obtained)
        notifyListeners();
}

// ---- End

void ChatMediaController::dispose()
{
    if (m_disposed)
        return;
    // The flag and the number come first: listeners stay silent from here, and an open still under
    // way closes its session on arrival.
    m_disposed = true;
    ++m_generation;
    (void)release();
    m_postersCached.clear();
    // A fresh notifier rather than none, as addListener() and hasListeners() use m_changes without
    // a null test.
    m_changes = std::make_unique<ChangeNotifier>();
}

Task<std::optional<QImage>> firstVideoFrame(QString path, int maxWidth)
{
    const std::shared_ptr<QuorlFrameSourceInterface> frames = QuorlRegister::hooks().frameSource;
    if (!frames)
        co_return std::nullopt;
    std::optional<QImage> picture;
    try {
        auto opening = frames->open(path);
        const std::optional<QuorlClipInfo> clip = co_await std::move(opening);
        // Without a clip no frame is read, but the close below still runs.
        if (clip) {
            auto reading = frames->frameAt(path, Duration{}, maxWidth);
            picture = co_await std::move(reading);
        }
    } catch (...) {
        picture.reset();
    }
    try {
        (void)frames->close(path);
    } catch (...) {
    }
    if (picture && picture->isNull())
        picture.reset();
    co_return std::optional<QImage>(picture);
}

} // namespace quorl
