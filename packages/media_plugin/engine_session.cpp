/*
 * Runs one playback session over a player back-end and draws its picture. Starting subscribes
 * first, then opens, mutes and plays, each step awaiting the one before it. The back-end's events
 * pass through those subscriptions into the status and duration streams and into one shared frame
 * value. The surface view listens to that frame, rebuilds from it and keeps the session alive
 * meanwhile. Closing sets a flag that the commands and the state handler test first, so they do
 * nothing afterwards.
 */
#include "media_plugin/engine_session.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

QuorlMediaStatus mediaStatusOf(PlayerState state)
{
    switch (state) {
    case PlayerState::idle: return QuorlMediaStatus::idle;
    case PlayerState::loading: return QuorlMediaStatus::loading;
    case PlayerState::buffering: return QuorlMediaStatus::buffering;
    case PlayerState::playing: return QuorlMediaStatus::playing;
    case PlayerState::paused: return QuorlMediaStatus::paused;
    case PlayerState::ended: return QuorlMediaStatus::ended;
    case PlayerState::error: return QuorlMediaStatus::error;
    }
    // Reached only by a value outside the listed enumerators. With no default label above, a
    // compiler can warn when a new state is left out of the switch.
    return QuorlMediaStatus::error;
}

EngineSession::EngineSession(std::shared_ptr<PlayerBackend> backend, QuorlMediaRequest request)
    : m_backend(std::move(backend))
    , m_request(std::move(request))
{}

EngineSession::~EngineSession() = default;

Task<Result<void>> EngineSession::start()
{
    // The subscriptions come before the open, so that states, a texture or a size published during
    // the opening reach the handlers.
    m_subscriptions.push_back(
        m_backend->stateStream().listen([this](const PlayerState& state) { onState(state); }));
    // A back-end may have no texture stream; the frame then never gets a texture and the surface
    // stays empty.
    if (std::optional<Stream<std::optional<std::int64_t>>> textures = m_backend->textureIdStream())
        m_subscriptions.push_back(textures->listen([this](const std::optional<std::int64_t>& id) {
            // The copy keeps the size already known, so texture and size may arrive in either
            // order. An id of none empties the surface again.
            m_frame.setValue(m_frame.value().withTexture(id));
        }));
    m_subscriptions.push_back(m_backend->mediaInfoStream().listen([this](const MediaInfo& info) {
        // Closing also closes m_durations, hence the test of the flag before adding to it.
        if (info.duration && !m_closed)
            m_durations.add(*info.duration);
        // Info with a missing or zero side is passed over and the last good size stays: 1920 x 0
        // after 1280 x 720 leaves 1280 x 720.
        if (info.width && info.height && *info.width > 0 && *info.height > 0)
            m_frame.setValue(m_frame.value().withSize({*info.width, *info.height}));
    }));
    const QString uri = m_request.uri.toString();
    const MediaSource source =
        m_request.isLiveStream() ? MediaSource::stream(uri) : MediaSource::network(uri);
    auto opening = m_lifetime.guard(m_backend->open(source));
    std::optional<Result<void>> opened = co_await std::move(opening);
    // Two layers are tested: an empty optional from the guard ends the start without touching a
    // member again, while a failed open sits in the inner result and goes to the caller.
    if (!opened)
        co_return Result<void>{};
    if (!*opened)
        co_return *opened;
    // Muting is awaited before play, so that a muted request does not start with sound. Only an
    // empty optional stops here; a failed setVolume does not keep the session from playing.
    if (m_request.muted) {
        auto muting = m_lifetime.guard(m_backend->setVolume(0));
        const std::optional<Result<void>> muted = co_await std::move(muting);
        if (!muted)
            co_return Result<void>{};
    }
    if (m_request.autoplay) {
        auto playing = m_lifetime.guard(m_backend->play());
        std::optional<Result<void>> played = co_await std::move(playing);
        if (played && !*played)
            co_return *played;
    }
    co_return Result<void>{};
}

void EngineSession::onState(PlayerState state)
{
    if (m_closed)
        return;
    // The lambda captures nothing and takes the back-end as a parameter, because a coroutine keeps
    // its parameters but not the closure, which is gone once this method returns. The shared
    // pointer also keeps the back-end alive until the replay is through. If the seek fails, play
    // is not called.
    if (state == PlayerState::ended && m_request.loop) {
        // Seek to the start and play again; the end is not reported.
        auto again = [](std::shared_ptr<PlayerBackend> backend) -> Task<> {
            auto seeking = backend->seek(Duration{0});
            const Result<void> sought = co_await std::move(seeking);
            if (!sought)
                co_return;
            auto playing = backend->play();
            (void)co_await std::move(playing);
        };
        (void)again(m_backend);
        return;
    }
    if (!m_status.isClosed())
        m_status.add(mediaStatusOf(state));
}

