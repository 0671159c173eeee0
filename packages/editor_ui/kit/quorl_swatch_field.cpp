/*
 * Draws a colour swatch with optional hex text and, on a tap, inserts an overlay entry that holds
 * the colour picker. The picker's callbacks lead back into the state object: a preview is kept
 * there and passed to the host, a confirmation is reported as the new value, and a cancel puts the
 * host's value back. Two fields carry this between calls, the open overlay entry and the last
 * previewed text. Both ways of finishing take the entry out of the overlay before they clear the
 * preview and call setState.
 */
#include "editor_ui/kit/quorl_swatch_field.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_color.h"
#include "editor_ui/kit/quorl_color_picker.h"

#include "toolkit/material/menu_overlay.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// How close to the overlay's right edge the picker may come before it aligns to the right.
constexpr double kSwatchEdgeMargin = 8;
// Vertical space between the swatch's lower edge and the picker's top.
constexpr double kPickerGap = 6;

class QuorlSwatchFieldState final : public tk::State<QuorlSwatchField> {
public:
    // The entry's builder and the picker's callbacks capture this, so an entry left in the overlay
    // would call into a destroyed state.
    void dispose() override { removePicker(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const QuorlSwatchField::Props& props = view().props();
        // A preview wins over the host's value while the picker is open. Text that does not parse
        // gives no colour, which selects the plain fill and the placeholder below.
        const std::optional<std::uint32_t> color =
            QuorlColor::parse(m_preview.value_or(props.value));
        const tk::BorderRadius corners = tk::BorderRadius::circular(6);
        ViewPtr fill = color ? make<QuorlCheckerboard>(
                                   {.size = props.size,
                                    .child = make<tk::ColoredBox>({.color = tk::Color(*color)})})
                             : make<tk::ColoredBox>({.color = colors.backgroundElevated});
        // The border is a foreground decoration so that it is painted over the clipped fill; as a
        // background the fill would cover it.
        std::vector<ViewPtr> row{make<tk::Container>(
            {.foregroundDecoration = tk::BoxDecoration::make(
                 {.border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = corners}),
             .width = props.size,
             .height = props.size,
             .child = make<tk::ClipRRect>({.borderRadius = corners, .child = std::move(fill)})})};
        if (props.showHex) {
            tk::TextStyle style;
            style.color = color ? colors.textSecondary : colors.textFaint;
            style.fontFamily = QString::fromUtf16(kQuorlCodeFontFamily);
            style.fontSize = 12.0;
            row.push_back(make<tk::SizedBox>({.width = 8}));
            // The text is formatted from the parsed colour, not copied from the host, so different
            // spellings of one colour read the same.
            row.push_back(
                make<tk::Text>({.data = color ? QuorlColor::format(*color) : props.placeholder,
                                .style = style,
                                .softWrap = false}));
        }
        // Opaque hit testing lets the gap between swatch and text take the tap too.
        return make<tk::GestureDetector>(
            {.child =
                 make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min, .children = std::move(row)}),
             .behavior = tk::HitTestBehavior::opaque,
             .onTap = [this] {
                 // The entry pointer doubles as the open flag, so there is no separate boolean to
                 // keep in step.
                 if (m_picker)
                     closeReverting();
                 else
                     openPicker();
             }});
    }

private:
    void openPicker()
    {
        tk::OverlayState* overlay = tk::Overlay::maybeOf(context());
        auto* box = dynamic_cast<tk::RenderBox*>(context().findRenderObject());
        auto* overlayBox =
            overlay ? dynamic_cast<tk::RenderBox*>(overlay->context().findRenderObject()) : nullptr;
        // A missing overlay or a render object that is not a box leaves nothing to position
        // against; the tap then does nothing and m_picker stays empty.
        if (!overlay || !box || !overlayBox)
            return;
        const tk::Rect field = tk::rectInOverlay(context(), *box);
        const double swatchRight = field.left + view().props().size;
        // In an overlay 1000 wide the picker's right edge may reach 992; at 993 the picker is
        // aligned to the swatch's right edge instead.
        const bool alignRight =
            field.left + QuorlColorPicker::kWidth > overlayBox->size().width - kSwatchEdgeMargin;
        const double left = alignRight ? swatchRight - QuorlColorPicker::kWidth : field.left;
        // Measured from the swatch size, not the row's height: a field at 100 with size 28 puts
        // the picker at 100 + 28 + 6 = 134.
        const double top = field.top + view().props().size + kPickerGap;
        const std::uint32_t initial = QuorlColor::parse(view().props().value).value_or(0xFF000000u);
        // Position and initial colour are captured once at opening, while the labels are read from
        // the current props whenever the entry is built.
        m_picker = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
            .builder = [this, left, top, initial](tk::BuildContext&) -> ViewPtr {
                const QuorlSwatchField::Props& props = view().props();
                // The outside detector comes first and so lies beneath the picker; in the other
                // order it would cover the picker and take its taps.
                return make<tk::Stack>(
                    {.fit = tk::StackFit::expand,
                     .children = {
                         // A tap anywhere outside the picker closes it.
                         make<tk::GestureDetector>(
                             {.key = tk::valueKey(Value(u"swatch:outside"_qs)),
                              .child = make<tk::SizedBox>({}),
                              .behavior = tk::HitTestBehavior::opaque,
                              .onTap = [this] { closeReverting(); }}),
                         make<tk::Positioned>(
                             {.left = left,
                              .top = top,
                              .child = make<QuorlColorPicker>(
                                  {.initial = initial,
                                   .onPreview = [this](const QString& text) { preview(text); },
                                   .onPick = [this](const QString& text) { confirm(text); },
                                   .onCancel = [this] { closeReverting(); },
                                   .cancelLabel = props.cancelLabel,
                                   .okLabel = props.okLabel})}),
                     }});
            }});
        overlay->insert(m_picker);
    }

    void preview(const QString& text)
    {
        m_preview = text;
        setState();
        if (view().props().onPreview)
            view().props().onPreview(text);
    }

    // The host is told last, when the picker is gone and the preview cleared. From then on the
    // field shows the host's value again, so the new colour stays only if the host stores it.
    void confirm(const QString& text)
    {
        removePicker();
        m_preview.reset();
        setState();
        if (view().props().onChanged)
            view().props().onChanged(text);
    }

    void closeReverting()
    {
        removePicker();
        // Must run before the reset below, which would lose the fact that something was previewed.
        // If the value is red and green was previewed, the host gets red here; closing without a
        // preview sends nothing.
        if (m_preview && view().props().onPreview)
            view().props().onPreview(view().props().value);
        m_preview.reset();
        setState();
    }

    // Does nothing harmful when no picker is open. It leaves setState to its callers because
    // dispose uses it as well.
    void removePicker()
    {
        if (m_picker)
            m_picker->remove();
        m_picker.reset();
    }

    std::shared_ptr<tk::OverlayEntry> m_picker;
    // Last text previewed by the open picker; empty means the field shows the host's value.
    std::optional<QString> m_preview;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlSwatchField::createState() const
{
    return std::make_unique<QuorlSwatchFieldState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlSwatchField)
