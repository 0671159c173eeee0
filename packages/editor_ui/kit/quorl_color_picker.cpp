/*
 * Lets a person mix a colour with four channel sliders or by typing its hex text. The state keeps
 * the colour as one ARGB number, from which the preview strip and the sliders are drawn. A slider
 * move changes one byte, rewrites the hex field and reports a preview; typed text that parses
 * replaces the whole number and reports a preview but leaves the field alone. The OK button hands
 * over the current number as text. A checkerboard lies beneath the preview so that transparency
 * can be seen.
 */
#include "editor_ui/kit/quorl_color_picker.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_color.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/component_themes.h"
#include "toolkit/material/slider.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

namespace {

using tk::make;
using tk::ViewPtr;

// The side of one square: the 28 high preview strip holds exactly seven rows.
constexpr double kCheckerSquare = 4;
constexpr tk::Color kCheckerGrey(0xFFCCCCCC);

// ---- The checkerboard's squares

class RenderCheckerSquares final : public tk::RenderBox {
public:
    QString typeName() const override { return QStringLiteral("RenderCheckerSquares"); }

protected:
    // Fills all the space it is offered, so it needs bounded constraints. QuorlCheckerboard
    // provides them through its SizedBox and the expanding Stack.
    void performLayout() override { setSize(constraints().biggest()); }
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::Canvas& canvas = context.canvas();
        // The white squares are this background; the loop below adds just the grey ones.
        canvas.drawRect(tk::Rect::fromLTWH(offset.dx, offset.dy, size().width, size().height),
                        {.color = tk::Color(0xFFFFFFFF)});
        // Rounded up so that a partial square at the edge is drawn too: a width of 30 gives 8
        // columns, the last starting at 28.
        const int columns = int(std::ceil(size().width / kCheckerSquare));
        const int rows = int(std::ceil(size().height / kCheckerSquare));
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // Squares with an even sum stay white, the top left one among them.
                if ((row + column) % 2 == 0)
                    continue;
                const double x = column * kCheckerSquare;
                const double y = row * kCheckerSquare;
                // The last column and row are cut to what is left: at width 30 the square at 28 is
                // 2 wide, so nothing is painted past the box. Without antialiasing the edges
                // between squares stay sharp.
                canvas.drawRect(tk::Rect::fromLTWH(offset.dx + x, offset.dy + y,
                                                   std::min(kCheckerSquare, size().width - x),
                                                   std::min(kCheckerSquare, size().height - y)),
                                {.color = kCheckerGrey, .antiAlias = false});
            }
        }
    }
};

// Connects the checkerboard's render object to the view tree. It carries no settings besides its
// key.
class CheckerSquares final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(CheckerSquares)
    explicit CheckerSquares(Props props)
        : tk::LeafRenderObjectView(props.key)
    {}
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext&) const override
    {
        return std::make_unique<RenderCheckerSquares>();
    }
    // Nothing to pass on: the colours and square size are constants, and the extent comes from
    // layout.
    void updateRenderObject(tk::BuildContext&, tk::RenderObject&) const override {}
};

// ---- Pieces of the picker

tk::TextStyle pickerText(tk::Color color, double size, bool monospace)
{
    tk::TextStyle style;
    style.color = color;
    style.fontFamily =
        QString::fromUtf16(monospace ? kQuorlCodeFontFamily : kQuorlInterfaceFontFamily);
    style.fontSize = size;
    return style;
}

// Does not wrap, so the picker's rows keep their height. The channel numbers use right alignment
// so that their last digits line up as the values change.
ViewPtr pickerLabel(const QString& text, tk::Color color, double size, bool monospace = false,
                    tk::TextAlign align = tk::TextAlign::start)
{
    return make<tk::Text>({.data = text,
                           .style = pickerText(color, size, monospace),
                           .textAlign = align,
                           .softWrap = false});
}

// Has the same height of 28 as the hex field beside it. The opaque hit test makes the whole box
// react to a tap, including the padding around the text and a button with a transparent
// background.
ViewPtr pickerButton(const QString& text, tk::Color foreground, tk::Color background,
                     std::function<void()> onTap)
{
    return make<tk::GestureDetector>(
        {.child = make<tk::Container>(
             {.alignment = tk::AlignmentGeometry(tk::Alignment::center()),
              .padding = tk::EdgeInsets::symmetric(10, 0),
              .decoration = tk::BoxDecoration::make(
                  {.color = background, .borderRadius = tk::BorderRadius::circular(4)}),
              .height = 28,
              .child = pickerLabel(text, foreground, 12)}),
         .behavior = tk::HitTestBehavior::opaque,
         .onTap = std::move(onTap)});
}

