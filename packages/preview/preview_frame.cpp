/*
 * Draws the device box of the live preview at a size that depends on the space the layout offers.
 * The view's build only hands over a LayoutBuilder; its callback knows the constraints, works out
 * one scale, and uses it for the content, the box and the dotted canvas alike. The caption does
 * not follow the scale: it prints the device's logical size.
 */
#include "preview/preview_frame.h"

#include "preview/device_size_selector.h"
#include "visual_edit/dotted_canvas_view.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// Cuts toward zero, so 852.9 gives "852" and -0.5 gives "0". Infinity and NaN become 0 before the
// cast, because converting them to an integer has no defined result.
QString wholeSide(double value)
{
    return QString::number(std::isfinite(value) ? std::int64_t(std::trunc(value)) : 0);
}

} // namespace

QString deviceCaption(PreviewSize device)
{
    return wholeSide(device.width) + u" × "_qs + wholeSide(device.height);
}

ViewPtr DeviceFrame::build(tk::BuildContext&) const
{
    // The builder runs later, during layout, so it holds its own copy of the properties instead of
    // pointing back at this view.
    const Props props = m_props;
    return make<tk::LayoutBuilder>(
        {.builder = [props](tk::BuildContext& context, const tk::BoxConstraints& constraints) {
            const QuorlEditorTheme& theme = QuorlEditorTheme::of(context);
            const QuorlColors& colors = theme.colors();
            // The margin is taken from both sides: an area of 400 × 300 leaves 368 × 268. An area
            // narrower than 32 leaves 0, not a negative size for the scale to work with.
            const PreviewSize available{std::max(0.0, constraints.maxWidth - 2 * kMargin),
                                        std::max(0.0, constraints.maxHeight - 2 * kMargin)};
            const double scale = fitDeviceScale(props.device, available);
            const PreviewSize shown{props.device.width * scale, props.device.height * scale};
            // The content callback receives the scaled size, the same one the box gets below;
            // without a callback an empty box keeps the place.
            ViewPtr content = props.content ? props.content(shown) : make<tk::SizedBox>({});
            ViewPtr device;
            if (props.editable) {
                const auto radius = tk::BorderRadius::circular(12);
                // The border lies over the content's edge: the content keeps the shown size.
                device = make<tk::Container>(
                    {.decoration = tk::BoxDecoration::make(
                         {.color = colors.backgroundSurface,
                          .borderRadius = radius,
                          .boxShadow = theme.shadows().lift}),
                     .foregroundDecoration = tk::BoxDecoration::make(
                         {.border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                          .borderRadius = radius}),
                     .width = shown.width,
                     .height = shown.height,
                     .child = make<tk::ClipRRect>(
                         {.borderRadius = radius, .child = std::move(content)})});
            } else {
                device = make<tk::Container>(
                    {.color = colors.backgroundSurface,
                     .foregroundDecoration = tk::BoxDecoration::make(
                         {.border = tk::Border::all(tk::BorderSide{.color = colors.border})}),
                     .width = shown.width,
                     .height = shown.height,
                     .child = make<tk::ClipRect>({.child = std::move(content)})});
            }
            // The canvas is light in both palettes: its caption takes the light palette's
            // muted text, which reads on it.
            const tk::Color captionColor =
                props.editable ? QuorlColors::light().textMuted : colors.textMuted;
            // The caption's height is not part of the fit. Its 6 of spacing and one line of size
            // 11 use room that the margins left free.
            ViewPtr framed = make<tk::Center>(
                {.child = make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .spacing = 6,
                      .children = {std::move(device),
                                   make<tk::Text>({.data = deviceCaption(props.device),
                                                   .style = tk::TextStyle{.color = captionColor,
                                                                          .fontSize = 11}})}})});
            // Only the editable look goes on to the canvas, whose dots get the device's scale and
            // so belong to the same zoom.
            if (!props.editable)
                return framed;
            return make<tk::Stack>(
                {.children = {tk::Positioned::fill(
                                  make<DottedCanvasView>({.background = colors.canvas,
                                                          .dot = colors.border,
                                                          .scale = scale})),
                              tk::Positioned::fill(std::move(framed))}});
        }});
}

TK_DEFINE_VIEW_FACTORY(quorl::DeviceFrame)

} // namespace quorl
