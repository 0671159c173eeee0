/*
 * Turns the "Video" element's parameters into a view that plays a network source through the media
 * host. The state opens a session on autoplay, play or seek, listens to its streams and writes
 * status, position and duration to the markup's output variables, which also receive play, pause
 * and seek actions. Opening is asynchronous, so a generation counter and a mounted check decide
 * whether a finished open still counts. Playback is paused while the view is hidden, unless
 * background playback is on. The picture, poster, lifecycle slot and controls are stacked in that
 * order.
 */
#include "render/builders/media/video_element.h"

#include "render/builders/builder_reads.h"
#include "render/builders/element_outputs.h"
#include "render/builders/lifecycle_slots.h"
#include "render/builders/media/video_controls.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/quorl_params.h"
#include "render/values/image_parsers.h"

#include "assets/asset_ref.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "engine/microtask_queue.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <cmath>

namespace quorl {

using namespace builderReads;

namespace {

using Output = std::shared_ptr<QuorlSubscribeVariable>;

// The variables the markup gave for results and actions; one may be null. Equality compares the
// pointers, so a different variable counts as a change even if it holds the same value.
struct VideoOutputs {
    Output supported, status, position, duration, play, pause, seek;
    friend bool operator==(const VideoOutputs&, const VideoOutputs&) = default;
};

class QuorlVideoWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<QuorlMediaInterface> host{};
        QString source{};
        QString poster{};
        QString scopeId{};
        bool controls = true;
        QuorlVideoPlayback playback{};
        VideoOutputs outputs{};
        QuorlVideoSurface surface{};
        QuorlLifecycleSlots slots{};
    };
    TK_VIEW_CLASS(QuorlVideoWidget)
    explicit QuorlVideoWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Idle, playing, paused and ended fall to the default and show the ready slot.
QuorlAsyncState slotStateOf(QuorlMediaStatus status)
{
    switch (status) {
    case QuorlMediaStatus::loading:
    case QuorlMediaStatus::buffering:
        return QuorlAsyncState::loading;
    case QuorlMediaStatus::error:
    case QuorlMediaStatus::unavailable:
        return QuorlAsyncState::error;
    default:
        return QuorlAsyncState::ready;
    }
}

double secondsOf(Duration duration)
{
    return double(duration.microseconds) / 1000000.0;
}

class VideoState final : public tk::State<QuorlVideoWidget> {
public:
    void initState() override
    {
        // Comes before openSource, because it resets m_status to idle or unavailable and would
        // wipe out the loading status. It also puts the actions in place before playback can
        // begin.
        publishInitial(false);
        if (view().props().playback.autoplay)
            openSource(false, std::nullopt);
    }

    void didChangeDependencies() override
    {
        quorl::ValueNotifier<bool>* mode = tk::TickerMode::notifierOf(context());
        // This can run again with the same notifier, in which case the subscription is kept. For a
        // new notifier the old subscription is dropped first, so a null one leaves no listener
        // behind.
        if (mode == m_tickerMode)
            return;
        m_tickerSubscription = Subscription();
        m_tickerMode = mode;
        if (mode)
            m_tickerSubscription = mode->addListener([this] { onTickerModeChange(); });
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const QuorlVideoWidget&>(oldView).props();
        const auto& now = view().props();
        // New variables know nothing of this video, so they need the actions and current values
        // again. A change of host counts as a change of source, since the session belongs to the
        // host that opened it.
        const bool rebound = !(old.outputs == now.outputs);
        const bool sameSource = old.source == now.source && old.host == now.host;
        if (rebound)
            publishInitial(sameSource);
        if (sameSource) {
            if (rebound) {
                // publishInitial has just put position 0 into the new variables; these two calls
                // bring back the real status and progress without touching the session.
                writeStatus(m_status);
                republishProgress();
            }
            return;
        }
        const bool wasPlaying = m_status == QuorlMediaStatus::playing;
        // Must be read before closeSession(), which empties m_session. A video that had a session
        // is opened again even if it was paused; one that had none waits for play or seek unless
        // autoplay is set.
        const bool hadSession = bool(m_session);
        closeSession();
        if (!hadSession && !now.playback.autoplay) {
            // A new source nobody asked to play yet: idle, not the old source's loading or error.
            writeStatus(now.host ? QuorlMediaStatus::idle : QuorlMediaStatus::unavailable);
            return;
        }
        openSource(wasPlaying, std::nullopt);
    }