// Describes one byte of the ARGB number: `shift` is the position of its lowest bit, and `color`
// tints its slider.
struct Channel {
    const char16_t* letter;
    int shift;
    tk::Color color;
};

// The order is that of the rows on screen, not of the bytes: alpha comes last although it is the
// top byte. In 0x80102030 the rows read 16, 32, 48 and 128.
constexpr Channel kChannels[] = {
    {u"R", 16, tk::Color(0xFFE57373)},
    {u"G", 8, tk::Color(0xFF81C784)},
    {u"B", 0, tk::Color(0xFF64B5F6)},
    {u"A", 24, tk::Color(0xFFBDBDBD)},
};

// m_argb is the colour that counts; the sliders, strip and results derive from it. The hex field
// may differ from it for a while, as long as the typed text does not parse.
class QuorlColorPickerState final : public tk::State<QuorlColorPicker> {
public:
    void initState() override
    {
        // `initial` is read here and nowhere else in this state, so a later change of that
        // property does not move an open picker.
        m_argb = view().props().initial;
        m_hex.setText(QuorlColor::format(m_argb));
        m_hexFocus = std::make_shared<tk::FocusNode>();
    }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        const QuorlColorPicker::Props& props = view().props();
        // The strip's width is the picker's width less the container's padding of 10 on both
        // sides.
        std::vector<ViewPtr> column{
            make<QuorlCheckerboard>({.size = 28,
                                     .width = QuorlColorPicker::kWidth - 20,
                                     .child = make<tk::ColoredBox>({.color = tk::Color(m_argb)})}),
            make<tk::SizedBox>({.height = 8}),
        };
        for (const Channel& channel : kChannels)
            column.push_back(channelRow(colors, channel));
        column.push_back(make<tk::SizedBox>({.height = 6}));
        column.push_back(make<tk::Row>(
            {.children = {
                 make<tk::Expanded>({.child = hexField(colors)}),
                 make<tk::SizedBox>({.width = 6}),
                 pickerButton(props.cancelLabel.value_or(texts.text(u"colorPickerCancel")),
                              colors.textSecondary, tk::Color::transparent(),
                              [this] {
                                  // The callback is looked up at the tap and not captured during
                                  // build, and it may be unset.
                                  if (view().props().onCancel)
                                      view().props().onCancel();
                              }),
                 pickerButton(props.okLabel.value_or(texts.text(u"colorPickerOk")),
                              tk::Color(0xFFFFFFFF), colors.primary,
                              [this] {
                                  // Picks m_argb and not the field's text. If the field holds
                                  // something that does not parse, the last valid colour is
                                  // returned.
                                  if (view().props().onPick)
                                      view().props().onPick(QuorlColor::format(m_argb));
                              }),
             }}));
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::all(10),
             .decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundElevated,
                  .border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(6),
                  .boxShadow =
                      {{.color = tk::Color(0x66000000), .offset = {0, 2}, .blurRadius = 8}}}),
             .width = QuorlColorPicker::kWidth,
             .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                        .children = std::move(column)})});
    }

