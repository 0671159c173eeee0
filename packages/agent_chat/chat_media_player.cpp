/*
 * Builds the chat's inline player: an optional picture above a row with button, title, seek bar
 * and clock, all drawn from what the shared controller answers for the path. Presses, poster taps
 * and seeks only send commands to the controller; its notification rebuilds the view with the new
 * state. The other half watches when the view goes out of use, through muted tickers, scrolling,
 * new props or disposal, and then asks the controller to pause or stop, naming the view as owner
 * so that playback started elsewhere is untouched.
 */
#include "agent_chat/chat_media_player.h"

#include "agent_chat/chat_style.h"
#include "design_tokens/quorl_editor_theme.h"
#include "base/value_map.h"
#include "engine/microtask_queue.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_position.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/ticker_provider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quorl {

namespace {

// Engine threads of several windows may count at once.
std::atomic<std::uint64_t> inViewTests{0};

const tk::Color kBlack(0xFF000000);
const tk::Color kWhite(0xFFFFFFFF);

tk::ViewPtr icon(const QString& name, double size, tk::Color color)
{
    return tk::make<tk::Icon>({.icon = tk::IconData::material(name), .size = size, .color = color});
}

// A black 16:9 box at most kPosterMaxHeight high around `picture`.
tk::ViewPtr pictureBox(tk::ViewPtr picture)
{
    return tk::make<tk::ConstrainedBox>(
        {.constraints = tk::BoxConstraints{.maxHeight = ChatMediaPlayer::kPosterMaxHeight},
         .child = tk::make<tk::AspectRatio>(
             {.aspectRatio = 16.0 / 9.0,
              .child = tk::make<tk::ColoredBox>({.color = kBlack, .child = std::move(picture)})})});
}

tk::ViewPtr fitted(const QImage& image)
{
    return tk::RawImage::make({.image = tk::ImageInfo{image}, .fit = tk::BoxFit::contain});
}

// The state's address is its identity as an owner. Listeners are cancelled in dispose(), while
// work put off to a microtask or a later frame carries copies or checks m_lifetime, since it may
// run after this object is gone.
class ChatMediaPlayerState final : public tk::State<ChatMediaPlayer> {
public:
    void initState() override { listenToController(); }

    // Runs again whenever an inherited view this one looked up changes, so both follow functions
    // compare with the source they already follow and return early.
    void didChangeDependencies() override
    {
        followTickerMode(tk::TickerMode::notifierOf(context()));
        followScrolling(tk::Scrollable::positionOf(context()));
    }

    // Only a new path or controller ends the playback; a changed name or still merely rebuilds.
    // The old controller is passed on, since view() already answers with the new props.
    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const ChatMediaPlayer&>(oldView).props();
        const auto& now = view().props();
        if (old.controller != now.controller)
            listenToController();
        if (old.path != now.path || old.controller != now.controller)
            scheduleGone(old.controller);
    }

    void dispose() override
    {
        // Cancelled before the pause or stop is scheduled, so its notification cannot call
        // setState on a disposed state.
        m_modeListener.cancel();
        m_scrollListener.cancel();
        m_controllerListener.cancel();
        scheduleGone(view().props().controller);
        m_lifetime.end();
    }

    tk::ViewPtr build(tk::BuildContext& context) override;

private:
    // Compared, never dereferenced, so the pointer may outlive the state inside a microtask.
    ChatMediaOwner self() const { return this; }

    void listenToController()
    {
        m_controllerListener.cancel();
        if (const auto& controller = view().props().controller)
            m_controllerListener = controller->addListener([this] { setState([] {}); });
    }

    void followTickerMode(ValueNotifier<bool>* mode)
    {
        if (mode == m_mode)
            return;
        m_modeListener.cancel();
        m_mode = mode;
        if (mode)
            m_modeListener = mode->addListener([this] {
                // False mutes the tickers of this subtree, which is taken as out of use; the
                // playback pauses then and is not resumed when the value turns true again.
                if (!m_mode->value())
                    scheduleHide();
            });
    }

    void followScrolling(tk::ScrollPosition* position)
    {
        if (position == m_scroll)
            return;
        m_scrollListener.cancel();
        m_scroll = position;
        if (position)
            m_scrollListener = position->addListener([this] { scheduleInViewTest(); });
    }

    void scheduleHide()
    {
        // Put off to a microtask because hide() can notify listeners that call setState, which
        // must not happen while the tree is being updated. The controller is captured by shared
        // pointer so that it lives until then.
        scheduleMicrotask([controller = view().props().controller, owner = self()] {
            if (controller)
                (void)controller->hide(owner);
        });
    }

