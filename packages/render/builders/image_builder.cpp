/*
 * Turns the parameters of an "Image" element into a picture view. QuorlImageBuilder::build reads
 * the source and the frame, parses the source into an asset reference and picks vectorImage or
 * rasterImage by its extension; an invalid reference gets an empty box instead. A project picture
 * is built inside a ProjectImagesListener, whose state runs the same closure again on each
 * revision of the project's images. Other pictures are returned directly.
 */
#include "render/builders/image_builder.h"

#include "render/builders/builder_reads.h"
#include "render/components/project_svg_loader.h"
#include "render/project_image_provider.h"
#include "render/values/enum_parsers.h"
#include "render/values/gradient_parsers.h"
#include "render/values/image_parsers.h"

#include "assets/asset_mime.h"
#include "assets/asset_ref.h"

#include "toolkit/images/project_images.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"

#include <functional>

namespace quorl {

using namespace builderReads;

namespace {

// What both kinds of picture read.
struct PictureFrame {
    tk::KeyPtr key;
    std::optional<double> width;
    std::optional<double> height;
    // Without a value a vector falls back to contain, while a raster passes the absence on to the
    // image view.
    std::optional<tk::BoxFit> fit;
    tk::AlignmentGeometry alignment;
};

// The key is left out when the box stands in for a failed picture, since it then sits inside an
// image view that has its own. It is passed when the box is itself the element's view.
tk::ViewPtr standInBox(const PictureFrame& frame, tk::KeyPtr key = {})
{
    return tk::make<tk::SizedBox>(
        {.key = std::move(key), .width = frame.width, .height = frame.height});
}

// The extension of a network address is that of its path, so a query after it does not count.
bool isVector(const QuorlAssetRef& reference)
{
    if (const auto* project = reference.as<QuorlProjectAsset>())
        return quorlAssetExtension(project->path) == u".svg";
    if (const auto* network = reference.as<QuorlNetworkAsset>())
        return quorlAssetExtension(network->uri.path()) == u".svg";
    // Inline data has no path to take an extension from, so it goes the raster way.
    return false;
}

std::optional<tk::HttpHeaders> requestHeadersOf(const QuorlParams& params)
{
    if (QuorlParamsRef headers = object(params, u"headers"_qs))
        return QuorlValueParser::parseHeaders(*headers);
    return std::nullopt;
}

tk::ViewPtr rasterImage(const QuorlParams& p, const QuorlAssetRef& reference,
                        const PictureFrame& frame)
{
    QuorlImageOptions options;
    options.scale = p.getValue<double>(Value(u"scale"_qs), 1.0);
    // Only project pictures get a decode size from the frame; for other references cacheWidth and
    // cacheHeight stay unset.
    if (reference.as<QuorlProjectAsset>()) {
        options.cacheWidth = QuorlProjectImageProvider::decodeTarget(frame.width);
        options.cacheHeight = QuorlProjectImageProvider::decodeTarget(frame.height);
    }
    if (reference.as<QuorlNetworkAsset>())
        options.headers = requestHeadersOf(p);

    tk::Image::Props props;
    props.key = frame.key;
    props.image = QuorlValueParser::imageProviderFor(reference, p.scopeId(), options);
    // Made once and captured by value, so the error builder does not refer to the frame, which is
    // gone by the time a load fails.
    const tk::ViewPtr placeholder = standInBox(frame);
    props.errorBuilder = [placeholder](tk::BuildContext&, const tk::ImageError&) {
        return placeholder;
    };
    props.semanticLabel = p.get<QString>(Value(u"semanticLabel"_qs));
    // Must follow the line that reads the label: a picture labelled "Logo" is announced, one
    // without a label is hidden from screen readers.
    props.excludeFromSemantics = !props.semanticLabel;
    props.width = frame.width;
    props.height = frame.height;
    props.color = p.getColor(Value(u"color"_qs));
    props.colorBlendMode = optionalEnum(p, u"colorBlendMode"_qs, QuorlValueParser::parseBlendMode);
    props.fit = frame.fit;
    props.alignment = frame.alignment;
    props.opacity = p.getValue<double>(Value(u"opacity"_qs), 1.0);
    if (auto repeat = p.get<QString>(Value(u"repeat"_qs)))
        props.repeat = QuorlValueParser::parseImageRepeat(*repeat);
    if (QuorlParamsRef slice = object(p, u"centerSlice"_qs))
        props.centerSlice = QuorlValueParser::parseRect(*slice);
    props.matchTextDirection = p.getValue<bool>(Value(u"matchTextDirection"_qs), false);
    props.isAntiAlias = p.getValue<bool>(Value(u"isAntiAlias"_qs), false);
    props.filterQuality = enumOr(p, u"filterQuality"_qs, QuorlValueParser::parseFilterQuality,
                                 tk::FilterQuality::medium);
    // Keeps the previous picture on screen while a new provider loads. Without it a project
    // picture would blink whenever the listener builds it again.
    props.gaplessPlayback = true;
    return tk::make<tk::Image>(std::move(props));
}

// Vectors go through the same image pipeline as rasters: the codec renders the SVG at the
// requested size with its current colour, so the picture stays sharp at any size. A project SVG
// that cannot be read shows as an empty document rather than an error.
tk::ViewPtr vectorImage(const QuorlParams& p, const QuorlAssetRef& reference,
                        const PictureFrame& frame)
{
    tk::ImageProviderOptions options;
    // Unlike for rasters, the size is set for network addresses too, because the codec needs it to
    // render the SVG.
    options.target = {QuorlProjectImageProvider::decodeTarget(frame.width),
                      QuorlProjectImageProvider::decodeTarget(frame.height)};
    // The number is passed on unchanged, so the colour's value has to be in QRgb's 0xAARRGGBB
    // layout: opaque red is 0xFFFF0000.
    if (auto color = p.getColor(Value(u"currentColor"_qs)))
        options.svgCurrentColor = QRgb(color->value());

    tk::Image::Props props;
    props.key = frame.key;
    // isVector is true for network and project assets only, so a reference that is not a network
    // one is a project one, and the dereference in the else branch holds. A new kind of vector
    // source needs its own branch here.
    if (const auto* network = reference.as<QuorlNetworkAsset>())
        props.image = std::make_shared<const tk::NetworkImage>(
            network->uri.toString(QUrl::FullyEncoded), requestHeadersOf(p).value_or(tk::HttpHeaders{}),
            options);
    else
        props.image = QuorlProjectSvgLoader::current(reference.as<QuorlProjectAsset>()->path,
                                                     p.scopeId(), options);
    const tk::ViewPtr placeholder = standInBox(frame);
    props.errorBuilder = [placeholder](tk::BuildContext&, const tk::ImageError&) {
        return placeholder;
    };
    // Vectors count as decoration: no label is read for them.
    props.excludeFromSemantics = true;
    props.width = frame.width;
    props.height = frame.height;
    props.fit = frame.fit.value_or(tk::BoxFit::contain);
    // Only a fixed alignment applies; one that follows the text direction counts as centred.
    props.alignment = frame.alignment.start == 0 ? frame.alignment : tk::Alignment::center();
    props.gaplessPlayback = true;
    return tk::make<tk::Image>(std::move(props));
}

// Builds its child again whenever the project's images are invalidated.
class ProjectImagesListener final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key;
        std::function<tk::ViewPtr()> build;
    };
    TK_VIEW_CLASS(ProjectImagesListener)
    explicit ProjectImagesListener(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Ties one revision listener to the life of the view. Each revision calls setState, which runs the
// closure again and so creates the image provider anew.
class ProjectImagesListenerState final : public tk::State<ProjectImagesListener> {
public:
    void initState() override
    {
        // The callback holds a bare this, so dispose has to remove it before the state goes away.
        m_listener = tk::ProjectImages::current().addRevisionListener([this] { setState(); });
    }
    void dispose() override { tk::ProjectImages::current().removeRevisionListener(m_listener); }
    tk::ViewPtr build(tk::BuildContext&) override { return view().props().build(); }

private:
    // The handle from addRevisionListener, needed to remove the listener.
    std::uint64_t m_listener = 0;
};

std::unique_ptr<tk::StateBase> ProjectImagesListener::createState() const
{
    return std::make_unique<ProjectImagesListenerState>();
}

} // namespace

tk::ViewPtr QuorlImageBuilder::build(const QuorlParamsRef& params, const tk::ViewPtr&) const
{
    const QuorlParams& p = *params;
    // The first of three keys that holds a text wins: "src", then "url", then the key 0. With both
    // "src" and "url" given, "url" is not looked at.
    std::optional<QString> source = p.get<QString>(Value(u"src"_qs));
    if (!source)
        source = p.get<QString>(Value(u"url"_qs));
    if (!source)
        source = p.get<QString>(Value(0));

    const PictureFrame frame{
        .key = p.getWidgetKey(),
        .width = p.get<double>(Value(u"width"_qs)),
        .height = p.get<double>(Value(u"height"_qs)),
        .fit = optionalEnum(p, u"fit"_qs, QuorlValueParser::parseBoxFit),
        .alignment = alignment(p, u"alignment"_qs).value_or(tk::Alignment::center()),
    };
    const QuorlAssetRef reference = QuorlAssetRef::parse(source.value_or(QString()));
    if (reference.as<QuorlInvalidAsset>())
        return standInBox(frame, frame.key);

    // The two flags are independent. A project file icons/logo.svg sets both and gives a vector
    // inside a listener; a network photo.png sets neither and gives a raster returned as it is.
    const bool vector = isVector(reference);
    const bool project = reference.as<QuorlProjectAsset>() != nullptr;
    // The key goes on the view returned: the listener around a project picture, else the picture.
    PictureFrame inner = frame;
    if (project)
        inner.key = nullptr;
    // Captures by value because the listener calls it long after this method has returned. The
    // parameters are read again on each call, while the frame and the choice between vector and
    // raster stay as decided here.
    auto picture = [params, reference, inner, vector] {
        return vector ? vectorImage(*params, reference, inner)
                      : rasterImage(*params, reference, inner);
    };
    if (project)
        return tk::make<ProjectImagesListener>({.key = frame.key, .build = picture});
    return picture();
}

} // namespace quorl