private:
    // Moves the channel's byte to the bottom and masks off the rest: for 0xFF104030 and a shift of
    // 8 the result is 0x40, or 64.
    [[nodiscard]] int channelValue(const Channel& channel) const
    {
        return int((m_argb >> channel.shift) & 0xFFu);
    }

    // Builds letter, slider and number for one channel. The fixed widths of 14 and 30 at the ends
    // give the four sliders the same length, and the key made from the letter tells them apart.
    ViewPtr channelRow(const QuorlColors& colors, const Channel& channel)
    {
        auto slider = make<tk::SliderTheme>(
            {.data = {.trackHeight = 2,
                      .thumbRadius = 6,
                      .overlayRadius = 0,
                      .activeTrackColor = channel.color,
                      .thumbColor = channel.color,
                      .overlayColor = tk::Color::transparent()},
             .child =
                 make<tk::Slider>({.key = tk::valueKey(Value(QString::fromUtf16(channel.letter))),
                                   .value = double(channelValue(channel)),
                                   .min = 0,
                                   .max = 255,
                                   .onChanged = [this, shift = channel.shift](double value) {
                                       // The slider works in doubles; the nearest whole step is
                                       // stored, so 127.6 becomes 128.
                                       setChannel(shift, int(std::lround(value)));
                                   }})});
        return make<tk::Row>(
            {.children = {
                 make<tk::SizedBox>({.width = 14,
                                     .child = pickerLabel(QString::fromUtf16(channel.letter),
                                                          colors.textMuted, 12)}),
                 make<tk::Expanded>(
                     {.child = make<tk::SizedBox>({.height = 24, .child = std::move(slider)})}),
                 make<tk::SizedBox>(
                     {.width = 30,
                      .child = pickerLabel(QString::number(channelValue(channel)), colors.textMuted,
                                           11, true, tk::TextAlign::right)}),
             }});
    }

    // The controller and focus node are members of the state and not created here, because a build
    // follows every accepted keystroke and the field must keep its text, cursor and focus through
    // it.
    ViewPtr hexField(const QuorlColors& colors)
    {
        return make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(6, 6),
             .decoration = tk::BoxDecoration::make(
                 {.border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(4)}),
             .height = 28,
             .child = make<tk::EditableText>(
                 {.controller = &m_hex,
                  .focusNode = m_hexFocus,
                  .style = pickerText(colors.textSecondary, 12, true),
                  .cursorColor = colors.primary,
                  .selectionColor = colors.backgroundActive,
                  .onChanged = [this](const QString& text) { takeHex(text); },
                  .onSubmitted = [this](const QString& text) { takeHex(text); }})});
    }

    // Replaces one byte and leaves the other three as they are. With 0xFF102030, a shift of 8 and
    // a value of 64, the mask 0x0000FF00 clears the byte to give 0xFF100030, and the result is
    // 0xFF104030. The clamp keeps the value within its byte; a larger one would spill into the
    // next channel.
    void setChannel(int shift, int value)
    {
        const std::uint32_t mask = 0xFFu << shift;
        m_argb = (m_argb & ~mask) | (std::uint32_t(std::clamp(value, 0, 255)) << shift);
        const QString text = QuorlColor::format(m_argb);
        // Overwrites whatever was typed, so after a slider move the field and the colour agree
        // again.
        m_hex.setText(text);
        setState();
        if (view().props().onPreview)
            view().props().onPreview(text);
    }

    // The field keeps the text as typed; only a text that parses moves the channels.
    void takeHex(const QString& text)
    {
        // Runs on each edit, so a half-typed text can already count: "#12" parses as FF000012 and
        // moves the sliders there until more digits follow.
        const std::optional<std::uint32_t> parsed = QuorlColor::parse(text);
        if (!parsed)
            return;
        m_argb = *parsed;
        setState();
        // Reports the normal form and not the typed one: "0x102030" is passed on as "#102030".
        if (view().props().onPreview)
            view().props().onPreview(QuorlColor::format(m_argb));
    }

    // Alpha in the top byte. The opaque black set here is replaced by the initial colour in
    // initState.
    std::uint32_t m_argb = 0xFF000000u;
    tk::TextEditingController m_hex;
    tk::FocusNodePtr m_hexFocus;
};

} // namespace

std::unique_ptr<tk::StateBase> QuorlColorPicker::createState() const
{
    return std::make_unique<QuorlColorPickerState>();
}

// The squares are the first layer, so the child is painted over them and they show through where
// it is transparent. Without a width the board is a square of `size`.
tk::ViewPtr QuorlCheckerboard::build(tk::BuildContext&) const
{
    std::vector<ViewPtr> layers{make<CheckerSquares>({})};
    if (m_props.child)
        layers.push_back(m_props.child);
    return make<tk::SizedBox>({.width = m_props.width.value_or(m_props.size),
                               .height = m_props.size,
                               .child = make<tk::ClipRRect>(
                                   {.borderRadius = tk::BorderRadius::circular(2),
                                    .child = make<tk::Stack>({.fit = tk::StackFit::expand,
                                                              .children = std::move(layers)})})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlColorPicker)
TK_DEFINE_VIEW_FACTORY(quorl::QuorlCheckerboard)
