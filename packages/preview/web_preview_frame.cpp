/*
 * Builds the web preview's area from its props, with banners on top and the site below, fitted
 * into the chosen device. WebPreviewFrame works out the size and scale during layout, then hands
 * WebPreviewSurface a page function that already holds the scale and the phone flag. The surface
 * calls that function and either returns the page as it is, lays it out larger and shrinks it to
 * fit, or shows a notice when there is no page. Neither view keeps state, so what is shown follows
 * from the props, the theme, the language and the constraints.
 */
#include "preview/web_preview_frame.h"

#include "preview/device_size_selector.h"
#include "preview/toolbar_controls.h"
#include "preview/web_preview_texts.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// The room kept round the framed site, and the device width up to which a frame is a phone's.
constexpr double kWebFrameMargin = 16;
constexpr double kPhoneWidth = 640;

// Stands in for the page, so it centres itself in whatever room the surface was given.
ViewPtr mutedNotice(const QString& text, const QuorlColors& colors)
{
    return make<tk::Center>(
        {.child = make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(16),
              .child = make<tk::Text>({.data = text,
                                       .style = tk::TextStyle{.color = colors.textMuted},
                                       .textAlign = tk::TextAlign::center})})});
}

// The headline comes first and each warning's message follows on its own line, so the banner grows
// with the number of warnings. The caller leaves the banner out when there are none, because the
// headline would then be empty.
ViewPtr warningsBanner(const std::vector<CompileWarning>& warnings, const QuorlColors& colors,
                       bool russian)
{
    std::vector<ViewPtr> lines{make<tk::Text>(
        {.data = webWarningsHeadline(warnings, russian),
         .style = tk::TextStyle{.color = colors.warning, .fontSize = 12, .fontWeight = 600}})};
    for (const CompileWarning& warning : warnings)
        lines.push_back(make<tk::Text>(
            {.data = warning.message,
             .style = tk::TextStyle{.color = colors.warning,
                                    .fontFamily = u"monospace"_qs,
                                    .fontSize = 11}}));
    // The icon stays level with the headline (start alignment) while the text column takes the
    // width the icon leaves free.
    return make<tk::Container>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(12, 8)),
         .color = colors.warningSoft,
         .child = make<tk::Row>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .spacing = 8,
              .children = {make<tk::Icon>({.icon = editorGlyph(toolbar_glyph::kWarningGlyph),
                                           .size = 14,
                                           .color = colors.warning}),
                           make<tk::Expanded>(
                               {.child = make<tk::Column>(
                                    {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                     .spacing = 2,
                                     .children = std::move(lines)})})}})});
}

// The padding lies inside the ink well, so the whole strip reacts to a tap and not just the words.
// The text is held to one line and ends in an ellipsis where the panel is too narrow.
ViewPtr chromeMissingBanner(const std::function<void()>& onTap, const QuorlColors& colors,
                            bool russian)
{
    return make<tk::Material>(
        {.color = colors.warningSoft,
         .child = make<tk::InkWell>(
             {.key = tk::valueKey(Value(u"web-preview:download-chrome"_qs)),
              .child = make<tk::Padding>(
                  {.padding = tk::EdgeInsets::symmetric(12, 6),
                   .child = make<tk::Text>(
                       {.data = WebPreviewFrame::chromeMissingText(russian),
                        .style = tk::TextStyle{.color = colors.warning, .fontSize = 12},
                        .overflow = tk::TextOverflow::ellipsis,
                        .maxLines = 1})}),
              .onTap = onTap,
              .focusColor = colors.shadowFocus})});
}

} // namespace

QString WebPreviewSurface::runtimeMissingNotice(bool russian)
{
    return russian ? u"Для встроенного превью нужен Chromium. Установите пакет chromium или "
                     u"используйте «Открыть в браузере»."_qs
                   : u"The embedded preview needs Chromium. Install the chromium package or use "
                     u"“Open in browser”."_qs;
}

QString WebPreviewFrame::chromeMissingText(bool russian)
{
    return russian ? u"Chrome не найден — «Открыть в браузере» или скачать Chrome ↗"_qs
                   : u"Chrome not found — “Open in browser” or download Chrome ↗"_qs;
}