    // The playback this view owns pauses (feed) or stops (file view) when it goes.
    void scheduleGone(std::shared_ptr<ChatMediaController> controller)
    {
        if (!controller)
            return;
        // Read now, as the view may be gone when the microtask runs.
        const MediaHold hold = view().props().hold;
        scheduleMicrotask([controller = std::move(controller), owner = self(), hold] {
            if (hold == MediaHold::feed)
                (void)controller->hide(owner);
            else
                (void)controller->leave(owner);
        });
    }

    // At most one test a frame, after the frame's layout.
    void scheduleInViewTest()
    {
        if (m_inViewTestScheduled)
            return;
        m_inViewTestScheduled = true;
        // The boxes have their new places only after layout, so a test made in the scroll listener
        // itself would compare old ones.
        context().binding().scheduler().addPostFrameCallback(
            [watch = m_lifetime.watch(), this](quorl::Duration) {
                // The watch is captured by value and asked first: this is a bare pointer and may
                // be dangling by now.
                if (!watch.alive())
                    return;
                m_inViewTestScheduled = false;
                // inView() answers true without a controller, so the pointer is not null where
                // hide() is called.
                if (mounted() && !inView())
                    (void)view().props().controller->hide(self());
            });
    }

    // Answers whether the player's rectangle overlaps the nearest scrollable's with a positive
    // width and height, both taken in root coordinates. When that cannot be measured the answer is
    // true, so playback is not paused on a guess.
    bool inView()
    {
        // Counted before the early return, so tests that could not measure are included. Relaxed
        // order is enough, as no other data hangs on the counter.
        inViewTests.fetch_add(1, std::memory_order_relaxed);
        auto* scrollable = context().findAncestorState<tk::ScrollableState>();
        auto* box = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        auto* frame = scrollable ? dynamic_cast<tk::RenderBox*>(
                                       scrollable->context().findRenderObject())
                                 : nullptr;
        if (!box || !frame || !box->hasSize() || !frame->hasSize() || !view().props().controller)
            return true;
        const tk::Rect mine = box->transformToRoot().transformRect(
            tk::Rect::fromOffsetAndSize({}, box->size()));
        const tk::Rect shown = frame->transformToRoot().transformRect(
            tk::Rect::fromOffsetAndSize({}, frame->size()));
        const double width = std::min(mine.right, shown.right) -
                             std::max(mine.left, shown.left);
        // With the player at 500 to 700 and the scrollable at 0 to 480, the height is min(700,
        // 480) - max(500, 0) = -20, so the player is out of view. Touching edges give 0 and count
        // as out of view too.
        const double height = std::min(mine.bottom, shown.bottom) -
                              std::max(mine.top, shown.top);
        return width > 0 && height > 0;
    }

    tk::ViewPtr pictureArea(const QuorlColors& colors, const QuorlMediaSessionRef& session,
                            const std::optional<QImage>& poster);
    tk::ViewPtr controlRow(const QuorlColors& colors, bool playing, QuorlMediaStatus status,
                           Duration position, Duration duration);
    void press()
    {
        const auto& props = view().props();
        if (props.controller)
            (void)props.controller->toggle(props.path, self());
    }

    ValueNotifier<bool>* m_mode = nullptr;
    tk::ScrollPosition* m_scroll = nullptr;
    Subscription m_modeListener;
    Subscription m_scrollListener;
    Subscription m_controllerListener;
    bool m_inViewTestScheduled = false;
    LifetimeToken m_lifetime;
};

tk::ViewPtr ChatMediaPlayerState::build(tk::BuildContext& context)
{
    const auto& props = view().props();
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const std::shared_ptr<ChatMediaController>& controller = props.controller;
    if (!controller)
        return tk::SizedBox::shrink();
    const QString& path = props.path;
    const QuorlMediaSessionRef session = controller->sessionOf(path);
    std::optional<QImage> poster;
    // posterOf() starts a load when it has no answer, so it is asked only where a poster can be
    // shown: a video outside the fill layout and without a session. The load's notification
    // rebuilds this view, and the second call finds the picture.
    if (props.kind == u"video" && !props.fill && !session)
        poster = controller->posterOf(path);
    std::vector<tk::ViewPtr> rows;
    if (tk::ViewPtr picture = pictureArea(colors, session, poster))
        rows.push_back(std::move(picture));
    rows.push_back(controlRow(colors, controller->isPlaying(path), controller->statusOf(path),
                              controller->positionOf(path), controller->durationOf(path)));
    return tk::make<tk::Container>({
        .key = tk::valueKey(Value(u"chat-media:"_qs + path)),
        .decoration = tk::BoxDecoration::make(
            {.color = colors.backgroundSurface,
             .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
             .borderRadius = tk::BorderRadius::circular(8)}),
        .clipBehavior = tk::Clip::antiAlias,
        .child = tk::make<tk::Column>(
            {.mainAxisSize = props.fill ? tk::MainAxisSize::max : tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = std::move(rows)}),
    });
}

