#pragma once

// SceneTimelineSession: what one window keeps for its scene timeline: the scene clock the
// timeline drives and the preview follows, the filmstrip and peaks caches the lanes draw from,
// and the entry file's text for a timeline whose active file holds no scene. Made when the window
// first shows a motion configuration and disposed with the window.
//
//   SceneTimelineSession& timeline = ...;
//   timeline.clock().seek(2);
//
// Engine thread only.

#include "timeline/entry_source_cache.h"
#include "timeline/scene_clock_controller.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class AudioPeaksCache;
class DspLib;
class FilmstripCache;

class SceneTimelineSession {
public:
    // The engine's media plug-in's sound binding when one is registered, else one of its own.
    SceneTimelineSession();
    // For tests: caches over fake readers.
    SceneTimelineSession(std::unique_ptr<FilmstripCache> strips,
                         std::unique_ptr<AudioPeaksCache> peaks);
    ~SceneTimelineSession();
    SceneTimelineSession(const SceneTimelineSession&) = delete;
    SceneTimelineSession& operator=(const SceneTimelineSession&) = delete;

    [[nodiscard]] SceneClockController& clock() { return m_clock; }
    [[nodiscard]] FilmstripCache& strips() { return *m_strips; }
    [[nodiscard]] AudioPeaksCache& peaks() { return *m_peaks; }

    // The entry file's text as read from disk, read again when the file changed; none when it
    // cannot be read.
    [[nodiscard]] std::optional<QString> entryText(const QString& entryPath);

    // Stops the clock; the session is not used afterwards.
    void dispose();

private:
    std::shared_ptr<DspLib> m_dsp;
    std::unique_ptr<FilmstripCache> m_strips;
    std::unique_ptr<AudioPeaksCache> m_peaks;
    SceneClockController m_clock;
    EntrySourceCache m_entry;
    std::optional<QString> m_entryStamp;
};

} // namespace quorl
