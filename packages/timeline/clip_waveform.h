#pragma once

// ClipWaveform: a sound clip's lane content. It loads the peaks of the part of the clip's media
// the lane shows (through an AudioPeaksCache) and draws them folded to the lane's width; a load
// that answers after the clip changed, or after the view left the screen, is dropped.
//
// Engine thread only; the cache outlives the view.

#include "analyzer/timeline/scene_timeline.h"
#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/render_object_view.h"

#include <memory>
#include <vector>

namespace quorl {

class AudioPeaksCache;

class ClipWaveform final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        TimelineClip clip{};
        AudioPeaksCache* cache = nullptr;
        tk::Color color = tk::Color(0xFF5BB8F0);
    };
    TK_VIEW_CLASS(ClipWaveform)
    explicit ClipWaveform(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Paints peaks (folded to its width when there are more buckets than pixels) as the lane's bars;
// as big as the lane lets it be.
class WaveformView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<const std::vector<float>> peaks{};
        tk::Color color{};
    };
    TK_VIEW_CLASS(WaveformView)
    TK_VIEW_FACTORY(WaveformView)
    explicit WaveformView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context, tk::RenderObject& object) const override;

private:
    Props m_props;
};

} // namespace quorl