// Handles three cases in order: no page, a page at full size, and a page that has to be shrunk.
ViewPtr WebPreviewSurface::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // A missing page function and one that returns null are treated alike: both lead to the
    // notice.
    ViewPtr page = m_props.page ? m_props.page() : nullptr;
    if (!page) {
        const QString notice = runtimeMissingNotice(EditorLocalizations::of(context).isRussian());
        // The reason for the failure, when there is one, follows the general notice after a blank
        // line.
        return mutedNotice(
            m_props.failure.isEmpty() ? notice : notice + u"\n\n"_qs + m_props.failure, colors);
    }
    const double scale = m_props.scale;
    // The negated comparisons also catch NaN, which would pass the plain opposite tests. NaN, zero
    // and negative scales return the page unscaled and so never reach the division below; 0.999
    // and above counts as full size.
    if (!(scale < 0.999) || !(scale > 0))
        return page;
    // The room is only known at layout, hence the builder. With a scale of 0.5 in a frame of 400
    // by 300, the page is laid out at 800 by 600 and the fitted box draws it at half size, so the
    // site sees the device's real width.
    return make<tk::LayoutBuilder>(
        {.builder = [page, scale](tk::BuildContext&, const tk::BoxConstraints& constraints) {
            return make<tk::FittedBox>(
                {.alignment = tk::Alignment::topLeft(),
                 .child = make<tk::SizedBox>({.width = constraints.maxWidth / scale,
                                              .height = constraints.maxHeight / scale,
                                              .child = page})});
        }});
}

ViewPtr WebPreviewFrame::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Until there is an address only the spinner is built; the banners wait as well, even if their
    // props are already set.
    if (!m_props.address)
        return make<tk::Center>(
            {.child = make<tk::SizedBox>(
                 {.width = 20,
                  .height = 20,
                  .child = make<tk::CircularProgressIndicator>(
                      {.color = colors.textMuted, .strokeWidth = 2})})});
    const bool russian = EditorLocalizations::of(context).isRussian();
    // The order of the pushes is the order on screen: the browser banner, the warnings, then the
    // site, which takes the height that is left.
    std::vector<ViewPtr> column;
    if (m_props.chromeMissing)
        column.push_back(chromeMissingBanner(m_props.onDownloadChrome, colors, russian));
    if (!m_props.warnings.empty())
        column.push_back(warningsBanner(m_props.warnings, colors, russian));
    // The builder runs at layout, after this method has returned, so it captures copies of the
    // props and of the ground colour instead of references into this view or the theme.
    const Props props = m_props;
    const tk::Color ground = colors.backgroundPage;
    column.push_back(make<tk::Expanded>({.child = make<tk::LayoutBuilder>(
        {.builder = [props, ground](tk::BuildContext&, const tk::BoxConstraints& constraints) {
            // The margin is taken off both sides: a width of 832 leaves 800. An area narrower than
            // 32 gives 0 instead of a negative size.
            const PreviewSize available{
                std::max(0.0, constraints.maxWidth - 2 * kWebFrameMargin),
                std::max(0.0, constraints.maxHeight - 2 * kWebFrameMargin)};
            // The limit itself counts, so a device 640 wide is phone-sized and one 641 wide is
            // not. Without a device the flag is false, however narrow the panel is.
            const bool phoneSized = props.device && props.device->width <= kPhoneWidth;
            // This starting value is the case without a device: the site fills the available area
            // at scale 1.
            WebPreviewFit fit{available, 1.0};
            if (props.device)
                fit = webPreviewFit(*props.device, available);
            auto page = props.page;
            // The key changes with the epoch, for example from "web-epoch-1" to "web-epoch-2", so
            // a restart does not carry on with the old surface. The page function is wrapped only
            // if there is one; otherwise an empty function is passed, which the surface tests for
            // before calling.
            ViewPtr surface = make<WebPreviewSurface>(
                {.key = tk::valueKey(Value(u"web-epoch-"_qs + QString::number(props.epoch))),
                 .scale = fit.scale,
                 .failure = props.failure,
                 .page = page ? std::function<ViewPtr()>([page, fit, phoneSized] {
                     return page(fit.scale, phoneSized);
                 })
                              : std::function<ViewPtr()>{}});
            ViewPtr frame = make<tk::ColoredBox>({.color = ground, .child = std::move(surface)});
            // Rounded corners mark a device frame; a site that fills the area keeps its square
            // ones.
            if (props.device)
                frame = make<tk::ClipRRect>(
                    {.borderRadius = tk::BorderRadius::circular(10), .child = std::move(frame)});
            return make<tk::Center>(
                {.child = make<tk::Padding>(
                     {.padding = tk::EdgeInsets::all(kWebFrameMargin),
                      .child = make<tk::SizedBox>({.width = fit.size.width,
                                                   .height = fit.size.height,
                                                   .child = std::move(frame)})})});
        }})}));
    return make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                             .children = std::move(column)});
}

TK_DEFINE_VIEW_FACTORY(quorl::WebPreviewSurface)
TK_DEFINE_VIEW_FACTORY(quorl::WebPreviewFrame)

} // namespace quorl