Task<> EngineSession::play()
{
    if (m_closed)
        co_return;
    // The interface has no result to return, so a failure is dropped here; listeners learn of it
    // only through a state that the back-end publishes. The other commands work the same way.
    auto playing = m_backend->play();
    (void)co_await std::move(playing);
}

Task<> EngineSession::pause()
{
    if (m_closed)
        co_return;
    auto pausing = m_backend->pause();
    (void)co_await std::move(pausing);
}

Task<> EngineSession::seek(Duration position)
{
    if (m_closed)
        co_return;
    auto seeking = m_backend->seek(position);
    (void)co_await std::move(seeking);
}

Task<> EngineSession::setVolume(double volume)
{
    if (m_closed)
        co_return;
    auto setting = m_backend->setVolume(volume);
    (void)co_await std::move(setting);
}

// Drops the task, so the caller is not told when the back-end has stopped; closeAndWait() is for
// callers that need to know.
void EngineSession::close() { (void)closeAndWait(); }

Task<> EngineSession::closeAndWait()
{
    // A second close returns at once and does not wait for the first one's stop.
    if (m_closed)
        co_return;
    // Set before the teardown, so that a command or state arriving during it is already ignored.
    m_closed = true;
    // The handlers are cut off before the controllers close, so none of them adds to a closed
    // stream.
    for (Subscription& subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
    m_status.close();
    m_durations.close();
    // The empty frame makes a mounted surface rebuild without the texture before the player is
    // asked to stop.
    m_frame.setValue(EngineFrame{});
    auto stopping = m_backend->stop();
    (void)co_await std::move(stopping);
}

namespace {

// Shows the session's texture at the video's size, fitted into the space and clipped to it; an
// empty box until both are known. Rebuilds whenever the frame changes.
class EngineSurface final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        // Kept alive by the surface: the frame it shows is the session's.
        std::shared_ptr<const EngineSession> session{};
        tk::BoxFit fit = tk::BoxFit::contain;
    };
    TK_VIEW_CLASS(EngineSurface)
    explicit EngineSurface(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class EngineSurfaceState final : public tk::State<EngineSurface> {
public:
    void initState() override
    {
        m_listener = view().props().session->frameNotifier().addListener([this] { setState(); });
    }
    void didUpdateView(const tk::View& oldView) override
    {
        // With the same session the listener stays; a changed fit needs no new one, since build()
        // reads it from the props.
        if (static_cast<const EngineSurface&>(oldView).props().session == view().props().session)
            return;
        // Moves the listener to the new session; otherwise the view would show one session and
        // rebuild on the frames of another.
        m_listener.cancel();
        m_listener = view().props().session->frameNotifier().addListener([this] { setState(); });
    }
    void dispose() override { m_listener.cancel(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const EngineFrame& frame = view().props().session->frame().value();
        if (!frame.textureId || !frame.size)
            return tk::make<tk::SizedBox>({.width = 0, .height = 0});
        // The inner box has the video's own pixel size and FittedBox scales it: 1920 x 1080
        // contained in 960 x 960 shows as 960 x 540. The clip matters for fits such as cover,
        // where the scaled picture is larger than the space.
        return tk::make<tk::ClipRect>(
            {.child = tk::make<tk::FittedBox>(
                 {.fit = view().props().fit,
                  .child = tk::make<tk::SizedBox>(
                      {.width = double(frame.size->first),
                       .height = double(frame.size->second),
                       .child = tk::make<tk::Texture>(
                           {.textureId = tk::ExternalImageId(*frame.textureId)})})})});
    }

private:
    Subscription m_listener;
};

std::unique_ptr<tk::StateBase> EngineSurface::createState() const
{
    return std::make_unique<EngineSurfaceState>();
}

} // namespace

tk::ViewPtr EngineSession::buildSurface(tk::BoxFit fit)
{
    // shared_from_this() needs a session already owned by a shared_ptr; on any other it throws
    // std::bad_weak_ptr.
    return tk::make<EngineSurface>({.session = shared_from_this(), .fit = fit});
}

} // namespace quorl
