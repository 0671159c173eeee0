/*
 * Joins the session's clock to the timeline panel. A clock change calls setState, and build()
 * resolves whose scene to show, then hands the panel the clock's position, play state and render
 * progress. The panel's seeks and scrubs go to that same clock, whose listener asks for the next
 * build. As resolve() configures the clock from inside build(), m_configuring keeps a notice
 * raised there from asking for another build in the middle of one.
 */
#include "timeline/scene_timeline_strip.h"

#include "timeline/scene_timeline_panel.h"
#include "timeline/scene_timeline_session.h"
#include "timeline/timeline_rows.h"

#include "analyzer/timeline/scene_timeline.h"
#include "async/subscription.h"

#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

class SceneTimelineStripState final : public tk::State<SceneTimelineStrip> {
public:
    void initState() override { follow(); }

    void didUpdateView(const tk::View& oldView) override
    {
        // The subscription belongs to the old session's clock and has to move. Clearing m_resolved
        // makes the next build configure the new clock even when no text has changed.
        if (static_cast<const SceneTimelineStrip&>(oldView).props().session != props().session) {
            m_resolved = false;
            follow();
        }
    }

    // The listener captures this state, so it has to end here.
    void dispose() override { m_clockChanges.cancel(); }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        SceneTimelineSession* session = props().session;
        if (!session)
            return tk::make<tk::SizedBox>({});
        // Runs before the clock is read below, so the panel gets the values of a clock already
        // configured to the scene.
        resolve(*session);
        SceneClockController& clock = session->clock();
        std::function<void(int, double)> move;
        // The path is copied into the callback, so a drag reports the file this build showed even
        // if m_path changes later. Without a path the panel gets an empty callback.
        if (props().onMoveKeyframe && m_path)
            move = [onMove = props().onMoveKeyframe, path = *m_path](int line, double s) {
                onMove(path, line, s);
            };
        return tk::make<SceneTimelinePanel>(
            {.sourceText = m_text,
             .registry = props().registry,
             .position = clock.position(),
             .playing = clock.playing(),
             .onSeek = [&clock](double seconds) { clock.seek(seconds); },
             .onScrubStart = [&clock] { clock.beginScrub(); },
             .onScrubEnd = [&clock] { clock.endScrub(); },
             .onSetPlaying = [&clock](bool play) { clock.setPlaying(play); },
             .onSelect = props().onSelect,
             .selectedLine = props().selectedLine,
             .onMoveKeyframe = std::move(move),
             .peaks = &session->peaks(),
             .strips = &session->strips(),
             .renderFraction =
                 clock.rendering() ? std::optional<double>(clock.renderFraction()) : std::nullopt,
             .onStopRender = props().onStopRender,
             .onShowProblems = props().onShowProblems,
             .russian = props().russian});
    }

private:
    const SceneTimelineStrip::Props& props() const { return view().props(); }

    void follow()
    {
        // Cancelled before the null check, so losing the session also ends the old subscription.
        m_clockChanges.cancel();
        if (!props().session)
            return;
        m_clockChanges = props().session->clock().addListener([this] {
            if (mounted() && !m_configuring)
                setState();
        });
    }

    // Picks the shown scene's file and text, and has the clock span that scene. Read again only
    // when a text or the registry changed, not at every tick of the clock.
    void resolve(SceneTimelineSession& session)
    {
        // An entry file that is the active one is read as the editor holds it.
        const std::optional<QString>& entryPath = props().entryPath;
        const bool separateEntry = entryPath && entryPath != props().activePath;
        const std::optional<QString> entryText =
            separateEntry ? session.entryText(*entryPath) : std::nullopt;
        // m_resolved covers the first build: empty inputs would equal the empty members, and the
        // clock would be left unconfigured.
        if (m_resolved && m_activeText == props().activeText && m_entryText == entryText &&
            m_registry == props().registry && m_activePath == props().activePath)
            return;
        m_resolved = true;
        m_activeText = props().activeText;
        m_activePath = props().activePath;
        m_entryText = entryText;
        m_registry = props().registry;
        const TimelineSource source =
            resolveTimelineSource(entryText, props().activeText, props().registry);
        // The chosen file is told by its text. Entry text "A" chosen over active text "B" gives
        // the entry's path; if both files read "A", the active path is kept and keyframe moves go
        // there.
        const bool fromEntry = separateEntry && entryText && source.text == *entryText &&
                               source.text != props().activeText;
        m_path = fromEntry ? entryPath : props().activePath;
        m_text = source.timeline || fromEntry ? source.text : props().activeText;
        // This build shows the configured clock already.
        m_configuring = true;
        // Without a scene the clock gets a length of 0, so the span of the scene shown before does
        // not linger.
        if (source.timeline)
            session.clock().configure(source.timeline->duration, source.timeline->fps);
        else
            session.clock().configure(0, 30);
        m_configuring = false;
    }

    Subscription m_clockChanges;
    bool m_resolved = false;
    QString m_activeText;
    std::optional<QString> m_activePath;
    std::optional<QString> m_entryText;
    const BuilderRegistry* m_registry = nullptr;
    // The file and text the panel shows.
    std::optional<QString> m_path;
    QString m_text;
    bool m_configuring = false;
};

} // namespace

std::unique_ptr<tk::StateBase> SceneTimelineStrip::createState() const
{
    return std::make_unique<SceneTimelineStripState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SceneTimelineStrip)