// The fill layout always yields a picture, the other only when there is something to show. A
// poster wins over the surface, but build() fetches one only without a session, so the two do not
// compete.
tk::ViewPtr ChatMediaPlayerState::pictureArea(const QuorlColors& colors,
                                              const QuorlMediaSessionRef& session,
                                              const std::optional<QImage>& poster)
{
    const auto& props = view().props();
    const bool video = props.kind == u"video";
    // An Expanded must be a direct child of the column in build(), whose main axis size is max in
    // this layout, so that it takes the height the control row leaves.
    if (props.fill) {
        tk::ViewPtr inside;
        if (video && session)
            inside = session->buildSurface(tk::BoxFit::contain);
        else if (video && props.still)
            inside = props.still;
        else
            inside = tk::make<tk::Center>(
                {.child = icon(video ? u"movie"_qs : u"audiotrack"_qs, 48, colors.textMuted)});
        return tk::make<tk::Expanded>({.child = tk::make<tk::ColoredBox>(
                                           {.color = video ? kBlack : colors.backgroundElevated,
                                            .child = std::move(inside)})});
    }
    if (poster) {
        const QString path = props.path;
        const std::shared_ptr<ChatMediaController> controller = props.controller;
        tk::ViewPtr badge = tk::make<tk::Center>({.child = tk::make<tk::Container>({
            .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(8)),
            .decoration = tk::BoxDecoration::make(
                {.color = kBlack.withOpacity(0.54), .shape = tk::BoxShape::circle}),
            .child = icon(u"play_arrow"_qs, 28, kWhite),
        })});
        return tk::make<tk::MouseRegion>(
            {.cursor = tk::MouseCursor::click,
             .child = tk::make<tk::GestureDetector>(
                 {.key = tk::valueKey(Value(u"chat-media-poster:"_qs + path)),
                  .child = pictureBox(tk::make<tk::Stack>(
                      {.fit = tk::StackFit::expand,
                       .children = {fitted(*poster), std::move(badge)}})),
                  .behavior = tk::HitTestBehavior::opaque,
                  // A poster tap plays without taking ownership.
                  .onTap = [controller, path] { (void)controller->toggle(path); }})});
    }
    // While an open is under way there is still no session, so the poster stays up until this
    // surface can replace it.
    if (video && session)
        return pictureBox(session->buildSurface(tk::BoxFit::contain));
    return nullptr;
}

tk::ViewPtr ChatMediaPlayerState::controlRow(const QuorlColors& colors, bool playing,
                                             QuorlMediaStatus status, Duration position,
                                             Duration duration)
{
    const auto& props = view().props();
    // An error takes the icon, but the tooltip stays Play and the button stays enabled, since
    // pressing it is how to try again.
    const QString buttonIcon = status == QuorlMediaStatus::error ? u"error_outline"_qs
                               : playing                         ? u"pause"_qs
                                                                 : u"play_arrow"_qs;
    tk::IconButton::Props button;
    button.key = tk::valueKey(Value(u"chat-media-toggle:"_qs + props.path));
    button.onPressed = [this] { press(); };
    button.icon = icon(buttonIcon, 22,
                       status == QuorlMediaStatus::error ? colors.error : colors.textPrimary);
    button.tooltip = playing ? u"Pause"_qs : u"Play"_qs;

    std::vector<tk::ViewPtr> title;
    title.push_back(tk::make<tk::Text>(
        {.data = props.name,
         .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 12.0},
         .softWrap = false,
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = 1}));
    const std::int64_t durationMs = duration.inMilliseconds();
    if (duration > Duration{}) {
        // A duration under one millisecond counts as 0 here and would divide by zero. At 30 s of
        // 120 s the fraction is 30000 / 120000 = 0.25; a position past the end is held at 1.
        const double fraction =
            durationMs < 1 ? 0.0
                           : std::clamp(double(position.inMilliseconds()) / double(durationMs),
                                        0.0, 1.0);
        const std::shared_ptr<ChatMediaController> controller = props.controller;
        const QString path = props.path;
        // The bar reports a fraction of the duration it was built with: 0.25 of 120 s is 120000000
        // * 0.25 = 30000000 microseconds, or 30 s.
        title.push_back(tk::make<ChatSeekBar>(
            {.value = fraction,
             .track = colors.border,
             .fill = colors.primary,
             .onSeek = [controller, path, duration](double f) {
                 (void)controller->seek(
                     path, Duration{std::int64_t(double(duration.microseconds) * f)});
             }}));
    }
    const QString clock = duration > Duration{}
                              ? chatMediaClock(position) + u" / "_qs + chatMediaClock(duration)
                              : QString();
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{4, 2, 10, 2}),
         .child = tk::make<tk::Row>({.children = {
                                         tk::make<tk::IconButton>(std::move(button)),
                                         icon(props.kind == u"video" ? u"movie"_qs
                                                                     : u"audiotrack"_qs,
                                              16, colors.textMuted),
                                         tk::make<tk::SizedBox>({.width = 8}),
                                         tk::make<tk::Expanded>({.child = tk::make<tk::Column>(
                                                                     {.mainAxisSize = tk::MainAxisSize::min,
                                                                      .crossAxisAlignment =
                                                                          tk::CrossAxisAlignment::stretch,
                                                                      .children = std::move(title)})}),
                                         tk::make<tk::SizedBox>({.width = 8}),
                                         tk::make<tk::Text>(
                                             {.data = clock,
                                              // Fixed-width figures, so the clock does not jitter.
                                              .style = tk::TextStyle{.color = colors.textMuted,
                                                                     .fontFamily = u"DejaVu Sans Mono"_qs,
                                                                     .fontSize = 11.0}}),
                                     }})});
}

} // namespace

