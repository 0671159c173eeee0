#pragma once

// Views that show images.
//
// Image resolves an image provider through the engine's image cache and shows its current frame
// with RawImage; it rebuilds for each frame that arrives (animations included). While nothing is
// there it keeps its requested size, so the layout does not jump. With `gaplessPlayback`, a new
// provider keeps the old picture on screen until the new one arrives. `frameBuilder` wraps what
// is shown (it learns the frame number, absent before the first frame); `errorBuilder` replaces
// it when the image fails (the cache has reported the failure).
//
// Texture shows the latest frame of an external image (a media player's frames, a captured
// guest window) stretched over its box, which is as large as the constraints allow; it repaints
// when the producer pushes a frame.
//
// RawImage paints a decoded frame into its box (RenderImage): sized to the given width and
// height, else to the image's logical size within the constraints keeping its aspect ratio, then
// painted with fit, alignment, repeat, centre slice, colour and blend mode, opacity, mirroring
// and filter quality.

#include "toolkit/images/external_images.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/image_stream.h"
#include "toolkit/images/paint_image.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/render_object_view.h"

#include <functional>
#include <optional>

namespace tk {

class RenderImage final : public RenderBox {
public:
    struct Config {
        std::optional<ImageInfo> image{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<Color> color{};
        std::optional<BlendMode> colorBlendMode{};
        double opacity = 1.0;
        std::optional<BoxFit> fit{};
        AlignmentGeometry alignment = Alignment::center();
        ImageRepeat repeat = ImageRepeat::noRepeat;
        std::optional<Rect> centerSlice{};
        bool matchTextDirection = false;
        TextDirection textDirection = TextDirection::ltr;
        bool invertColors = false;
        FilterQuality filterQuality = FilterQuality::medium;
        bool isAntiAlias = false;
    };

    void setConfig(Config config);
    const Config& config() const { return m_config; }

    QString typeName() const override { return QStringLiteral("RenderImage"); }
    void paint(PaintingContext& context, Offset offset) override;

protected:
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    bool hitTestSelf(Offset) override { return true; }

private:
    Size sizeFor(const BoxConstraints& constraints) const;

    Config m_config;
};

class RawImage final : public LeafRenderObjectView {
public:
    using Props = RenderImage::Config;
    TK_VIEW_CLASS(RawImage)
    RawImage(KeyPtr key, Props props)
        : LeafRenderObjectView(std::move(key))
        , m_props(std::move(props))
    {}
    [[nodiscard]] static ViewPtr make(Props props, KeyPtr key = {})
    {
        return std::make_shared<const RawImage>(std::move(key), std::move(props));
    }

    const Props& props() const { return m_props; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    Props m_props;
};

class Image final : public StatefulView {
public:
    // `frame` is absent until the first frame arrived; `synchronouslyLoaded` when the image was
    // already there when the view first asked for it.
    using FrameBuilder = std::function<ViewPtr(BuildContext&, ViewPtr child,
                                               std::optional<int> frame, bool synchronouslyLoaded)>;
    using ErrorBuilder = std::function<ViewPtr(BuildContext&, const ImageError&)>;

    struct Props {
        KeyPtr key{};
        ImageProviderPtr image{};
        FrameBuilder frameBuilder{};
        ErrorBuilder errorBuilder{};
        std::optional<QString> semanticLabel{};
        bool excludeFromSemantics = false;
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<Color> color{};
        std::optional<BlendMode> colorBlendMode{};
        double opacity = 1.0;
        std::optional<BoxFit> fit{};
        AlignmentGeometry alignment = Alignment::center();
        ImageRepeat repeat = ImageRepeat::noRepeat;
        std::optional<Rect> centerSlice{};
        bool matchTextDirection = false;
        bool gaplessPlayback = false;
        bool isAntiAlias = false;
        FilterQuality filterQuality = FilterQuality::medium;
    };
    TK_VIEW_CLASS(Image)
    TK_VIEW_FACTORY(Image)
    explicit Image(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class RenderTexture final : public RenderBox {
public:
    ~RenderTexture() override;
    void setTextureId(ExternalImageId id);
    void setFilterQuality(FilterQuality quality);
    ExternalImageId textureId() const { return m_textureId; }

    QString typeName() const override { return QStringLiteral("RenderTexture"); }
    void paint(PaintingContext& context, Offset offset) override;
    void attach(PipelineOwner& owner) override;
    void detach() override;

protected:
    bool sizedByParent() const override { return true; }
    Size computeDryLayout(const BoxConstraints& constraints) override;
    void performLayout() override {}
    bool hitTestSelf(Offset) override { return true; }

private:
    void listen();
    void stopListening();

    ExternalImageId m_textureId = 0;
    FilterQuality m_filterQuality = FilterQuality::low;
    ExternalImages::ListenerId m_listener = 0;
};

class Texture final : public LeafRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ExternalImageId textureId = 0;
        FilterQuality filterQuality = FilterQuality::low;
    };
    TK_VIEW_CLASS(Texture)
    TK_VIEW_FACTORY(Texture)
    explicit Texture(Props props)
        : LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    const Props& props() const { return m_props; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace tk
