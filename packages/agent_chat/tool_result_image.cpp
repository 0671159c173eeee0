#include "agent_chat/tool_result_image.h"

#include "agent_chat/chat_style.h"
#include "agent_chat/image_gallery.h"
#include "editor_core/screenshot_saver.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/images/image_provider.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

bool isBase64Character(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'+' || c == u'/';
}

tk::ViewPtr unrenderable(const QuorlColors& colors)
{
    return tk::make<tk::Text>({.data = QString::fromUtf16(kUnrenderableImage),
                               .style = tk::TextStyle{.color = colors.error,
                                                      .fontFamily = u"DejaVu Sans Mono"_qs,
                                                      .fontSize = 11.5}});
}

class ToolResultImageState final : public tk::State<ToolResultImage> {
public:
    void initState() override { decode(); }

    void didUpdateView(const tk::View& old) override
    {
        if (static_cast<const ToolResultImage&>(old).props().base64 != view().props().base64)
            decode();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (!m_bytes)
            return unrenderable(chatColors(context()));
        const auto& props = view().props();
        tk::ViewPtr picture = tk::make<tk::Image>({
            .image = m_provider,
            .errorBuilder = [](tk::BuildContext& at,
                               const tk::ImageError&) { return unrenderable(chatColors(at)); },
            .width = props.square ? std::optional<double>(props.extent) : std::nullopt,
            .height = props.square ? std::optional<double>(props.extent) : std::nullopt,
            .fit = props.square ? tk::BoxFit::cover : tk::BoxFit::contain,
            .alignment = props.square ? tk::Alignment::topCenter() : tk::Alignment::topLeft(),
            .gaplessPlayback = true,
        });
        if (!props.square)
            picture = tk::make<tk::ConstrainedBox>(
                {.constraints = tk::BoxConstraints{.maxHeight = props.extent},
                 .child = std::move(picture)});
        const bool ru =
            EditorLocalizations::of(context()).language() == EditorLocalizations::Language::ru;
        return tk::make<tk::Align>({
            .alignment = tk::Alignment::centerLeft(),
            .child = tk::make<tk::Tooltip>({
                .message = ru ? u"Нажмите, чтобы увеличить"_qs : u"Tap to enlarge"_qs,
                .waitDuration = Duration::fromMilliseconds(500),
                .child = tk::make<tk::MouseRegion>({
                    .cursor = tk::MouseCursor::click,
                    .child = tk::make<tk::GestureDetector>({
                        .key = tk::valueKey(Value(u"tool-image"_qs)),
                        .child =
                            tk::make<tk::ClipRRect>({.borderRadius = tk::BorderRadius::circular(6),
                                                     .child = std::move(picture)}),
                        .onTap = [this] { enlarge(); },
                    }),
                }),
            }),
        });
    }

private:
    void enlarge()
    {
        if (mounted() && m_bytes)
            showImageGallery(context(), {GalleryImage{*m_bytes, QString()}}, 0, savePngToDisk);
    }

    void decode()
    {
        std::optional<QByteArray> bytes = decodeToolImageBase64(view().props().base64);
        if (!bytes) {
            m_bytes.reset();
            m_provider.reset();
            return;
        }
        m_bytes = std::make_shared<const QByteArray>(std::move(*bytes));
        m_provider = tk::MemoryImage::make(m_bytes);
    }

    std::shared_ptr<const QByteArray> m_bytes;
    tk::ImageProviderPtr m_provider;
};

} // namespace

std::optional<QByteArray> decodeToolImageBase64(const QString& text)
{
    // Four characters carry three bytes; refuse before decoding what would pass the budget.
    if (text.isEmpty() || text.size() % 4 != 0 || text.size() / 4 * 3 > kToolImageMaxBytes + 2)
        return std::nullopt;
    const qsizetype padding = text.endsWith(u"==") ? 2 : text.endsWith(u'=') ? 1 : 0;
    for (qsizetype i = 0; i < text.size() - padding; ++i)
        if (!isBase64Character(text[i]))
            return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kToolImageMaxBytes)
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::unique_ptr<tk::StateBase> ToolResultImage::createState() const
{
    return std::make_unique<ToolResultImageState>();
}

tk::ViewPtr toolResultImageView(const AgentToolResultBlock& result, double extent, bool square)
{
    return tk::make<ToolResultImage>(
        {.base64 = result.imageBase64.value_or(QString()), .extent = extent, .square = square});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ToolResultImage)