    void dispose() override
    {
        m_tickerSubscription = Subscription();
        // Also raises the generation, so an open still under way closes its session when it
        // arrives instead of handing it to this state.
        closeSession();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        // Later layers cover earlier ones: surface, poster, lifecycle slot, then controls.
        std::vector<tk::ViewPtr> layers;
        if (m_session)
            layers.push_back(tk::Positioned::fill(m_session->buildSurface(props.surface.fit)));
        if (tk::ViewPtr poster = posterView())
            layers.push_back(tk::Positioned::fill(std::move(poster)));
        layers.push_back(buildLifecycleSlot(props.slots, slotStateOf(m_status)));
        if (props.controls && props.host) {
            // Times are kept here as seconds and passed on in microseconds, so 2.5 becomes
            // 2500000. The callbacks hold a raw pointer to this state, so they check the anchor
            // before using it.
            layers.push_back(tk::make<QuorlVideoControls>({
                .session = m_session,
                .status = m_status,
                .position = Duration{std::llround(m_positionSeconds * 1000000)},
                .duration = m_durationSeconds ? std::optional<Duration>(Duration{
                                                    std::llround(*m_durationSeconds * 1000000)})
                                              : std::nullopt,
                .play =
                    [self = this, alive = anchor()] {
                        if (alive.mounted())
                            self->play();
                    },
                .seekTo =
                    [self = this, alive = anchor()](Duration at) {
                        if (alive.mounted())
                            self->seekTo(at);
                    },
            }));
        }
        tk::ViewPtr content = tk::make<tk::ColoredBox>(
            {.color = tk::Color(0xFF000000),
             .child = tk::make<tk::Stack>(
                 {.fit = tk::StackFit::expand, .children = std::move(layers)})});
        const QuorlVideoSurface& surface = props.surface;
        // The aspect ratio counts just when neither width nor height is given; with one of them
        // set, the other is left to the layout.
        if (!surface.width && !surface.height)
            content = tk::make<tk::AspectRatio>(
                {.aspectRatio = surface.aspectRatio, .child = std::move(content)});
        else
            content = tk::make<tk::SizedBox>(
                {.width = surface.width, .height = surface.height, .child = std::move(content)});
        // The outermost view, so the slots and controls are built below it.
        return tk::make<QuorlVideoScope>(
            {.session = m_session, .status = m_status, .child = std::move(content)});
    }

private:
    // ---- Publication

    void publishInitial(bool keepStatus)
    {
        const auto& props = view().props();
        // keepStatus is true when the source stayed and the variables alone changed; the running
        // status must survive then. Otherwise the status starts over, as unavailable when there is
        // no host.
        if (!keepStatus)
            m_status = props.host ? QuorlMediaStatus::idle : QuorlMediaStatus::unavailable;
        const VideoOutputs& out = props.outputs;
        quorlWriteSilently(out.supported, Value(bool(props.host)));
        quorlWriteSilently(out.status, Value(quorlMediaStatusName(m_status)));
        quorlWriteSilently(out.position, Value(0.0));
        // The markup can hold this action longer than the view lives. After that it does nothing
        // and still returns an empty value rather than an error.
        quorlPublishAction(out.play, [self = this, alive = anchor()]() -> Result<Value> {
            if (alive.mounted())
                self->play();
            return Value();
        });
        quorlPublishAction(out.pause, [self = this, alive = anchor()]() -> Result<Value> {
            if (alive.mounted())
                self->pauseFromMarkup();
            return Value();
        });
        // Seek takes an argument, so its callback is built by hand with one parameter named
        // "position". A call without arguments passes an empty Value on to quorlVideoSeekPosition.
        if (out.seek) {
            auto seek = std::make_shared<QuorlCallbackVariable>(
                QStringList{u"position"_qs},
                std::vector<QuorlCallbackVariable::Handler>{
                    [self = this, alive = anchor()](const MapRef& arguments) -> Result<Value> {
                        const Value position =
                            arguments ? arguments->value(Value(u"position"_qs)) : Value();
                        if (alive.mounted())
                            self->seekTo(quorlVideoSeekPosition(position));
                        return Value();
                    }});
            out.seek->setValueWithoutNotify(Value(std::static_pointer_cast<HostObject>(seek)));
        }
    }

    void write(const Output& output, const Value& value)
    {
        quorlWriteFrameSafe(output, value, anchor());
    }

