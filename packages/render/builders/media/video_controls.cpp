/*
 * Draws the video's control strip and turns presses into session calls or owner callbacks.
 * Position and duration are copied from the view when the state starts or the session changes, and
 * are then kept current by two stream subscriptions that rebuild just this strip. Status is
 * instead read from the view at every build. Pause and volume go straight to the session, while
 * play and seek go through the owner's callbacks, which can act even when no session is open.
 */
#include "render/builders/media/video_controls.h"

#include "async/subscription.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/component_themes.h"
#include "toolkit/material/slider.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

const tk::Color kStripWhite(0xFFFFFFFF);

tk::ViewPtr stripButton(const QString& icon, double size, std::function<void()> onPressed)
{
    tk::IconButton::Props props;
    props.onPressed = std::move(onPressed);
    props.icon = tk::make<tk::Icon>({.icon = tk::IconData::material(icon)});
    props.iconSize = size;
    props.color = kStripWhite;
    return tk::make<tk::IconButton>(std::move(props));
}

class VideoControlsState final : public tk::State<QuorlVideoControls> {
public:
    void initState() override
    {
        takeFromView();
        listen();
    }
    void didUpdateView(const tk::View& oldView) override
    {
        // With the same session the streams keep the fields current, so the position and duration
        // in the new props are ignored.
        if (static_cast<const QuorlVideoControls&>(oldView).props().session ==
            view().props().session)
            return;
        // Must come before listen(), which returns early for a null session and would otherwise
        // leave the old session's listeners running.
        cancel();
        takeFromView();
        listen();
    }
    void dispose() override { cancel(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        const bool playing = props.status == QuorlMediaStatus::playing;
        tk::ViewPtr row = tk::make<tk::Row>({.children = {
                                                 playButton(playing),
                                                 tk::make<tk::Expanded>({.child = seekSlider()}),
                                                 timeText(),
                                                 muteButton(),
                                             }});
        const tk::LinearGradient fade{
            .begin = tk::Alignment::topCenter(),
            .end = tk::Alignment::bottomCenter(),
            .colors = {tk::Color(0x00000000), tk::Color(0x99000000)},
        };
        return tk::make<tk::Positioned>(
            {.left = 0,
             .right = 0,
             .bottom = 0,
             .child = tk::make<tk::DecoratedBox>(
                 {.decoration = tk::BoxDecoration::make({.gradient = tk::Gradient(fade)}),
                  .child = std::move(row)})});
    }

private:
    void takeFromView()
    {
        m_position = view().props().position;
        m_duration = view().props().duration;
    }
    void listen()
    {
        const QuorlMediaSessionRef& session = view().props().session;
        if (!session)
            return;
        m_positionSubscription = session->positionStream().listen([this](const Duration& d) {
            m_position = d;
            // The value is already stored; the empty change just asks for a rebuild.
            setState([] {});
        });
        m_durationSubscription = session->durationStream().listen([this](const Duration& d) {
            m_duration = d;
            setState([] {});
        });
    }
    void cancel()
    {
        // Assigning an empty Subscription ends the old one. The listeners capture this, so
        // dispose() has to do it before the state goes away.
        m_positionSubscription = Subscription();
        m_durationSubscription = Subscription();
    }

    tk::ViewPtr playButton(bool playing)
    {
        return stripButton(playing ? u"pause"_qs : u"play_arrow"_qs, 28, [this] { pressPlay(); });
    }
    void pressPlay()
    {
        // Every status other than playing takes the play path, so a press after the end or after
        // an error also reaches the owner's callback.
        const auto& props = view().props();
        if (props.status == QuorlMediaStatus::playing) {
            if (props.session)
                (void)props.session->pause();
            return;
        }
        if (props.play)
            props.play();
    }

    tk::ViewPtr seekSlider()
    {
        // The slider works in microseconds, so a 90 s video gives a maximum of 90000000. An
        // unknown duration becomes 0 and takes the disabled branch below.
        const double maximum = m_duration ? double(m_duration->microseconds) : 0.0;
        tk::Slider::Props slider{
            .activeColor = kStripWhite,
            .inactiveColor = kStripWhite.withOpacity(0.6),
        };
        if (maximum <= 0) {
            // Nothing to seek in yet: value 0 on 0 to 1, disabled.
            slider.value = 0;
            slider.max = 1;
        } else {
            // A drag in progress wins over the stream's position, so incoming positions don't pull
            // the thumb away. The clamp needs a maximum that is not below 0, which this branch
            // ensures; a position of 95 s in a 90 s video is drawn at 90 s.
            const double current = m_drag ? *m_drag : double(m_position.microseconds);
            slider.value = std::clamp(current, 0.0, maximum);
            slider.max = maximum;
            slider.onChanged = [this](double value) { setState([&] { m_drag = value; }); };
            slider.onChangeEnd = [this](double value) { endDrag(value); };
        }
        return tk::make<tk::SliderTheme>(
            {.data = {.trackHeight = 2, .thumbRadius = 6, .overlayRadius = 12},
             .child = tk::make<tk::Slider>(std::move(slider))});
    }
    void endDrag(double value)
    {
        // The seek is sent once, on release, rather than for every move. Clearing m_drag
        // afterwards lets the slider follow m_position again.
        const double target = m_drag ? *m_drag : value;
        if (view().props().seekTo)
            view().props().seekTo(Duration{std::llround(target)});
        setState([&] { m_drag.reset(); });
    }

    tk::ViewPtr timeText() const
    {
        // Shows the played position, not the drag value, so the clock doesn't follow the thumb
        // during a drag. An unknown duration reads "0:00".
        const QString text = quorlVideoClock(m_position) + u" / "_qs +
                             quorlVideoClock(m_duration.value_or(Duration()));
        return tk::make<tk::Text>(
            {.data = text, .style = tk::TextStyle{.color = kStripWhite, .fontSize = 12}});
    }

    tk::ViewPtr muteButton()
    {
        return stripButton(m_muted ? u"volume_off"_qs : u"volume_up"_qs, 20,
                           [this] { pressMute(); });
    }
    void pressMute()
    {
        // The flag has to flip before the volume is chosen from it below.
        setState([&] { m_muted = !m_muted; });
        if (const QuorlMediaSessionRef& session = view().props().session)
            (void)session->setVolume(m_muted ? 0.0 : 1.0);
    }

    Subscription m_positionSubscription;
    Subscription m_durationSubscription;
    Duration m_position{};
    std::optional<Duration> m_duration;
    // Slider value in microseconds while a drag is on; empty otherwise.
    std::optional<double> m_drag;
    bool m_muted = false;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlVideoControls::createState() const
{
    return std::make_unique<VideoControlsState>();
}

QString quorlVideoClock(Duration duration)
{
    // Integer division drops the fraction, so 59.9 s reads "0:59". For 3725 s: hours 1, minutes 62
    // % 60 = 2, seconds 5, giving "1:02:05".
    const std::int64_t total = std::max<std::int64_t>(0, duration.microseconds / 1000000);
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = (total / 60) % 60;
    const QString seconds = QString::number(total % 60).rightJustified(2, u'0');
    if (hours == 0)
        return QString::number(minutes) + u':' + seconds;
    return QString::number(hours) + u':' + QString::number(minutes).rightJustified(2, u'0') + u':' +
           seconds;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlVideoControls)
