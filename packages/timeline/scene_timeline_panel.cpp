/*
 * Draws a scene timeline as a name column beside time-scaled lanes, with a transport bar above,
 * and turns pointer and key input into callbacks. The source text is parsed into a timeline and
 * its rows when the panel starts and again when the text or registry changes; building then reads
 * those cached rows. Playback position, selection and the render lock arrive as props, so a seek
 * or a keyframe move is reported outwards and shows up once new props come in. The state itself
 * keeps what is short-lived: a keyframe drag, a scrub, focus and the two scroll positions, which a
 * sync object ties together. A render in progress blocks the keys, the transport buttons and the
 * rows, but leaves the stop button usable.
 */
#include "timeline/scene_timeline_panel.h"

#include "timeline/clip_filmstrip.h"
#include "timeline/clip_waveform.h"
#include "timeline/scroll_sync.h"
#include "timeline/timeline_geometry.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace quorl {

using tk::make;
using tk::ViewPtr;

QString SceneTimelinePanel::rowKey(int line)
{
    return u"timeline-row-"_qs + QString::number(line);
}

// Passes straight through to the shared label function that the ruler ticks also use, so times in
// the readout and on the ruler are written the same way.
QString SceneTimelinePanel::secondsLabel(double seconds)
{
    return timelineSecondsLabel(seconds);
}

// Joins the parts as position / duration, an "s", the frame word and number, then the rate. The
// "s" follows the duration alone, and the rate goes through the same number formatting as the
// times.
QString SceneTimelinePanel::readout(double position, double duration, double fps, bool russian)
{
    // The width is 0 because nothing is measured in pixels here; the geometry is built just to
    // turn the position into a frame number.
    const TimelineGeometry geometry(duration, 0, fps);
    return secondsLabel(position) + u" / "_qs + secondsLabel(duration) + u"s · "_qs +
           (russian ? u"кадр"_qs : u"frame"_qs) + u' ' +
           QString::number(geometry.frameOf(position)) + u" · "_qs + secondsLabel(fps) +
           u" fps"_qs;
}

namespace {

// A keyframe is drawn as a 7 px square but takes the pointer over a 16 px box. Turned on its
// corner, the square spans about 7 × 1.414 = 9.9 px, so it still fits inside that box.
constexpr double kDiamondTarget = 16;
constexpr double kDiamondSide = 7;
// This is 45 degrees in radians (pi / 4), the angle that stands a square on its corner.
constexpr double kQuarterTurn = 0.785398;

// Picks one of two literals, English first and Russian second. Both must end in a zero character,
// because fromUtf16 is given no length.
QString text(bool russian, const char16_t* english, const char16_t* translated)
{
    return QString::fromUtf16(russian ? translated : english);
}

tk::TextStyle mono(tk::Color color, double size = 11)
{
    return tk::TextStyle{.color = color,
                         .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
                         .fontSize = size};
}

// Holds what outlives a single build: the parsed rows, the scroll controllers, the focus node and
// the gesture in progress. Position, playing and selection are read from props and not copied into
// fields, so the owner stays their one source.
class SceneTimelinePanelState final : public tk::State<SceneTimelinePanel> {
public:
    void initState() override
    {
        read();
        // The sync is built once, from both controllers, and lasts as long as the state. The name
        // list and the lane list are separate scroll views, and without it a name could stand
        // beside another row's bar.
        m_sync = std::make_unique<ScrollSync>(m_names, m_lanes);
        // One node is kept for the life of the state, since the same node is given to the Focus
        // view and asked for focus on pointer-down. A fresh node per build would lose the focus
        // already held.
        m_focus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QStringLiteral("scene_timeline")});
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // The cast relies on the old view being of the type this state belongs to.
        const auto& old = static_cast<const SceneTimelinePanel&>(oldView).props();
        // Parsing is tied to these two props. Position, playing and selection can change often
        // during playback, and those updates reuse the cached rows; they also leave a keyframe
        // drag alone, which read() would end.
        if (old.sourceText != props().sourceText || old.registry != props().registry)
            read();
    }

    // Lets go of the sync while both controllers it was built from are still alive as members.
    void dispose() override { m_sync.reset(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // With no scene there is nothing to scale or play, so the message replaces the whole
        // panel, transport and key handling included. The builders further down rely on this
        // return: they use m_timeline without testing it.
        if (!m_timeline)
            return make<tk::Center>(
                {.child = make<tk::Text>(
                     {.key = tk::valueKey(Value(u"timeline-empty"_qs)),
                      .data = text(props().russian,
                                   u"No `*Scene` in this file — a timeline needs a scene to be a "
                                   u"timeline of",
                                   u"В этом файле нет `*Scene` — таймлайну нужна сцена, чтобы быть "
                                   u"её таймлайном"),
                      .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 12},
                      .textAlign = tk::TextAlign::center})});
        // A render in progress is signalled by the fraction being present, whatever its value, so
        // 0 locks the panel as well.
        const bool locked = props().renderFraction.has_value();
        ViewPtr body = make<tk::Row>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {make<tk::SizedBox>(
                              {.width = SceneTimelinePanel::kNameColumnWidth,
                               .child = nameColumn(colors)}),
                          make<tk::Expanded>({.child = laneArea(colors)})}});
        // The lock wraps the names and lanes but not the transport bar, which has to keep taking
        // clicks for the stop button. The transport buttons are switched off one by one in
        // transport() instead.
        if (locked)
            body = make<tk::IgnorePointer>(
                {.child = make<tk::Opacity>(
                     {.opacity = SceneTimelinePanel::kLockedOpacity, .child = std::move(body)})});
        ViewPtr panel = make<tk::ColoredBox>(
            {.color = colors.backgroundSurface,
             .child = make<tk::Column>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {transport(colors), make<tk::Expanded>({.child = std::move(body)})}})});
        return keyboard(std::move(panel), colors);
    }

