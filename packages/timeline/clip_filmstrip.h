#pragma once

// ClipFilmstrip: a video clip's lane content. After every frame in which it was laid out it asks
// the FilmstripCache for a strip of the part of the clip's media the lane shows, at the lane's
// size in device pixels, and paints the strip it holds cut at the lane's end. The same key (file,
// window, pixel size) is asked once; an answer that arrives after a newer request, or after the
// view left the screen, is dropped. Without a strip it draws nothing.
//
// Engine thread only; the cache outlives the view.

#include "analyzer/timeline/scene_timeline.h"
#include "toolkit/widgets/component.h"

#include <QString>

namespace quorl {

class FilmstripCache;

class ClipFilmstrip final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        TimelineClip clip{};
        FilmstripCache* cache = nullptr;
    };
    TK_VIEW_CLASS(ClipFilmstrip)
    explicit ClipFilmstrip(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    // Source, fromMs, toMs, pixel height and pixel width joined by "|".
    [[nodiscard]] static QString requestKey(const QString& source, std::int64_t fromMs,
                                            std::int64_t toMs, int height, int width);

private:
    Props m_props;
};

} // namespace quorl
