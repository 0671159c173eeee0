#pragma once

// The image of a box or shape decoration: a provider painted with fit, alignment, centre slice,
// repeat, opacity, colour filter, mirroring, inversion and filter quality.
//
// Painting resolves the provider through the engine's image cache. Until the image is there
// nothing is drawn; when it arrives (or an animation shows its next frame) the cache's repaint
// hook asks the host toolkit to paint again. A provider that fails paints nothing; the cache has
// reported it.
//
// Immutable; shared as std::shared_ptr<const DecorationImage>. Painted on the engine thread.

#include "toolkit/foundation/alignment.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/paint_image.h"
#include "toolkit/painting/decoration.h"

#include <memory>
#include <optional>

namespace tk {

class ColorFilter;
class ImageStream;

class ProviderDecorationImage final : public DecorationImage {
public:
    struct Props {
        ImageProviderPtr image{};
        std::shared_ptr<const ColorFilter> colorFilter{};
        std::optional<BoxFit> fit{};
        AlignmentGeometry alignment = Alignment::center();
        std::optional<Rect> centerSlice{};
        ImageRepeat repeat = ImageRepeat::noRepeat;
        bool matchTextDirection = false;
        double scale = 1.0;
        double opacity = 1.0;
        FilterQuality filterQuality = FilterQuality::medium;
        bool invertColors = false;
        bool isAntiAlias = false;
    };

    explicit ProviderDecorationImage(Props props);
    ~ProviderDecorationImage() override;
    [[nodiscard]] static std::shared_ptr<const ProviderDecorationImage> make(Props props)
    {
        return std::make_shared<const ProviderDecorationImage>(std::move(props));
    }
    const Props& props() const { return m_props; }

    void paint(Canvas& canvas, const Rect& rect, const QPainterPath* clip,
               TextDirection direction) const override;
    bool equals(const DecorationImage& other) const override;
    // Off: once a frame is there the image stops listening, so its stream (shared with no other
    // listener) shows no further frames; on again, it listens and goes on.
    void setAnimating(bool animating) const override;

private:
    void listen() const;
    void stopListening() const;

    Props m_props;
    // Resolved on first paint and kept while this decoration lives, with the listener that
    // asks for a repaint when a frame arrives.
    mutable std::shared_ptr<ImageStream> m_stream;
    mutable std::uint64_t m_listener = 0;
    mutable bool m_animating = true;
};

} // namespace tk