std::unique_ptr<tk::StateBase> ChatMediaPlayer::createState() const
{
    return std::make_unique<ChatMediaPlayerState>();
}

// Shows the value it is given and reports fractions from taps and drags; the shown value moves
// only when the caller builds the bar anew with another one.
tk::ViewPtr ChatSeekBar::build(tk::BuildContext&) const
{
    // Copied because the builder runs later, during layout, when this view may already have been
    // replaced.
    const Props props = m_props;
    return tk::make<tk::LayoutBuilder>({.builder = [props](tk::BuildContext&,
                                                           const tk::BoxConstraints& constraints) {
        const double width = constraints.maxWidth;
        auto report = [onSeek = props.onSeek, width](tk::Offset local) {
            // In an unbounded or empty width a fraction has no meaning, so nothing is reported.
            // Otherwise x 50 of 200 gives 0.25, and a drag beyond either end is clamped to 0 or 1.
            if (onSeek && width > 0 && std::isfinite(width))
                onSeek(std::clamp(local.dx / width, 0.0, 1.0));
        };
        // The padding gives the thin bar a larger area to hit; it adds nothing at the sides, so x
        // over the full width matches the drawn bar.
        tk::ViewPtr bar = tk::make<tk::Padding>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 6, 0, 6}),
             .child = tk::make<tk::LinearProgressIndicator>(
                 {.value = props.value,
                  .color = props.fill,
                  .backgroundColor = props.track,
                  .minHeight = 3,
                  .borderRadius = tk::BorderRadius::circular(2)})});
        // Opaque hit testing lets the empty padding take touches too. Taps and drags all go
        // through report, so a drag seeks at each update.
        return tk::make<tk::GestureDetector>({
            .child = std::move(bar),
            .behavior = tk::HitTestBehavior::opaque,
            .onTapDown = [report](const tk::TapDownDetails& details) { report(details.localPosition); },
            .onHorizontalDragStart =
                [report](const tk::DragStartDetails& details) { report(details.localPosition); },
            .onHorizontalDragUpdate =
                [report](const tk::DragUpdateDetails& details) { report(details.localPosition); },
        });
    }});
}

std::uint64_t chatMediaInViewTests() { return inViewTests.load(std::memory_order_relaxed); }

// Answers null when there is no path or nothing can play. Fields are read leniently: a row that is
// no map, a missing key and a value that is not a string all read as empty.
tk::ViewPtr chatMediaRowPlayer(const Value& row, std::shared_ptr<ChatMediaController> controller)
{
    const ValueMap* fields = row.isMap() ? row.toMap().get() : nullptr;
    auto text = [fields](const char16_t* key) {
        if (!fields)
            return QString();
        const Value* value = fields->find(Value(QString::fromUtf16(key)));
        return value && value->isString() ? value->toString() : QString();
    };
    const QString path = text(u"path");
    if (path.isEmpty() || !controller || !controller->available())
        return nullptr;
    // Any kind other than video is played as audio, including an empty one.
    const QString kind = text(u"kind") == u"video" ? u"video"_qs : u"audio"_qs;
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{0, 6, 0, 0}),
         .child = tk::make<ChatMediaPlayer>({.hold = MediaHold::feed,
                                             .path = path,
                                             .fill = false,
                                             .kind = kind,
                                             .name = text(u"name"),
                                             .controller = std::move(controller)})});
}

// Minutes are not folded into hours: 125 s gives 2:05 and 3725 s gives 62:05. Fractions of a
// second are cut off, and a negative duration reads 0:00.
QString chatMediaClock(Duration duration)
{
    const std::int64_t total = std::max<std::int64_t>(0, duration.microseconds / 1000000);
    return QString::number(total / 60) + u':' + QString::number(total % 60).rightJustified(2, u'0');
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatMediaPlayer)
TK_DEFINE_VIEW_FACTORY(quorl::ChatSeekBar)
