/*
 * Supplies the visual pieces that studio screens are put together from, and two adapters that turn
 * a chrome markup loader into the forms a document and its imports need. The small pieces feed the
 * larger ones: labels, covers and state badges all end up in the recent project row, whose taps go
 * through screenButton. Pieces that take a build context read theme colours or the language from
 * it while building. The adapters share no state with the views and each keep their own copy of
 * the loader.
 */
#include "ai_ui/screens/screen_parts.h"

#include "ai_ui/screens/screen_button.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/tooltip.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <QDateTime>

namespace quorl {

namespace {

constexpr tk::Color kWhite(0xFFFFFFFF);

} // namespace

// The opaque hit test makes the whole box of `child` take the tap, including spots where the child
// paints nothing.
tk::ViewPtr screenTapArea(tk::ViewPtr child, std::function<void()> onTap)
{
    return tk::make<tk::GestureDetector>({.child = std::move(child),
                                          .behavior = tk::HitTestBehavior::opaque,
                                          .onTap = std::move(onTap)});
}

bool studioRussian(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

// Callers pass both languages at the place of use and the context decides between them. fromUtf16
// gets no length here, so both strings must end in a null character, as u"" literals do.
QString studioText(tk::BuildContext& context, const char16_t* english, const char16_t* russian)
{
    return QString::fromUtf16(studioRussian(context) ? russian : english);
}

// The ellipsis only shows once the label's width is bounded, so a label in a row needs a parent
// that limits it, as recentProjectRow does with Flexible.
tk::ViewPtr screenLabel(const QString& text, double size, tk::Color color, int weight, int maxLines)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color, .fontSize = size, .fontWeight = weight},
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = maxLines});
}

// Sets no width or height, so the caller decides the size; recentProjectRow puts it in a SizedBox
// of the thumbnail's measures. The gradient runs corner to corner, from `cover.from` at the start
// to `cover.to` at the end.
tk::ViewPtr coverBox(const CoverGradient& cover, const tk::IconData& icon, double iconSize,
                     double radius)
{
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .borderRadius = tk::BorderRadius::circular(radius),
             .gradient = tk::Gradient(tk::LinearGradient{.begin = tk::Alignment{-1, -1},
                                                         .end = tk::Alignment{1, 1},
                                                         .colors = {cover.from, cover.to}})}),
         .child = tk::make<tk::Center>(
             {.child = tk::make<tk::Icon>(
                  {.icon = icon, .size = iconSize, .color = kWhite.withOpacity(0.85)})})});
}

tk::ViewPtr projectStateBadge(tk::BuildContext& context, ProjectListItemState state)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    QString text;
    tk::Color ink;
    tk::Color ground;
    // Each case below has to set the text, both colours and the glyph. A state without a case
    // would reach the container with an empty text and glyph 0.
    char32_t glyph = 0;
    switch (state) {
    case ProjectListItemState::downloaded:
        text = studioText(context, u"On disk", u"На диске");
        ink = colors.success;
        ground = colors.success.withOpacity(0.15);
        glyph = 0xE0ED;
        break;
    // The workspace line of recentProjectRow uses this same glyph, so a change here should be
    // matched there to keep one sign for the cloud.
    case ProjectListItemState::cloudOnly:
        text = studioText(context, u"In cloud", u"В облаке");
        ink = colors.primary;
        ground = colors.primarySoft;
        glyph = 0xE088;
        break;
    case ProjectListItemState::localOnly:
        text = studioText(context, u"Local", u"Локальный");
        ink = colors.textMuted;
        ground = colors.backgroundSurface;
        glyph = 0xE11D;
        break;
    }
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(6, 2),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = ground, .borderRadius = tk::BorderRadius::circular(6)}),
         .child = tk::make<tk::Row>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .children = {tk::make<tk::Icon>(
                               {.icon = tk::IconData::lucide(glyph), .size = 11, .color = ink}),
                           tk::make<tk::SizedBox>({.width = 4}),
                           screenLabel(text, 10, ink, 700)}})});
}