    void writeStatus(QuorlMediaStatus status)
    {
        // The output gets the status passed in, not m_status, which changes just afterwards. The
        // field is set whether or not the state is mounted; setState is used when a rebuild is
        // possible.
        write(view().props().outputs.status, Value(quorlMediaStatusName(status)));
        if (mounted())
            setState([&] { m_status = status; });
        else
            m_status = status;
    }

    void republishProgress()
    {
        write(view().props().outputs.position, Value(m_positionSeconds));
        // An unknown duration is not written, so the variable keeps what it held.
        if (m_durationSeconds)
            write(view().props().outputs.duration, Value(*m_durationSeconds));
    }

    // ---- Operations

    void play()
    {
        // An explicit play replaces a pause made by hiding, so showing the view later has nothing
        // left to resume.
        m_hiddenPause = false;
        if (m_session) {
            (void)m_session->play();
            return;
        }
        // Without a session, playback picks up where the last one stopped: a position of 42.5 s
        // gives a seek to 42500000 microseconds. Live streams are opened with no resume position.
        std::optional<Duration> resumeAt;
        if (m_positionSeconds > 0 && !isLive())
            resumeAt = Duration{std::llround(m_positionSeconds * 1000000)};
        openSource(true, resumeAt);
    }

    void pauseFromMarkup()
    {
        // Clears the flag so that a video paused by the markup while hidden stays paused when it
        // is shown again, even with autoplay.
        m_hiddenPause = false;
        if (m_session)
            (void)m_session->pause();
    }

    void seekTo(Duration position)
    {
        if (m_session) {
            (void)m_session->seek(position);
            return;
        }
        // With no session yet, the source is opened and then moved to the position. It is not told
        // to play, though autoplay in the request still applies.
        openSource(false, position);
    }

    bool isLive() const
    {
        // Builds a request just to ask it about the address. A source that is not a network asset
        // counts as not live.
        const QuorlAssetRef reference = QuorlAssetRef::parse(view().props().source);
        const auto* network = reference.as<QuorlNetworkAsset>();
        return network && QuorlMediaRequest{.uri = network->uri}.isLiveStream();
    }

    void hideSound()
    {
        // Records that hiding caused this pause, which applyVisibility needs to tell it from a
        // pause the user asked for.
        m_hiddenPause = true;
        if (m_session)
            (void)m_session->pause();
    }

    // ---- Opening and closing

    void openSource(bool autostart, std::optional<Duration> seekAt)
    {
        const auto& props = view().props();
        if (!props.host)
            return;
        const QuorlAssetRef reference = QuorlAssetRef::parse(props.source);
        const auto* network = reference.as<QuorlNetworkAsset>();
        // Only network assets are handed to the host; every other kind of reference ends in the
        // error status.
        if (!network) {
            writeStatus(QuorlMediaStatus::error);
            return;
        }
        // Makes earlier opens stale. If play is pressed twice while loading, the first open sees
        // generation 1 against 2 and closes its session on arrival.
        const int generation = ++m_generation;
        writeStatus(QuorlMediaStatus::loading);
        const QuorlVideoPlayback& playback = props.playback;
        // The request already carries autoplay, so play is called after opening just when autoplay
        // is off and the caller wants a start. That avoids starting twice.
        awaitOpen(props.host,
                  QuorlMediaRequest{.uri = network->uri,
                                    .loop = playback.loop,
                                    .muted = playback.muted,
                                    .autoplay = playback.autoplay},
                  anchor(), this, generation, autostart && !playback.autoplay, seekAt);
    }

    // Static, because the state may be gone when an await resumes: self may be touched only after
    // alive.mounted() has been checked. The host is held by value, so it lives as long as the
    // coroutine.
    static Task<> awaitOpen(std::shared_ptr<QuorlMediaInterface> host, QuorlMediaRequest request,
                            tk::StateAnchor alive, VideoState* self, int generation,
                            bool startPlaying, std::optional<Duration> seekAt)
    {
        auto opening = host->open(std::move(request));
        Result<QuorlMediaSessionRef> opened = co_await std::move(opening);
        // The mounted check comes first, since reading m_generation through self is not allowed
        // once the state is gone.
        const bool current = alive.mounted() && self->m_generation == generation;
        if (!opened || !*opened) {
            // A stale failure stays silent, or it would replace the status of a newer open with
            // error.
            if (current)
                self->writeStatus(QuorlMediaStatus::error);
            co_return;
        }
        QuorlMediaSessionRef session = *opened;
        if (!current) {
            // Overtaken by a newer open or a close, or the view is gone.
            session->close();
            co_return;
        }
        // Comes before the seek and play, so that what they cause is already heard through the
        // streams.
        self->keepSession(session);
        if (seekAt) {
            auto seeking = session->seek(*seekAt);
            co_await std::move(seeking);
            // The session may have been closed, replaced or taken over during the seek. Comparing
            // sessions catches that, and playback is then not started.
            if (!alive.mounted() || self->m_session != session)
                co_return;
        }
        if (startPlaying) {
            auto starting = session->play();
            co_await std::move(starting);
        }
    }

