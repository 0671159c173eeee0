#pragma once

// *Sprite: frame-by-frame animation in a motion scene, either one sheet cut into a grid of equal
// cells ("src", "grid", "count") or one image per frame ("frames", which wins). The frame follows
// the scene clock at "fps", or is the explicit "frame"; "loop" wraps around the frames, else the
// first and the last frame hold. The frame is placed in scene units ("x", "y", "w", "h"; the whole
// box without them), fitted into its destination ("fit"), mirrored ("flipX", "flipY") and faded
// ("opacity").
//
//   *Sprite src:'img/run.png' grid:[4, 2] count:6 fps:12
//   *Sprite frames:['img/a.png', 'img/b.png'] frame:$step loop:false x:0.5 w:0.25
//
// Pictures load through the renderer's image providers and are kept per source. When a project
// image changes (a new generation of its file) it loads again while the old picture stays on
// screen until the new one has decoded, so a reload never shows a blank frame.
//
// Owned by its component tree; engine thread only. Image and error events of the streams arrive
// as later events of the engine's loop; each asks the render box for a repaint (setOnNeedsPaint).

#include "render/motion/motion_components.h"

#include "async/lifetime.h"

#include <QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

class QuorlSpritePicture;

class QuorlSprite final : public QuorlComponent {
public:
    // Entries of "frames" past this many are left out.
    static constexpr int kMaxFrames = 1000;
    // A grid side of more cells counts as this many.
    static constexpr int kMaxGridSide = 4096;
    // Pictures kept at most; past it (a source written as an expression that keeps changing) the
    // cache starts again empty.
    static constexpr int kMaxPictures = 1024;

    // `clock` is the scene clock in force where the sprite stands, or null outside a scene.
    QuorlSprite(QuorlParamsRef params, const QuorlSceneClock* clock);
    ~QuorlSprite() override;

    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Sprite"_qs; }
    bool hasLayout() const override { return true; }
    bool paints() const override { return true; }
    bool declaresDepth() const override { return params()->declares(u"z"_qs); }
    std::optional<double> depth() const override { return optionalNumber(u"z"); }
    // The frame is read from the clock at every paint: no tick of its own.
    bool isAnimated() const override { return true; }
    bool followsClock() const override { return true; }
    // Starts loading every source written as a literal.
    void publishResting() override;

    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override;
    void paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size) override;
    std::optional<tk::Rect> paintedBounds(tk::Offset origin, tk::Size size) const override;
    // None without a "frames" list or a "grid"; else the frame shown now.
    std::optional<int> shownFrame() const override;

    bool awaitsFrame() const override { return true; }
    void setOnNeedsPaint(std::function<void()> onNeedsPaint) override
    {
        m_onNeedsPaint = std::move(onNeedsPaint);
    }
    // Every cached picture is of its source's present generation and holds an image or failed.
    bool isFrameReady() const override;
    // Polls every millisecond of the engine's clock; completes normally at the timeout.
    Task<> settle(Duration timeout) override;

    // Takes over the pictures of the sprite that stood here before the tree was built again.
    void update(QuorlSprite& previous);
    void dispose() override;

private:
    using Pictures = std::map<QString, std::unique_ptr<QuorlSpritePicture>>;

    // What the parameters say about the frames, read afresh at every use.
    struct Frames {
        QStringList list;
        std::optional<QString> source;
        int columns = 0; // 0: no grid
        int rows = 0;
        int count = 1;
    };
    // What one paint draws: the part of the image and where it goes.
    struct Placement {
        QImage image;
        tk::Rect source;
        tk::Rect destination;
    };

    [[nodiscard]] Frames frames() const;
    [[nodiscard]] int frameIndex(const Frames& frames) const;
    [[nodiscard]] std::optional<Placement> placement(tk::Offset origin, tk::Size size) const;
    [[nodiscard]] tk::Rect destination(const QuorlCoordSpace& space, const tk::Rect& box,
                                       tk::Size cell) const;
    [[nodiscard]] QStringList literalSources() const;

    // The picture of the source at its present generation, started when there is none.
    QuorlSpritePicture& picture(const QString& source) const;
    // The image to draw for the source: the present one, else the one it replaces, else none.
    [[nodiscard]] std::optional<QImage> shown(const QString& source) const;
    void subscribeToRevisions() const;
    void unsubscribeFromRevisions() const;
    void changed() const;

    const QuorlSceneClock* m_clock;
    // Mutable: the bounds probe draws from the same pictures as the paint and may start them.
    mutable Pictures m_current;
    // The last loaded picture of a source whose newer generation is still loading.
    mutable Pictures m_previous;
    // Set while the sprite listens to the project images' revisions.
    mutable std::optional<std::uint64_t> m_revisionListener;
    std::function<void()> m_onNeedsPaint;
    LifetimeToken m_lifetime;
};

} // namespace quorl