private:
    const SceneTimelinePanel::Props& props() const { return view().props(); }

    // Rebuilds the timeline and its rows together, so the rows never describe an older source than
    // m_timeline. When no scene is found both end up empty.
    void read()
    {
        m_timeline = SceneTimeline::read(props().sourceText, props().registry);
        m_rows = m_timeline ? timelineRows(*m_timeline) : std::vector<TimelineRow>{};
        // The drag fields name a keyframe by source line, and after an edit that line may hold
        // something else, so a drag preview does not carry over to the new rows.
        m_dragLine.reset();
        m_dragTime.reset();
    }

    // ---- Keyboard: a pointer-down anywhere or Tab focuses the panel (a focus border shows).
    // Space plays or pauses, Left and Right step a frame, Home and End go to the ends; with a
    // keyframe selected, Alt+Left and Alt+Right move it a frame.

    ViewPtr keyboard(ViewPtr panel, const QuorlColors& colors)
    {
        // Focus sits outermost so that it receives the keys, and the listener inside it covers the
        // whole panel. The border stays in the tree and merely turns transparent without focus, so
        // gaining focus does not change the structure of the views below.
        return make<tk::Focus>(
            {.child = make<tk::Listener>(
                 {.callbacks = {.onPointerDown = [this](const tk::PointerEvent&) {
                      m_focus->requestFocus();
                  }},
                  .behavior = tk::HitTestBehavior::translucent,
                  .child = make<tk::Container>(
                      {.foregroundDecoration = tk::BoxDecoration::make(
                           {.border = tk::Border::all({.color = m_focused
                                                                    ? colors.borderFocus
                                                                    : tk::Color::transparent()})}),
                       .child = std::move(panel)})}),
             .focusNode = m_focus,
             .onFocusChange =
                 [this](bool focused) {
                     // The check keeps a focus change reported after the state has left the tree
                     // from calling setState.
                     if (mounted())
                         setState([&] { m_focused = focused; });
                 },
             .onKeyEvent = [this](tk::FocusNode&, const tk::KeyEvent& event) {
                 // Acting on release as well would run the command twice for one press: Space
                 // would start playback and stop it again.
                 if (event.kind == tk::KeyEventKind::up)
                     return tk::KeyEventResult::ignored;
                 return onKey(event) ? tk::KeyEventResult::handled : tk::KeyEventResult::ignored;
             }});
    }

    // Returns whether the key was used; an unused key is reported as ignored, so it can be handled
    // elsewhere. During a render no key is taken. A recognised key counts as used even if the
    // matching callback is not set, as with Space and no onSetPlaying.
    bool onKey(const tk::KeyEvent& event)
    {
        using Keys = tk::LogicalKeyboardKey;
        if (props().renderFraction)
            return false;
        const std::uint64_t key = event.logical;
        const bool alt = (event.modifiers & tk::kAltModifier) != 0;
        const int direction = key == Keys::arrowLeft ? -1 : key == Keys::arrowRight ? 1 : 0;
        // Alt with an arrow has to be tested before the general modifier check below, which would
        // reject it. The test looks at the Alt bit alone, so Alt+Shift+Left also moves the
        // keyframe.
        if (alt && direction != 0)
            return nudgeSelectedKeyframe(direction);
        // Other combinations are left alone, so Ctrl+Space or Shift+Left stay free for shortcuts
        // outside the panel.
        if (event.modifiers != 0)
            return false;
        if (key == Keys::space) {
            if (props().onSetPlaying)
                props().onSetPlaying(!props().playing);
        } else if (direction != 0) {
            // Uses the same stepping helper, with the same duration and rate, as the two step
            // buttons, so keys and buttons land on the same times.
            seek(steppedTime(props().position, direction, duration(), fps()));
        } else if (key == Keys::home) {
            seek(0);
        } else if (key == Keys::end) {
            seek(duration());
        } else {
            return false;
        }
        return true;
    }

    // Reports the wanted time and changes nothing here: the playhead is drawn from
    // props().position and moves when the owner passes a new one. The value is handed on as given,
    // so callers work out the limits first.
    void seek(double seconds) const
    {
        if (props().onSeek)
            props().onSeek(seconds);
    }

    // Moves the selected keyframe one frame along its row, within the row's origin and the end.
    bool nudgeSelectedKeyframe(int direction)
    {
        // Without a selection or a receiver for the move, the key is reported as unused.
        if (!props().selectedLine || !props().onMoveKeyframe)
            return false;
        // The selection is a source line that may belong to a row or to a keyframe. The search
        // looks at keyframes alone, so with a row selected it normally finds no match and the key
        // goes unused.
        for (const TimelineRow& row : m_rows) {
            for (const TimelineRowKey& key : row.keys) {
                if (key.line != *props().selectedLine)
                    continue;
                // The step is taken in scene time: at 25 fps a keyframe at 2 s goes to 2.04 s with
                // Right and 1.96 s with Left. The upper limit is at least the row's origin,
                // because std::clamp is undefined when its high bound is below its low one, as it
                // would be for a row that begins after the scene ends.
                const double target = std::clamp(key.sceneTime + direction / fps(), row.origin,
                                                 std::max(row.origin, duration()));
                // An empty result means there is no move to report. The key still counts as used,
                // since the selected keyframe was found.
                if (const std::optional<double> drop =
                        keyframeDropTime(target, row.origin, key.localTime, fps()))
                    props().onMoveKeyframe(key.line, *drop);
                return true;
            }
        }
        return false;
    }

    // Without a scene these give 0 seconds and 30 frames a second, so callers can use them without
    // testing m_timeline first.
    double duration() const { return m_timeline ? m_timeline->duration : 0; }
    double fps() const { return m_timeline ? m_timeline->fps : 30; }

    // ---- Transport

    ViewPtr transport(const QuorlColors& colors)
    {
        const bool locked = props().renderFraction.has_value();
        const bool russian = props().russian;
        // The action is replaced by an empty function while a render runs, which is how the five
        // buttons are locked. The helper captures by reference and is called just within this
        // function, whereas the actions given to it capture by value because they run after it has
        // returned.
        const auto button = [&](const char16_t* key, const QString& icon, QString tooltip,
                                std::function<void()> action) {
            return make<tk::SizedBox>(
                {.width = 28,
                 .height = 28,
                 .child = make<tk::IconButton>(
                     {.key = tk::valueKey(Value(QString::fromUtf16(key))),
                      .onPressed = locked ? std::function<void()>() : std::move(action),
                      .icon = make<tk::Icon>({.icon = tk::IconData::material(icon)}),
                      .iconSize = 16,
                      .color = colors.textSecondary,
                      .disabledColor = colors.textFaint,
                      .tooltip = std::move(tooltip),
                      .padding = tk::EdgeInsets::all(0)})});
        };
        // The button actions keep copies of these values from the time of the build, so two clicks
        // with no rebuild between them both step from the same position. The key handler differs:
        // it reads props at the moment of the key press.
        const double position = props().position;
        const double end = duration();
        const double rate = fps();
        const auto seek = props().onSeek;
        const auto setPlaying = props().onSetPlaying;
        const bool playing = props().playing;
        std::vector<ViewPtr> row{
            button(u"timeline-to-start", u"skip_previous"_qs,
                   text(russian, u"To the start", u"В начало"),
                   [seek] {
                       if (seek)
                           seek(0);
                   }),
            button(u"timeline-step-back", u"chevron_left"_qs,
                   text(russian, u"One frame back", u"На кадр назад"),
                   [seek, position, end, rate] {
                       if (seek)
                           seek(steppedTime(position, -1, end, rate));
                   }),
            button(u"timeline-play", playing ? u"pause"_qs : u"play_arrow"_qs,
                   playing ? text(russian, u"Pause", u"Пауза") : text(russian, u"Play", u"Играть"),
                   [setPlaying, playing] {
                       if (setPlaying)
                           setPlaying(!playing);
                   }),
            button(u"timeline-step-forward", u"chevron_right"_qs,
                   text(russian, u"One frame on", u"На кадр вперёд"),
                   [seek, position, end, rate] {
                       if (seek)
                           seek(steppedTime(position, 1, end, rate));
                   }),
            button(u"timeline-to-end", u"skip_next"_qs, text(russian, u"To the end", u"В конец"),
                   [seek, end] {
                       if (seek)
                           seek(end);
                   }),
            make<tk::SizedBox>({.width = 8}),
            make<tk::Flexible>(
                {.child = make<tk::Text>(
                     {.key = tk::valueKey(Value(u"timeline-readout"_qs)),
                      .data = SceneTimelinePanel::readout(position, end, rate, russian),
                      .style = mono(colors.textSecondary),
                      .softWrap = false,
                      .overflow = tk::TextOverflow::ellipsis,
                      .maxLines = 1})}),
        };
        // The banner is added after the flexible readout, so when space runs short the readout is
        // cut with an ellipsis to make room.
        if (locked) {
            row.push_back(make<tk::SizedBox>({.width = 8}));
            row.push_back(renderBanner(colors, *props().renderFraction));
        }
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(6, 0),
             .height = SceneTimelinePanel::kTransportHeight,
             .child = make<tk::Row>({.children = std::move(row)})});
    }

    ViewPtr renderBanner(const QuorlColors& colors, double fraction)
    {
        const bool russian = props().russian;
        // Rounding down keeps "100 %" for a finished render: a fraction of 0.999 gives 99.9 and
        // shows as 99. The clamp holds fractions outside 0 to 1 within the scale.
        const int percent = std::clamp(int(std::floor(100 * fraction)), 0, 100);
        // At a fraction of 0 the ring gets no value, so it shows activity without an amount until
        // there is progress to draw.
        std::vector<ViewPtr> parts{
            make<tk::SizedBox>({.width = 12,
                                .height = 12,
                                .child = make<tk::CircularProgressIndicator>(
                                    {.value = fraction > 0 ? std::optional(fraction) : std::nullopt,
                                     .color = colors.accent,
                                     .strokeWidth = 2})}),
            make<tk::SizedBox>({.width = 6}),
            make<tk::Text>({.data = text(russian, u"Rendering — ", u"Идёт рендер — ") +
                                    QString::number(percent) + u" %"_qs,
                            .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 11}}),
        };
        // The stop button appears when the owner supplies a handler. It is created directly and
        // not through the transport's button helper, which would hand it an empty action during
        // the very render it is meant to stop.
        if (const auto stop = props().onStopRender) {
            parts.push_back(make<tk::SizedBox>({.width = 4}));
            parts.push_back(make<tk::TextButton>(
                {.key = tk::valueKey(Value(u"timeline-stop-render"_qs)),
                 .onPressed = stop,
                 .child = make<tk::Text>({.data = text(russian, u"Stop", u"Остановить"),
                                          .style = tk::TextStyle{.fontSize = 11}})}));
        }
        return make<tk::Tooltip>(
            {.key = tk::valueKey(Value(u"timeline-render-banner"_qs)),
             .message = text(russian,
                             u"The film is being rendered — the playhead is locked until it "
                             u"finishes",
                             u"Фильм выводится в файл — плейхед заперт до конца рендера"),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(8, 0),
                  .decoration = tk::BoxDecoration::make(
                      {.color = colors.accentSoft, .borderRadius = tk::BorderRadius::circular(12)}),
                  .height = 24,
                  .child = make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min, .children = std::move(parts)})})});
    }

    // ---- Names

    ViewPtr nameColumn(const QuorlColors& colors)
    {
        const auto select = props().onSelect;
        const std::optional<int> selected = props().selectedLine;
        // The list builder runs later, when a row is needed, so it must not point at anything
        // local. The address of the member stays valid when read() assigns new rows, while the
        // colours, callback and selection are copied.
        const std::vector<TimelineRow>* rows = &m_rows;
        // A blank box as high as the ruler comes first, and the list uses the same row height as
        // the lanes. Both are needed for name number i to sit level with lane number i at the same
        // scroll offset.
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {make<tk::SizedBox>({.height = SceneTimelinePanel::kRulerHeight}),
                          make<tk::Expanded>(
                              {.child = make<tk::ListView>(
                                   {.options = {.controller = &m_names},
                                    .itemExtent = SceneTimelinePanel::kRowHeight,
                                    .delegate = tk::SliverChildDelegate::builderOf(
                                        [rows, colors, select, selected](tk::BuildContext&,
                                                                         int index) -> ViewPtr {
                                            return nameRow((*rows)[std::size_t(index)], colors,
                                                           select, selected);
                                        },
                                        int(m_rows.size()))})})}});
    }

    // Takes what it needs as arguments, being static. The indent grows by 12 px per level from a
    // base of 8, so a row at depth 2 starts at 32 px.
    static ViewPtr nameRow(const TimelineRow& row, const QuorlColors& colors,
                           const std::function<void(int)>& select, std::optional<int> selected)
    {
        const tk::Color ink =
            row.kind == TimelineRowKind::track ? colors.textSecondary : colors.textPrimary;
        // Copied out because the tap handler outlives the reference to the row.
        const int line = row.line;
        // Opaque hit testing makes the blank space beside a short label count as part of the row.
        // With nothing selected, the comparison of the optional with the line is false and no row
        // is highlighted.
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(SceneTimelinePanel::rowKey(line))),
             .child = make<tk::Container>(
                 {.padding = tk::EdgeInsets::only(row.depth * 12.0 + 8),
                  .color = selected == line ? colors.backgroundActive : tk::Color::transparent(),
                  .child = make<tk::Align>(
                      {.alignment = tk::Alignment::centerLeft(),
                       .child = make<tk::Text>({.data = row.label,
                                                .style = tk::TextStyle{.color = ink, .fontSize = 11},
                                                .softWrap = false,
                                                .overflow = tk::TextOverflow::ellipsis,
                                                .maxLines = 1})})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [select, line] {
                 if (select)
                     select(line);
             }});
    }

    // ---- Lanes

    ViewPtr laneArea(const QuorlColors& colors)
    {
        // The time scale depends on the width left for the lanes, which is not known until layout,
        // so the geometry is made in here and passed down. Ruler, bars, keyframes and playhead
        // share this one scale and therefore line up.
        return make<tk::LayoutBuilder>(
            {.builder = [this, colors](tk::BuildContext&, const tk::BoxConstraints& constraints) {
                const TimelineGeometry geometry(duration(), constraints.maxWidth, fps());
                // Moves the 2 px line back by half its width so that its middle marks the time: 2
                // s at 50 px per second is 100, and the line covers 99 to 101.
                const double playheadLeft = props().position * geometry.pixelsPerSecond() - 1;
                // The playhead comes last so that it is painted over the ruler and the lanes, and
                // it ignores the pointer so that a keyframe or the ruler beneath it can still be
                // grabbed. The hard clip trims whatever reaches past the lane area, since the
                // stacks inside do not clip.
                return make<tk::Stack>(
                    {.clipBehavior = tk::Clip::hardEdge,
                     .children = {
                         make<tk::Positioned>(
                             {.left = 0,
                              .top = 0,
                              .right = 0,
                              .bottom = 0,
                              .child = make<tk::Column>(
                                  {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                   .children = {ruler(geometry, colors),
                                                make<tk::Expanded>({.child = lanes(geometry, colors)})}})}),
                         make<tk::Positioned>(
                             {.left = playheadLeft,
                              .top = 0,
                              .bottom = 0,
                              .width = 2,
                              .child = make<tk::IgnorePointer>(
                                  {.child = make<tk::ColoredBox>(
                                       {.key = tk::valueKey(Value(u"timeline-playhead"_qs)),
                                        .color = colors.accent})})}),
                     }});
            }});
    }

    // Lays tick labels along the top and scene markers along the bottom of one strip, which as a
    // whole works as the seek and scrub surface. It needs a timeline to be present, which build()
    // has checked before the lanes are made.
    ViewPtr ruler(const TimelineGeometry& geometry, const QuorlColors& colors)
    {
        std::vector<ViewPtr> marks;
        const double pps = geometry.pixelsPerSecond();
        for (double tick : geometry.ticks())
            marks.push_back(make<tk::Positioned>(
                {.left = tick * pps,
                 .top = 2,
                 .child = make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .crossAxisAlignment = tk::CrossAxisAlignment::start,
                      .children = {make<tk::Text>({.data = timelineSecondsLabel(tick),
                                                   .style = mono(colors.textMuted, 10)}),
                                   make<tk::Container>(
                                       {.color = colors.border, .width = 1, .height = 5})}})}));
        const auto select = props().onSelect;
        for (const TimelineMarker& marker : m_timeline->markers) {
            // The line and the callback are copied into the tap handler, which runs long after the
            // loop variable is gone. A marker without an id shows just its flag.
            const int line = marker.line;
            marks.push_back(make<tk::Positioned>(
                {.left = marker.at * pps,
                 .bottom = 0,
                 .child = make<tk::GestureDetector>(
                     {.child = make<tk::Row>(
                          {.mainAxisSize = tk::MainAxisSize::min,
                           .children = {make<tk::Icon>({.icon = tk::IconData::material(u"flag"_qs),
                                                        .size = 10,
                                                        .color = colors.warning}),
                                        make<tk::Text>({.data = marker.id.value_or(QString()),
                                                        .style = tk::TextStyle{.color = colors.warning,
                                                                               .fontSize = 10}})}}),
                      .onTap = [select, line] {
                          if (select)
                              select(line);
                      }})}));
        }
        // Turns a pointer x, measured from the ruler's left edge where time is 0, into seconds and
        // then into a frame time, so scrubbing reports frame positions and not whatever falls
        // between them. Geometry is captured by value because the handlers outlive this call.
        const auto seekAt = [this, geometry](double x) {
            if (props().onSeek)
                props().onSeek(geometry.snapToFrame(geometry.secondsOf(x)));
        };
        return make<tk::GestureDetector>(
            {.key = tk::valueKey(Value(u"timeline-ruler"_qs)),
             .child = make<tk::SizedBox>(
                 {.height = SceneTimelinePanel::kRulerHeight,
                  .child = make<tk::Stack>(
                      {.clipBehavior = tk::Clip::none, .children = std::move(marks)})}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTapDown = [seekAt](const tk::TapDownDetails& details) {
                 // Seeks on the press itself, so the playhead responds before it is known whether
                 // a tap or a drag follows.
                 seekAt(details.localPosition.dx);
             },
             .onHorizontalDragStart =
                 [this, seekAt](const tk::DragStartDetails& details) {
                     // The flag is set and onScrubStart is called before the first seek of the
                     // drag, so the owner can prepare before times start to arrive. No setState is
                     // needed, as nothing that is drawn depends on the flag.
                     m_scrubbing = true;
                     if (props().onScrubStart)
                         props().onScrubStart();
                     seekAt(details.localPosition.dx);
                 },
             .onHorizontalDragUpdate =
                 [seekAt](const tk::DragUpdateDetails& details) { seekAt(details.localPosition.dx); },
             .onHorizontalDragEnd = [this](const tk::DragEndDetails&) { endScrub(); },
             .onHorizontalDragCancel = [this] { endScrub(); }});
    }

    // A scrub that started ends once; a tap's cancelled drag never started one.
    void endScrub()
    {
        // Reads and clears the flag in one step, before the callback runs, so a further call made
        // from inside onScrubEnd cannot report the end again.
        if (!std::exchange(m_scrubbing, false))
            return;
        if (props().onScrubEnd)
            props().onScrubEnd();
    }

    // The builder looks up m_rows when a lane is needed and takes geometry and colours by value.
    // Its row count and row height match those of the name column, which the scroll sync depends
    // on.
    ViewPtr lanes(const TimelineGeometry& geometry, const QuorlColors& colors)
    {
        return make<tk::ListView>(
            {.options = {.controller = &m_lanes},
             .itemExtent = SceneTimelinePanel::kRowHeight,
             .delegate = tk::SliverChildDelegate::builderOf(
                 [this, geometry, colors](tk::BuildContext&, int index) -> ViewPtr {
                     return lane(m_rows[std::size_t(index)], geometry, colors);
                 },
                 int(m_rows.size()))});
    }

    // Draws one row as a bar with its keyframes on top. At 40 px per second a row from 2 s to 5 s
    // starts at 80 and is 200 - 80 = 120 px wide; a row with no length still gets 1 px, so it
    // stays visible.
    ViewPtr lane(const TimelineRow& row, const TimelineGeometry& geometry, const QuorlColors& colors)
    {
        const double pps = geometry.pixelsPerSecond();
        const double left = row.start * pps;
        const double width = std::max(row.end * pps - left, 1.0);
        const bool track = row.kind == TimelineRowKind::track;
        // Tracks get a thin bar and other kinds a thick one, both centred at y = 11: 8 + 6 / 2 and
        // 4 + 14 / 2. The keyframe boxes are centred there too, at 3 + 16 / 2, so these offsets
        // have to be changed together.
        std::vector<ViewPtr> parts{make<tk::Positioned>(
            {.left = left,
             .top = track ? 8.0 : 4.0,
             .width = width,
             .height = track ? 6.0 : 14.0,
             .child = make<tk::ClipRRect>(
                 {.borderRadius = tk::BorderRadius::circular(3),
                  .child = make<tk::ColoredBox>(
                      {.color = barColor(row.kind, colors), .child = barContent(row, colors)})})})};
        for (const TimelineRowKey& key : row.keys)
            parts.push_back(diamond(row, key, geometry, colors));
        // Clipping is off because a keyframe at time 0 reaches 8 px to the left of the lane.
        return make<tk::Stack>({.clipBehavior = tk::Clip::none, .children = std::move(parts)});
    }

    // The switch has no default, which lets a compiler that checks enum switches point out a kind
    // added later. The return after it covers values outside the listed kinds.
    static tk::Color barColor(TimelineRowKind kind, const QuorlColors& colors)
    {
        switch (kind) {
        case TimelineRowKind::layer:
            return colors.primarySoft;
        case TimelineRowKind::track:
            return colors.backgroundElevated;
        case TimelineRowKind::videoClip:
            return colors.accentSoft;
        case TimelineRowKind::audioClip:
            return colors.successSoft;
        }
        return colors.primarySoft;
    }

    // Chooses what fills a bar: a waveform for audio, a filmstrip for video. A null result leaves
    // the plain coloured bar, as for layers, tracks and clips that have no source. A muted audio
    // clip keeps its waveform at 35 % opacity.
    ViewPtr barContent(const TimelineRow& row, const QuorlColors& colors)
    {
        if (!row.clip || !row.clip->src)
            return nullptr;
        if (row.kind == TimelineRowKind::audioClip)
            return make<ClipWaveform>(
                {.key = tk::valueKey(Value(u"waveform-"_qs + QString::number(row.line))),
                 .clip = *row.clip,
                 .cache = props().peaks,
                 .color = row.clip->mute ? colors.success.withOpacity(0.35) : colors.success});
        if (row.kind == TimelineRowKind::videoClip)
            return make<ClipFilmstrip>(
                {.key = tk::valueKey(Value(u"filmstrip-"_qs + QString::number(row.line))),
                 .clip = *row.clip,
                 .cache = props().strips});
        return nullptr;
    }

    // Builds the handle for one keyframe, with its tap and its drag. During a drag the rows stay
    // unchanged and the handle is drawn at m_dragTime; the move is reported once, on release.
    ViewPtr diamond(const TimelineRow& row, const TimelineRowKey& key,
                    const TimelineGeometry& geometry, const QuorlColors& colors)
    {
        // Both fields must be set and the line must match, so the other keyframes stay at their
        // own times while one is dragged.
        const bool dragged = m_dragLine == key.line && m_dragTime;
        const double time = dragged ? *m_dragTime : key.sceneTime;
        const double x = time * geometry.pixelsPerSecond();
        const int line = key.line;
        const double origin = row.origin;
        const double own = key.localTime;
        const double sceneTime = key.sceneTime;
        const bool selected = props().selectedLine == line;
        // Shifting left by half the box centres it on its time: at 40 px per second, 3 s is x =
        // 120 and the box spans 112 to 128.
        return make<tk::Positioned>(
            {.left = x - kDiamondTarget / 2,
             .top = 3,
             .width = kDiamondTarget,
             .height = kDiamondTarget,
             .child = make<tk::GestureDetector>(
                 {.key = tk::valueKey(Value(u"timeline-key-"_qs + QString::number(line))),
                  .child = make<tk::Center>(
                      {.child = make<tk::Transform>(
                           {.transform = tk::Matrix4::rotationZ(kQuarterTurn),
                            .alignment = tk::Alignment::center(),
                            .child = make<tk::Container>(
                                {.color = selected ? colors.accent : colors.primary,
                                 .width = kDiamondSide,
                                 .height = kDiamondSide})})}),
                  .behavior = tk::HitTestBehavior::opaque,
                  .onTap =
                      [this, line] {
                          if (props().onSelect)
                              props().onSelect(line);
                      },
                  .onHorizontalDragDown =
                      [this](const tk::DragDownDetails& details) {
                          // The global x is kept because the handle moves with the drag, and a
                          // position measured within it would shift along. It is stored without
                          // setState, as nothing drawn depends on it.
                          m_dragDownX = details.globalPosition.dx;
                      },
                  .onHorizontalDragStart =
                      [this, line, sceneTime](const tk::DragStartDetails&) {
                          setState([&] {
                              // The preview begins at the keyframe's current time, so the handle
                              // does not jump when the drag is recognised.
                              m_dragLine = line;
                              m_dragTime = sceneTime;
                          });
                      },
                  // The drag counts from the pointer-down, so the slop before the drag was
                  // recognised moves the keyframe too.
                  .onHorizontalDragUpdate =
                      [this, geometry, origin, sceneTime](const tk::DragUpdateDetails& details) {
                          const double pps = geometry.pixelsPerSecond();
                          // A scale of zero gives no way to turn pixels into seconds, and the
                          // division below would fail to give a usable time.
                          if (pps <= 0)
                              return;
                          const double moved = details.globalPosition.dx - m_dragDownX;
                          setState([&] {
                              // The whole distance since the press is added to the original time,
                              // so errors do not build up from one update to the next. Pressed at
                              // x = 300 and now at 340 with 80 px per second, a keyframe from 2 s
                              // shows at 2 + 40 / 80 = 2.5 s. The limits are the same as for the
                              // Alt+arrow move.
                              m_dragTime = std::clamp(sceneTime + moved / pps, origin,
                                                      std::max(origin, geometry.duration()));
                          });
                      },
                  .onHorizontalDragEnd =
                      [this, line, origin, own](const tk::DragEndDetails&) {
                          // Copied before the reset below clears it. The preview is ended first
                          // and the move reported afterwards, so the handle returns to the time in
                          // the rows until a changed source brings the new one.
                          const std::optional<double> held = m_dragTime;
                          setState([&] {
                              m_dragLine.reset();
                              m_dragTime.reset();
                          });
                          // The time can be missing if the source was read again after the last
                          // drag update; the drag then ends without a move.
                          if (!held)
                              return;
                          // The same conversion as for the Alt+arrow move, applied to the
                          // unrounded time the drag reached. An empty result reports nothing.
                          const std::optional<double> drop =
                              keyframeDropTime(*held, origin, own, fps());
                          if (drop && props().onMoveKeyframe)
                              props().onMoveKeyframe(line, *drop);
                      },
                  .onHorizontalDragCancel =
                      [this] {
                          // A cancelled drag drops the preview without calling onMoveKeyframe, so
                          // the keyframe is shown at its old time again.
                          setState([&] {
                              m_dragLine.reset();
                              m_dragTime.reset();
                          });
                      }})});
    }

    // Empty when the source holds no scene; build() then shows the message in place of the panel.
    std::optional<SceneTimeline> m_timeline;
    std::vector<TimelineRow> m_rows;
    // Both controllers are declared before the sync made from them. Members are destroyed in
    // reverse order, so they outlive it even without dispose().
    tk::ScrollController m_names;
    tk::ScrollController m_lanes;
    std::unique_ptr<ScrollSync> m_sync;
    // The source line of the keyframe being dragged. It is set with m_dragTime at the start of a
    // drag, and the two are cleared together.
    std::optional<int> m_dragLine;
    // Seconds in scene time, like sceneTime and not like localTime; the conversion waits until the
    // release.
    std::optional<double> m_dragTime;
    double m_dragDownX = 0;
    bool m_scrubbing = false;
    tk::FocusNodePtr m_focus;
    bool m_focused = false;
};

} // namespace

// The state class is local to this source, so its creation has to be defined here and is handed
// back through the base type.
std::unique_ptr<tk::StateBase> SceneTimelinePanel::createState() const
{
    return std::make_unique<SceneTimelinePanelState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SceneTimelinePanel)