    void keepSession(const QuorlMediaSessionRef& session)
    {
        // The session is stored before listening, because onStatus can lead to hideSound, which
        // pauses m_session.
        setState([&] { m_session = session; });
        cancelSubscriptions();
        // The last handler runs when the status stream ends, which is taken as the host having
        // ended the session.
        m_statusSubscription = session->statusStream().listen(
            [this](const QuorlMediaStatus& status) { onStatus(status); }, {},
            [this] { onEngineTaken(); });
        m_positionSubscription = session->positionStream().listen([this](const Duration& d) {
            // No setState here: the outputs are written directly and the control strip has its own
            // subscription, so a position step doesn't rebuild the whole view.
            m_positionSeconds = secondsOf(d);
            write(view().props().outputs.position, Value(m_positionSeconds));
        });
        m_durationSubscription = session->durationStream().listen([this](const Duration& d) {
            m_durationSeconds = secondsOf(d);
            write(view().props().outputs.duration, Value(*m_durationSeconds));
        });
    }

    void onStatus(QuorlMediaStatus status)
    {
        writeStatus(status);
        // Catches a video that starts while already hidden, for instance when the view was hidden
        // during loading and applyVisibility found nothing playing to pause.
        if (status == QuorlMediaStatus::playing && isHidden() &&
            !view().props().playback.background)
            hideSound();
    }

    // The host ended the session (another player opened one): paused, able to reopen.
    void onEngineTaken()
    {
        if (!mounted())
            return;
        cancelSubscriptions();
        // Unlike closeSession, this keeps the position, which lets a later play() resume from it.
        setState([&] { m_session.reset(); });
        writeStatus(QuorlMediaStatus::paused);
    }

    void closeSession()
    {
        // Marks an open still under way as stale, even when there is no session to close yet.
        ++m_generation;
        m_durationSeconds.reset();
        m_positionSeconds = 0;
        // Has to happen before close(), or the end of the status stream could run onEngineTaken
        // and report paused. The exchange below empties m_session first, so code run during
        // close() finds no session.
        cancelSubscriptions();
        if (QuorlMediaSessionRef session = std::exchange(m_session, nullptr))
            session->close();
    }

    void cancelSubscriptions()
    {
        m_statusSubscription = Subscription();
        m_positionSubscription = Subscription();
        m_durationSubscription = Subscription();
    }

    // ---- Hidden and shown

    bool isHidden() const { return m_tickerMode && !m_tickerMode->value(); }

    // The mode is read when the microtask runs, not when the change came, so a quick hide and show
    // ends up treated as shown.
    void onTickerModeChange()
    {
        // Never rebuild inside the frame that reported the change.
        scheduleMicrotask([self = this, alive = anchor()] {
            if (alive.mounted())
                self->applyVisibility();
        });
    }

    void applyVisibility()
    {
        if (view().props().playback.background)
            return;
        // Loading is not paused here; onStatus does that if the video reports playing while still
        // hidden.
        if (isHidden()) {
            if (m_status == QuorlMediaStatus::playing || m_status == QuorlMediaStatus::buffering)
                hideSound();
            return;
        }
        // The flag is cleared either way, but playback resumes only with autoplay. A video started
        // by a press and paused by hiding waits for another press.
        if (m_hiddenPause) {
            m_hiddenPause = false;
            if (view().props().playback.autoplay)
                play();
        }
    }