// Takes no build context, so its colours are fixed and do not follow the editor theme, unlike
// those of outlineButton. The row shrinks to its content: padding 16 + 16, icon 16 and gap 8 make
// 56 plus the label, so a label 60 wide gives a button 116 wide.
tk::ViewPtr gradientButton(const tk::IconData& icon, const QString& label,
                           std::function<void()> onTap)
{
    return screenButton(
        tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(16, 0),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .borderRadius = tk::BorderRadius::circular(10),
                 .gradient = tk::Gradient(tk::LinearGradient{
                     .begin = tk::Alignment{-1, -1},
                     .end = tk::Alignment{1, 1},
                     .colors = {tk::Color(0xFF6938EF), tk::Color(0xFF9B8AFB)}})}),
             .height = 40,
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {tk::make<tk::Icon>({.icon = icon, .size = 16, .color = kWhite}),
                               tk::make<tk::SizedBox>({.width = 8}),
                               screenLabel(label, 13, kWhite, 600)}})}),
        std::move(onTap));
}

// Height, padding, corner radius, icon size and label style repeat those of gradientButton, so the
// two line up side by side; change the measures in both.
tk::ViewPtr outlineButton(tk::BuildContext& context, const tk::IconData& icon, const QString& label,
                          std::function<void()> onTap)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return screenButton(
        tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(16, 0),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .color = colors.backgroundSurface,
                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                 .borderRadius = tk::BorderRadius::circular(10)}),
             .height = 40,
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {tk::make<tk::Icon>(
                                   {.icon = icon, .size = 16, .color = colors.textSecondary}),
                               tk::make<tk::SizedBox>({.width = 8}),
                               screenLabel(label, 13, colors.textSecondary, 600)}})}),
        std::move(onTap));
}

// `title` is drawn as given, so the caller has to pass it already translated. The inner Center
// lets the icon keep its size of 24 instead of being stretched to the tile's 56.
tk::ViewPtr projectsEmptyState(tk::BuildContext& context, const QString& title)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return tk::make<tk::Padding>(
        {.padding = tk::EdgeInsets::symmetric(0, 64),
         .child = tk::make<tk::Center>(
             {.child = tk::make<tk::Column>(
                  {.mainAxisSize = tk::MainAxisSize::min,
                   .children = {
                       tk::make<tk::Container>(
                           {.decoration =
                                std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                    .color = colors.primarySoft,
                                    .borderRadius = tk::BorderRadius::circular(14)}),
                            .width = 56,
                            .height = 56,
                            .child = tk::make<tk::Center>(
                                {.child = tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE339),
                                                              .size = 24,
                                                              .color = colors.primary})})}),
                       tk::make<tk::SizedBox>({.height = 12}),
                       screenLabel(title, 15, colors.textPrimary, 700),
                   }})})});
}

// Falls back to the path when there is no usable time: 0 or a negative value returns `path` alone,
// while 1000 gives "Updated " and the label of the moment one second after the epoch. Both
// literals end in a space because the date label is appended directly.
QString updatedLine(tk::BuildContext& context, std::int64_t openedAtMs, const QString& path)
{
    if (openedAtMs <= 0)
        return path;
    return studioText(context, u"Updated ", u"Обновлён ") +
           catalogDateLabel(QDateTime::fromMSecsSinceEpoch(openedAtMs));
}

