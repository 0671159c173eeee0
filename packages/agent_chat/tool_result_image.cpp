/*
 * Decodes the Base64 picture of a tool result and shows it as a clickable image, or shows a short
 * error text in its place. toolResultImageView wraps the result in a ToolResultImage, whose state
 * decodes once at the start and again when the Base64 text changes, then keeps the bytes and an
 * image provider made from them. Building reads those two members, so rebuilds do not decode
 * again. Null bytes mean that decoding was refused, and a tap hands the same bytes to the gallery.
 */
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

#include <array>
#include <cstdint>

namespace quorl {

namespace {

// The six-bit value of each Base64 character, -1 for every other code unit below 128.
constexpr std::array<std::int8_t, 128> kBase64Values = [] {
    std::array<std::int8_t, 128> values{};
    // The value -1 marks a character outside the alphabet. "=" stays at -1 as well, so padding in
    // a wrong place is refused like any stray character.
    values.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::int8_t i = 0; i < 64; ++i)
        values[std::size_t(alphabet[i])] = i;
    return values;
}();

int base64Value(char16_t c)
{
    // The range test must come before the lookup, since the table has 128 entries and a UTF-16
    // unit can be much larger.
    return c < 128 ? kBase64Values[c] : -1;
}

tk::ViewPtr unrenderable(const QuorlColors& colors)
{
    // Used for both failures: text that is not acceptable Base64, and bytes that the image view
    // cannot show.
    return tk::make<tk::Text>({.data = QString::fromUtf16(kUnrenderableImage),
                               .style = tk::TextStyle{.color = colors.error,
                                                      .fontFamily = u"DejaVu Sans Mono"_qs,
                                                      .fontSize = 11.5}});
}

// Keeps m_bytes and m_provider in step: decode sets both or clears both, and build relies on
// m_provider being there whenever m_bytes is.
class ToolResultImageState final : public tk::State<ToolResultImage> {
public:
    void initState() override { decode(); }

    void didUpdateView(const tk::View& old) override
    {
        // A change of extent or shape alone needs no new decoding, so the comparison looks at the
        // Base64 text and nothing else.
        if (static_cast<const ToolResultImage&>(old).props().base64 != view().props().base64)
            decode();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (!m_bytes)
            return unrenderable(chatColors(context()));
        const auto& props = view().props();
        // The two modes differ in size and fit. A square gets both sides from extent and is filled
        // from the top centre, cropping what does not fit. Otherwise the sides stay open, the
        // picture is contained, and the box below limits the height.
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
        const bool ru = EditorLocalizations::of(context()).isRussian();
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
        // The gallery is given the decoded bytes with an empty second field, as a list of one
        // picture opened at index 0.
        if (mounted() && m_bytes)
            showImageGallery(context(), {GalleryImage{*m_bytes, QString()}}, 0, savePngToDisk);
    }

    void decode()
    {
        std::optional<QByteArray> bytes = decodeToolImageBase64(view().props().base64);
        // Clearing both members makes build show the error text instead of the picture from the
        // earlier text.
        if (!bytes) {
            m_bytes.reset();
            m_provider.reset();
            return;
        }
        // The provider shares ownership of the bytes, so they stay alive while either it or this
        // state holds them.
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
    // One pass that checks and decodes at once, straight from the UTF-16 text: a screenshot's
    // megabytes of Base64 arrive while the chat is streaming.
    const qsizetype padding = text.endsWith(u"==") ? 2 : text.endsWith(u'=') ? 1 : 0;
    // utf16() gives a pointer into the string's own data, or into a terminated copy the string
    // then holds, so it stays valid while text is unchanged.
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype quads = text.size() / 4;
    // The check above ignores padding and is therefore loose by up to two bytes. Here the exact
    // size is known: "TWE=" has one group of four and one padding character, so 1 * 3 - 1 = 2
    // bytes.
    if (quads * 3 - padding > kToolImageMaxBytes)
        return std::nullopt;
    // The buffer starts uninitialized because the loop writes each of its bytes. An early return
    // drops it unfinished.
    QByteArray out(quads * 3 - padding, Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype q = 0; q < quads; ++q, in += 4) {
        const bool last = q == quads - 1;
        const int a = base64Value(in[0]);
        const int b = base64Value(in[1]);
        // Padding is read as zero in the last group alone. A "=" in an earlier group goes through
        // the table and gives -1.
        const int c = last && padding == 2 ? 0 : base64Value(in[2]);
        const int d = last && padding >= 1 ? 0 : base64Value(in[3]);
        // Valid values are 0 to 63, so the combined value is negative exactly when one of the four
        // is -1.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        // The four values form 24 bits, with the first on top. "TWE=" gives 19, 22, 4 and 0, which
        // is 0x4D6100, so the bytes 0x4D and 0x61 ("Ma") are written.
        const std::uint32_t bits = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                   std::uint32_t(c) << 6 | std::uint32_t(d);
        *to++ = char(bits >> 16);
        // The last group writes one byte with two padding characters and two bytes with one, which
        // matches the size of out and keeps the writes inside it.
        if (!last || padding < 2)
            *to++ = char(bits >> 8);
        if (!last || padding < 1)
            *to++ = char(bits);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::unique_ptr<tk::StateBase> ToolResultImage::createState() const
{
    return std::make_unique<ToolResultImageState>();
}

tk::ViewPtr toolResultImageView(const AgentToolResultBlock& result, double extent, bool square)
{
    // A result without a picture passes empty text, which the decoder refuses, so the error text
    // appears. Callers that want nothing in that case must test imageBase64 first.
    return tk::make<ToolResultImage>(
        {.base64 = result.imageBase64.value_or(QString()), .extent = extent, .square = square});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ToolResultImage)
