/*
 * Gives one window its caches over a shared sound binding, and rereads the entry file's text only
 * when its stamp has changed.
 */
#include "timeline/scene_timeline_session.h"

#include "timeline/audio_peaks_cache.h"
#include "timeline/filmstrip_cache.h"

#include "dsp_core/dsp_lib.h"
#include "media_plugin/media_plugin.h"

namespace quorl {

namespace {

std::shared_ptr<DspLib> windowDsp()
{
    if (const std::shared_ptr<MediaPlugin> plugin = MediaPlugin::shared(); plugin && plugin->dsp())
        return plugin->dsp();
    return std::make_shared<DspLib>();
}

} // namespace

// m_dsp is declared before the caches, so it is ready when *m_dsp is passed on and is destroyed
// after the peaks cache made from it.
SceneTimelineSession::SceneTimelineSession()
    : m_dsp(windowDsp())
    , m_strips(liveFilmstripCache())
    , m_peaks(liveAudioPeaksCache(*m_dsp))
{}

SceneTimelineSession::SceneTimelineSession(std::unique_ptr<FilmstripCache> strips,
                                           std::unique_ptr<AudioPeaksCache> peaks)
    : m_strips(std::move(strips))
    , m_peaks(std::move(peaks))
{}

SceneTimelineSession::~SceneTimelineSession() { dispose(); }

std::optional<QString> SceneTimelineSession::entryText(const QString& entryPath)
{
    // A stamp per look: the cached text goes when another program changed the file.
    const std::optional<QString> stamp = fileStamp(entryPath);
    // The stamp is taken before the read, so a write landing between the two shows up as a new
    // stamp at the next look and the text is read again.
    if (stamp != m_entryStamp) {
        m_entry.invalidate({entryPath});
        m_entryStamp = stamp;
    }
    return m_entry.read(entryPath);
}

void SceneTimelineSession::dispose() { m_clock.dispose(); }

} // namespace quorl