// The caller passes no build context, so a Builder supplies one and the theme and language are
// looked up whenever the row is built. The builder holds its own copy of `options`, which
// therefore need not outlive the call.
tk::ViewPtr recentProjectRow(RecentProjectRowOptions options)
{
    return tk::make<tk::Builder>({.builder = [options](tk::BuildContext& context) {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The path identifies the project throughout the row: it picks the cover's colours, goes
        // to both callbacks and stands in for a missing date.
        const QString path = options.project.path;
        // Only the name is flexible, so a long one is cut short while the gap and the badge keep
        // their width.
        std::vector<tk::ViewPtr> title{tk::make<tk::Flexible>(
            {.child = screenLabel(options.project.name, 14, colors.textPrimary, 600)})};
        // No state means no badge, and the gap is left out with it.
        if (options.state) {
            title.push_back(tk::make<tk::SizedBox>({.width = 8}));
            title.push_back(projectStateBadge(context, *options.state));
        }
        tk::ViewPtr second;
        // A workspace name takes the second line in place of the date. An empty name counts as
        // none, so the row shows the updated line, or the path, and not a cloud icon beside a
        // blank label.
        if (options.workspaceName && !options.workspaceName->isEmpty()) {
            second = tk::make<tk::Row>(
                {.children = {
                     tk::make<tk::Icon>({.icon = tk::IconData::lucide(0xE088),
                                         .size = 12,
                                         .color = colors.textMuted}),
                     tk::make<tk::SizedBox>({.width = 4}),
                     tk::make<tk::Flexible>(
                         {.child = screenLabel(*options.workspaceName, 12, colors.textMuted)})}});
        } else {
            second = screenLabel(updatedLine(context, options.project.openedAt, path), 12,
                                 colors.textMuted);
        }
        // The callbacks are copied here and again into the tap handlers, so a handler owns what it
        // calls and does not refer back to the builder's captured options.
        const auto onRemove = options.onRemove;
        const auto onOpen = options.onOpen;
        tk::ViewPtr remove = tk::make<tk::Tooltip>(
            {.message = studioText(context, u"Remove from recent", u"Убрать из недавних"),
             .child = screenButton(tk::make<tk::Padding>({.padding = tk::EdgeInsets::all(8),
                                                          .child = tk::make<tk::Icon>(
                                                              {.icon = tk::IconData::lucide(0xE1B2),
                                                               .size = 16,
                                                               .color = colors.textMuted})}),
                                   [onRemove, path] {
                                       // The remove button is drawn even when no callback was
                                       // given; a tap on it then does nothing. The check matters
                                       // because calling an empty std::function throws
                                       // std::bad_function_call.
                                       if (onRemove)
                                           onRemove(path);
                                   })});
        return screenButton(
            tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::all(10),
                 .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                     .color = colors.backgroundSurface,
                     .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                     .borderRadius = tk::BorderRadius::circular(12)}),
                 .child = tk::make<tk::Row>(
                     {.children = {tk::make<tk::SizedBox>(
                                       {.width = options.thumbWidth,
                                        .height = options.thumbHeight,
                                        .child = coverBox(coverPalette(path),
                                                          tk::IconData::lucide(0xE247), 22, 8)}),
                                   tk::make<tk::SizedBox>({.width = 14}),
                                   tk::make<tk::Expanded>(
                                       {.child = tk::make<tk::Column>(
                                            {.mainAxisSize = tk::MainAxisSize::min,
                                             .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                             .children = {tk::make<tk::Row>(
                                                              {.children = std::move(title)}),
                                                          tk::make<tk::SizedBox>({.height = 4}),
                                                          second}})}),
                                   remove}})}),
            [onOpen, path] {
                // Same rule as for removal: without an open callback the row still looks and
                // reacts like a button but opens nothing.
                if (onOpen)
                    onOpen(path);
            });
    }});
}

// Fixes `key` now and returns a loader without parameters, which asks `loader` for that document
// afresh on each call. An empty loader yields nullopt, so the caller sees a document that is
// absent and not an exception.
ChromeTextLoader chromeDocumentOf(const ChromeMarkupLoader& loader, const QString& key)
{
    return [loader, key]() -> Task<std::optional<QString>> {
        if (!loader)
            co_return std::nullopt;
        // The captures live in the closure and not in the coroutine's frame. This body reads them
        // for the last time here, before it can suspend on the load; using `loader` or `key` after
        // the co_await would need the closure to be still alive.
        auto loading = loader(key);
        co_return co_await std::move(loading);
    };
}

// The counterpart of chromeDocumentOf for imports: the path is not fixed but arrives with each
// call, and one loader serves them all.
ChromeImportLoader chromeImportsOf(const ChromeMarkupLoader& loader)
{
    return [loader](QString path) -> Task<std::optional<QString>> {
        if (!loader)
            co_return std::nullopt;
        // `path` is a by-value parameter, so it lives in the coroutine's own frame and can be
        // moved on; `loader` is a capture and is read only before the wait, as in
        // chromeDocumentOf.
        auto loading = loader(std::move(path));
        co_return co_await std::move(loading);
    };
}

} // namespace quorl