    tk::ViewPtr posterView() const
    {
        // Once playback has begun the poster would cover the picture, as it lies above the
        // surface. It is left out for an empty or invalid reference too.
        if (m_status == QuorlMediaStatus::playing || m_status == QuorlMediaStatus::paused ||
            m_status == QuorlMediaStatus::ended)
            return nullptr;
        const auto& props = view().props();
        if (props.poster.isEmpty())
            return nullptr;
        const QuorlAssetRef reference = QuorlAssetRef::parse(props.poster);
        if (reference.as<QuorlInvalidAsset>())
            return nullptr;
        tk::Image::Props image{
            .image = QuorlValueParser::imageProviderFor(reference, props.scopeId),
            .errorBuilder = [](tk::BuildContext&, const tk::ImageError&) -> tk::ViewPtr {
                // A poster that fails to load leaves an empty box, so the layers below show
                // through.
                return tk::SizedBox::shrink();
            },
        };
        image.fit = props.surface.fit;
        return tk::make<tk::Image>(std::move(image));
    }

    QuorlMediaSessionRef m_session;
    Subscription m_statusSubscription;
    Subscription m_positionSubscription;
    Subscription m_durationSubscription;
    // Raised by every open and every close; awaitOpen compares its own copy with it.
    int m_generation = 0;
    QuorlMediaStatus m_status = QuorlMediaStatus::unavailable;
    std::optional<double> m_durationSeconds;
    // In seconds, as written to the output. Reset by closeSession, but kept when the host ends the
    // session.
    double m_positionSeconds = 0;
    // Null when there is no notifier, which isHidden treats as shown.
    quorl::ValueNotifier<bool>* m_tickerMode = nullptr;
    Subscription m_tickerSubscription;
    // True while a pause made by hiding stands; play, a pause from the markup, or being shown
    // again clears it.
    bool m_hiddenPause = false;
};

std::unique_ptr<tk::StateBase> QuorlVideoWidget::createState() const
{
    return std::make_unique<VideoState>();
}

} // namespace

// Reads a position in seconds, as a number or as text: " 12.5 " is trimmed to 12.5 and becomes
// 12500000 microseconds. Text that is not a finite number, such as "abc" or "inf", seeks to the
// start.
Duration quorlVideoSeekPosition(const Value& position)
{
    double seconds = 0;
    if (position.isNumber()) {
        seconds = position.toNumber();
    } else {
        bool ok = false;
        seconds = valueToText(position).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(seconds))
            seconds = 0;
    }
    return Duration{std::llround(seconds * 1000000)};
}

tk::ViewPtr QuorlVideoBuilder::build(const QuorlParamsRef& params,
                                     const std::vector<QuorlElementRef>& children) const
{
    const QuorlParams& p = *params;
    QuorlVideoWidget::Props props{
        .key = p.getWidgetKey(),
        .host = m_host,
        .scopeId = p.scopeId(),
        .slots = QuorlLifecycleSlots::fromChildren(children),
    };
    // When a group is absent, the defaults of its struct stay in place.
    if (const QuorlParamsRef playback = object(p, u"playback"_qs))
        props.playback = QuorlValueParser::parseVideoPlayback(*playback);
    if (const QuorlParamsRef surface = object(p, u"surface"_qs))
        props.surface = QuorlValueParser::parseVideoSurface(*surface);
    // The named "src" wins over "url", and both win over the first positional argument. With none
    // of them the source is an empty string.
    std::optional<QString> source = p.get<QString>(Value(u"src"_qs));
    if (!source)
        source = p.get<QString>(Value(u"url"_qs));
    if (!source)
        source = p.get<QString>(Value(0));
    props.source = source.value_or(u""_qs);
    props.poster = p.getValue<QString>(Value(u"poster"_qs), u""_qs);
    props.controls = p.getValue<bool>(Value(u"controls"_qs), true);
    // didUpdateView compares these with the previous set and publishes everything again if one
    // differs.
    props.outputs = {
        .supported = quorlOutputVariable(p, u"supported"_qs),
        .status = quorlOutputVariable(p, u"status"_qs),
        .position = quorlOutputVariable(p, u"position"_qs),
        .duration = quorlOutputVariable(p, u"duration"_qs),
        .play = quorlOutputVariable(p, u"play"_qs),
        .pause = quorlOutputVariable(p, u"pause"_qs),
        .seek = quorlOutputVariable(p, u"seek"_qs),
    };
    return tk::make<QuorlVideoWidget>(std::move(props));
}

QuorlElementBuilderRef makeVideoBuilder(const QString& name)
{
    // The media hook is read here, when the builder is made, not at each build. A null host still
    // gives a view, with the status unavailable and no controls.
    if (name == u"Video")
        return std::make_shared<QuorlVideoBuilder>(QuorlRegister::hooks().media);
    return nullptr;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlVideoScope)
