/*
 * Shows a project's versions as a timeline on the left and a preview or compare pane on the right,
 * with a naming dialog layered on top when open. Input goes one way: a button calls a setter, the
 * setter changes one or two fields and calls setState, and the next build draws from those fields.
 * The version list is not kept in the state; versions() asks the product data each time, and the
 * timeline, the count and the pickers all go through it. The wireframe in the preview and the
 * lines in the diff are fixed samples that do not depend on the selected or compared ids.
 */
#include "ai_ui/screens/ai_version_history_screen.h"

#include "ai_ui/screens/sample_screen_parts.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "toolkit/material/popup_menu_button.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <array>

namespace quorl {

namespace {

// Each row gives removed, added and the text, in that order. The sign or the two spaces at the
// start belong to the text, as the drawing code adds none, and they keep the columns lined up in a
// monospaced font. The size in the type must match the rows: one row too many does not compile,
// one too few leaves an empty entry at the end.
constexpr std::array<SampleDiffLine, 9> kSampleDiff = {{
    {false, false, u"  #padding only:all:16"},
    {false, false, u"  #decoration color:#FFFFFF"},
    {false, false, u"  Card elevation:0"},
    {false, false, u"  Row spacing:12"},
    {true, false, u"- Text \"Conversion\" color:#888"},
    {false, true, u"+ Text \"Conversion %\" color:#29C467"},
    {false, true, u"+ Text \"78.4%\" fontSize:32 fontWeight:800"},
    {false, false, u"  SizedBox height:8"},
    {false, false, u"  Column children"},
}};

// The added and removed colours: a text colour and a background of the editor theme, the same
// pair for the stat cards and the diff lines.
struct DiffColours {
    tk::Color text;
    tk::Color background;
};

// The strong colour goes to the text and the soft one behind it. Both are read from the theme
// passed in, so a rebuild under another theme picks up its colours.
DiffColours addedColours(const QuorlColors& colors)
{
    return {colors.success, colors.successSoft};
}

DiffColours removedColours(const QuorlColors& colors)
{
    return {colors.error, colors.errorSoft};
}

// The default radius of 12 is for the large panels; the selected timeline row passes 8, the same
// radius as the button around it.
std::shared_ptr<tk::BoxDecoration> historyCard(const QuorlColors& colors, double radius = 12)
{
    return std::make_shared<tk::BoxDecoration>(
        tk::BoxDecoration::Props{.color = colors.backgroundSurface,
                                 .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                                 .borderRadius = tk::BorderRadius::circular(radius)});
}

// No width means infinity, that is, as wide as the parent allows. This suits a parent with a
// bounded width, such as the stretched column of previewPane; the bar that sits directly in a Row
// there passes 120 instead.
tk::ViewPtr wireBar(tk::Color color, std::optional<double> width, double height = 12)
{
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = color, .borderRadius = tk::BorderRadius::circular(4)}),
         .width = width.value_or(tk::kInfinity),
         .height = height});
}

// Keeps one diff line to one row: no wrapping, and an ellipsis where the text is too long. At size
// 12 and height 1.6 a row is 19.2 high. The fallback families keep the text monospaced where the
// first font is not installed.
tk::ViewPtr diffText(const QString& text, tk::Color color)
{
    return tk::make<tk::Text>(
        {.data = text,
         .style = tk::TextStyle{.color = color,
                                .fontFamily = u"SFMono-Regular"_qs,
                                .fontFamilyFallback = QStringList{u"Menlo"_qs, u"monospace"_qs},
                                .fontSize = 12,
                                .height = 1.6},
         .softWrap = false,
         .overflow = tk::TextOverflow::ellipsis,
         .maxLines = 1});
}

} // namespace

// The span points into a constant with static storage, so it stays valid for the life of the
// program. It covers the same rows that comparePane draws.
std::span<const SampleDiffLine> versionSampleDiff()
{
    return kSampleDiff;
}

std::unique_ptr<tk::StateBase> AiVersionHistoryScreen::createState() const
{
    return std::make_unique<AiVersionHistoryScreenState>();
}

// ---- State

std::vector<ProjectVersion> AiVersionHistoryScreenState::versions() const
{
    const ProductData* data = view().props().data;
    // Both a null data pointer and an unset source function give an empty list, so callers need no
    // check of their own. The result is a new vector each time, which is why the callers below may
    // move entries out of it.
    return data && data->projectVersions ? data->projectVersions() : std::vector<ProjectVersion>();
}

// Keeps the order of the source. The loop's range is a temporary that lives until the loop ends,
// so moving its entries into the result takes nothing from the product data.
std::vector<ProjectVersion> AiVersionHistoryScreenState::filteredVersions() const
{
    std::vector<ProjectVersion> shown;
    for (ProjectVersion& version : versions()) {
        // Without a filter the first half is true and the version passes; the dereference on the
        // right is reached only when a kind is set.
        if (!m_kindFilter || version.kind == *m_kindFilter)
            shown.push_back(std::move(version));
    }
    return shown;
}

// Looks the id up afresh on each call, so a selection whose version is no longer listed gives
// nullopt rather than an old copy. With duplicate ids the first one is returned.
std::optional<ProjectVersion> AiVersionHistoryScreenState::selectedVersion() const
{
    for (ProjectVersion& version : versions()) {
        // The move has to be written out: version is a reference to an element of the temporary
        // list, and a plain return would copy it.
        if (version.id == m_selectedId)
            return std::move(version);
    }
    return std::nullopt;
}

// Narrows the timeline only. The selected id stays as it is even when its row is filtered out, so
// the row is highlighted again once the filter lets it back in.
void AiVersionHistoryScreenState::setKindFilter(std::optional<VersionKind> kind)
{
    m_kindFilter = kind;
    setState();
}

// Also leaves compare mode, so a click in the timeline brings up the preview whichever pane was
// open.
void AiVersionHistoryScreenState::selectVersion(const QString& id)
{
    m_selectedId = id;
    m_compareMode = false;
    setState();
}

// The selected id and the two compared ids are left alone, so switching to the preview and back
// keeps the choice in both pickers.
void AiVersionHistoryScreenState::setCompareMode(bool compare)
{
    m_compareMode = compare;
    setState();
}

// Only raises the flag; the dialog itself appears when the next nativeBody adds its layer.
void AiVersionHistoryScreenState::openNaming()
{
    m_namingOpen = true;
    setState();
}

void AiVersionHistoryScreenState::closeNaming()
{
    m_namingOpen = false;
    setState();
}

// The two sides are set independently: choosing one never changes the other, and the same id may
// stand in both.
void AiVersionHistoryScreenState::setCompareFrom(const QString& id)
{
    m_compareFrom = id;
    setState();
}

void AiVersionHistoryScreenState::setCompareTo(const QString& id)
{
    m_compareTo = id;
    setState();
}

// ---- Views

tk::ViewPtr AiVersionHistoryScreenState::build(tk::BuildContext& context)
{
    // The native body is passed as a callback, so it is built with the context it is given there
    // and not with the one of this method.
    return sampleChromeScreen(context, view().props().chromeLoader, u"chrome/version_history"_qs,
                              [this](tk::BuildContext& c) { return nativeBody(c); });
}

tk::ViewPtr AiVersionHistoryScreenState::nativeBody(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Both pills read the same flag, one of them negated, so exactly one is lit at a time.
    const tk::ViewPtr toggle = tk::make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .children = {samplePill(
                          context, studioText(context, u"Preview", u"Превью"), !m_compareMode,
                          [this] { setCompareMode(false); }, 0xE0BA),
                      sampleGap(6),
                      samplePill(
                          context, studioText(context, u"Compare", u"Сравнить"), m_compareMode,
                          [this] { setCompareMode(true); }, 0xE359)}});
    const tk::ViewPtr restoreBar = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(20, 12),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border = tk::Border::only(tk::BorderSide{.color = colors.border})}),
         .child = tk::make<tk::Row>(
             {.children = {
                  sampleIcon(0xE148, 15, colors.textMuted), sampleGap(10),
                  tk::make<tk::Expanded>(
                      {.child =
                           screenLabel(studioText(context,
                                                  u"Restoring will create a new version from this "
                                                  u"snapshot.",
                                                  u"Восстановление создаст новую версию из этого "
                                                  u"снимка."),
                                       12, colors.textMuted)}),
                  sampleGap(12),
                  tk::make<QuorlButton>({.label = studioText(context, u"Restore this version",
                                                             u"Восстановить эту версию"),
                                         .onPressed = [] {},
                                         .variant = QuorlButtonVariant::primary})}})});
    // The bar with the toggle has a fixed height of 56 and the restore bar takes what it needs;
    // the Expanded between them gets the rest. That gives the scroll view a bounded height, so the
    // pane scrolls while both bars stay in place in either mode.
    const tk::ViewPtr main = tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             tk::make<tk::Container>(
                 {.alignment = tk::Alignment::centerRight(),
                  .padding = tk::EdgeInsets::symmetric(20, 0),
                  .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                      .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                                 tk::BorderSide{.color = colors.border})}),
                  .height = 56,
                  .child = toggle}),
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::SingleChildScrollView>(
                      {.padding = tk::EdgeInsets::all(24),
                       .child = m_compareMode ? comparePane(context) : previewPane(context)})}),
             restoreBar,
         }});
    // The timeline keeps its width of 368 and the main column takes what is left: in a window 1280
    // wide that is 912.
    std::vector<tk::ViewPtr> layers = {tk::make<tk::Row>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {tk::make<tk::SizedBox>({.width = 368, .child = timeline(context)}),
                      tk::make<tk::Expanded>({.child = main})}})};
    // Added last because a Stack paints its children in order, and the dialog has to lie over the
    // timeline and the pane. With the expand fit it gets the whole area of the screen.
    if (m_namingOpen)
        layers.push_back(namingDialog(context));
    return tk::make<tk::Container>({.color = colors.backgroundPage,
                                    .child = tk::make<tk::Stack>({.fit = tk::StackFit::expand,
                                                                  .children = std::move(layers)})});
}

// Builds the rows first and then the panel around them. The rows come from the filtered list,
// while the count in the heading comes from the full one.
tk::ViewPtr AiVersionHistoryScreenState::timeline(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const std::vector<ProjectVersion> shown = filteredVersions();
    std::vector<tk::ViewPtr> entries;
    for (const ProjectVersion& version : shown) {
        // The outer button selects the version and the inner one opens the naming dialog. A
        // version without a name shows its id, so no row is left blank. Only the selected row has
        // a decoration; the others pass null. The outer closure copies the id because the list it
        // comes from is gone when this method returns.
        entries.push_back(screenButton(
            tk::make<tk::Container>(
                {.padding = tk::EdgeInsets::symmetric(12, 10),
                 .decoration = version.id == m_selectedId ? historyCard(colors, 8) : nullptr,
                 .child = tk::make<tk::Row>(
                     {.children = {tk::make<tk::Expanded>(
                                       {.child = screenLabel(version.name.isEmpty() ? version.id
                                                                                    : version.name,
                                                             13, colors.textPrimary, 600)}),
                                   screenButton(
                                       sampleIcon(0xE17F, 13, colors.textMuted),
                                       [this] { openNaming(); }, 6)}})}),
            [this, id = version.id] { selectVersion(id); }, 8));
    }
    // The lambda may capture by reference since it is called only while this method runs; the tap
    // closure inside it runs later and so copies the kind. Two empty optionals compare equal,
    // which is what lights "All" when no filter is set.
    const auto filter = [&](const char16_t* en, const char16_t* ru,
                            std::optional<VersionKind> kind) {
        return samplePill(context, studioText(context, en, ru), m_kindFilter == kind,
                          [this, kind] { setKindFilter(kind); });
    };
    // Title and filter pills stay in place and only the entries scroll, as only they are inside
    // the Expanded. The number in the title ignores the filter: with five versions, two of them
    // manual, "Named" shows two rows and the title still says 5.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(20),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border =
                 tk::Border::only(tk::BorderSide::none(), tk::BorderSide{.color = colors.border})}),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {
                  tk::make<tk::Row>(
                      {.children = {sampleIcon(0xE1F5, 18, colors.primary), sampleGap(8),
                                    screenLabel(
                                        studioText(context, u"Version history", u"История версий"),
                                        16, colors.textPrimary, 700),
                                    sampleGap(6),
                                    screenLabel(u"· "_qs + QString::number(versions().size()), 14,
                                                colors.textMuted, 500)}}),
                  sampleGap(0, 14),
                  tk::make<tk::Row>(
                      {.children = {filter(u"All", u"Все", std::nullopt), sampleGap(6),
                                    filter(u"Named", u"Именованные", VersionKind::manual),
                                    sampleGap(6),
                                    filter(u"Auto", u"Авто", VersionKind::automatic)}}),
                  sampleGap(0, 14),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::SingleChildScrollView>(
                           {.child = tk::make<tk::Column>(
                                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(entries)})})}),
              }})});
}

// Draws a wireframe of a page from plain boxes. It reads nothing but the theme's colours, so
// selecting another version leaves the picture the same.
tk::ViewPtr AiVersionHistoryScreenState::previewPane(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // A lambda and not one shared view, so each of the three places in the row gets a view of its
    // own.
    const auto dot = [&] {
        return tk::make<tk::Container>(
            {.decoration = std::make_shared<tk::BoxDecoration>(
                 tk::BoxDecoration::Props{.color = colors.border, .shape = tk::BoxShape::circle}),
             .width = 8,
             .height = 8});
    };
    // The Expanded gives the three tiles equal widths: in a row 800 wide, (800 - 2 * 12) / 3 =
    // 258.67 each. The accent changes the border's colour and thickness but not the height of 80.
    const auto tile = [&](bool accent) {
        return tk::make<tk::Expanded>(
            {.child = tk::make<tk::Container>(
                 {.decoration = std::make_shared<tk::BoxDecoration>(
                      tk::BoxDecoration::Props{.color = colors.backgroundPage,
                                               .border = tk::Border::all(tk::BorderSide{
                                                   .color = accent ? colors.primary : colors.border,
                                                   .width = accent ? 2.0 : 1.0}),
                                               .borderRadius = tk::BorderRadius::circular(8)}),
                  .height = 80})});
    };
    // The third constraint is a minimum height: the card is at least 400 high even though its
    // content is shorter, and could still grow, as it sits in a scroll view.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(24),
         .decoration = historyCard(colors),
         .constraints = tk::BoxConstraints{0, tk::kInfinity, 400, tk::kInfinity},
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {
                  tk::make<tk::Row>({.children = {dot(), sampleGap(6), dot(), sampleGap(6), dot(),
                                                  sampleGap(14), wireBar(colors.border, 120.0)}}),
                  sampleGap(0, 28), wireBar(colors.border, std::nullopt, 18), sampleGap(0, 12),
                  wireBar(colors.border, 320.0), sampleGap(0, 28),
                  tk::make<tk::Row>({.children = {tile(true), sampleGap(12), tile(false),
                                                  sampleGap(12), tile(false)}})}})});
}

// Serves both sides of the comparison. The id is only the text shown on the closed picker, while
// the flag decides which field a choice is written to; a caller has to pass a matching pair, as
// comparePane does with m_compareFrom and true.
tk::ViewPtr AiVersionHistoryScreenState::picker(tk::BuildContext& context, const QString& label,
                                                const QString& id, bool from)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return tk::make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .children = {
             screenLabel(label, 12, colors.textMuted, 600),
             sampleGap(8),
             tk::make<tk::PopupMenuButton>(
                 {.itemBuilder =
                      [this](tk::BuildContext&) {
                          // The items come from the full list, not the filtered one, so a version
                          // hidden by the timeline's filter can still be compared. Each item shows
                          // and carries the id, even for a named version, so the picker's label
                          // afterwards reads the same as the item chosen.
                          std::vector<tk::PopupMenuItem> items;
                          for (const ProjectVersion& version : versions())
                              items.push_back({.value = Value(version.id),
                                               .child = tk::make<tk::Text>({.data = version.id})});
                          return items;
                      },
                  .onSelected =
                      [this, from](const Value& value) {
                          // The flag is captured by value because the choice is made long after
                          // picker has returned.
                          if (from)
                              setCompareFrom(value.toString());
                          else
                              setCompareTo(value.toString());
                      },
                  .child = tk::make<tk::Container>(
                      {.padding = tk::EdgeInsets::symmetric(10, 6),
                       .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                           .color = colors.backgroundPage,
                           .border = tk::Border::all(tk::BorderSide{.color = colors.border}),
                           .borderRadius = tk::BorderRadius::circular(8)}),
                       .child = tk::make<tk::Row>(
                           {.mainAxisSize = tk::MainAxisSize::min,
                            .children = {screenLabel(id, 13, colors.textPrimary, 600), sampleGap(6),
                                         sampleIcon(0xE06D, 14, colors.textMuted)}})})}),
         }});
}

// Stacks three parts: the two pickers, the two stat cards and the list of changes. The colours are
// looked up once here, so a stat card and the diff lines of the same sort match.
tk::ViewPtr AiVersionHistoryScreenState::comparePane(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const DiffColours added = addedColours(colors);
    const DiffColours removed = removedColours(colors);
    const auto stat = [&](const QString& text, const DiffColours& c) {
        return tk::make<tk::Expanded>(
            {.child = tk::make<tk::Container>(
                 {.padding = tk::EdgeInsets::all(14),
                  .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                      .color = c.background, .borderRadius = tk::BorderRadius::circular(10)}),
                  .child = screenLabel(text, 14, c.text, 700)})});
    };
    std::vector<tk::ViewPtr> lines;
    for (const SampleDiffLine& line : kSampleDiff) {
        // Removed is tested before added, so a row with both flags would look removed. A row with
        // neither gets no value, and below that means no background and the secondary text colour.
        // The explicit optional around added is needed, as a plain DiffColours and nullopt have no
        // common type. In the sample the fifth row takes the removed pair, the next two the added
        // pair and the other six none.
        const std::optional<DiffColours> look = line.removed ? std::optional(removed)
                                                : line.added ? std::optional(added)
                                                             : std::nullopt;
        // The side padding is inside the coloured container, and the card around the list has no
        // side padding of its own. The tint therefore runs from edge to edge while the text stays
        // 12 in; for the same reason the "Changes" heading brings its own padding of 16.
        lines.push_back(
            tk::make<tk::Container>({.padding = tk::EdgeInsets::symmetric(12, 0),
                                     .color = look ? std::optional(look->background) : std::nullopt,
                                     .child = diffText(QString::fromUtf16(line.text),
                                                       look ? look->text : colors.textSecondary)}));
    }
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             tk::make<tk::Container>(
                 {.padding = tk::EdgeInsets::all(16),
                  .decoration = historyCard(colors),
                  .child = tk::make<tk::Row>(
                      {.children = {picker(context, studioText(context, u"From", u"Откуда"),
                                           m_compareFrom, true),
                                    sampleGap(12), sampleIcon(0xE049, 14, colors.textMuted),
                                    sampleGap(12),
                                    picker(context, studioText(context, u"To", u"Куда"),
                                           m_compareTo, false)}})}),
             sampleGap(0, 14),
             tk::make<tk::Row>(
                 {.children = {stat(studioText(context, u"+0 added", u"+0 добавлено"), added),
                               sampleGap(12),
                               stat(studioText(context, u"-0 removed", u"-0 удалено"), removed)}}),
             sampleGap(0, 14),
             tk::make<tk::Container>(
                 {.padding = tk::EdgeInsets::symmetric(0, 14),
                  .decoration = historyCard(colors),
                  .child = tk::make<tk::Column>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .children = {tk::make<tk::Padding>(
                                        {.padding = tk::EdgeInsets::symmetric(16, 0),
                                         .child = tk::make<tk::Row>(
                                             {.children = {sampleIcon(0xE359, 15, colors.primary),
                                                           sampleGap(8),
                                                           screenLabel(
                                                               studioText(context, u"Changes",
                                                                          u"Изменения"),
                                                               14, colors.textPrimary, 700)}})}),
                                    sampleGap(0, 12),
                                    tk::make<tk::Container>({.color = colors.border, .height = 1}),
                                    sampleGap(0, 8),
                                    tk::make<tk::Column>(
                                        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                         .children = std::move(lines)})}})}),
         }});
}

// Built only while m_namingOpen is set. The column takes the minimum main size, so the dialog is
// as high as its content and does not stretch over the screen.
tk::ViewPtr AiVersionHistoryScreenState::namingDialog(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // One callback goes to the header, to both buttons and to the modal itself. Whichever calls
    // it, the flag is cleared and the next build leaves the layer out.
    const auto close = [this] { closeNaming(); };
    return sampleModal(
        context, 440,
        tk::make<tk::Column>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children =
                 {
                     sampleModalHeader(context, 0xE17F,
                                       studioText(context, u"Name this version", u"Назвать версию"),
                                       close),
                     sampleGap(0, 10),
                     screenLabel(
                         studioText(context,
                                    u"Give this snapshot a meaningful name so you can find "
                                    u"it later.",
                                    u"Дайте снимку понятное имя, чтобы легко найти его позже."),
                         13, colors.textMuted, 400, 3),
                     sampleGap(0, 18),
                     screenLabel(studioText(context, u"Version name", u"Название версии"), 12,
                                 colors.textSecondary, 600),
                     sampleGap(0, 6),
                     sampleFieldBox(context, studioText(context, u"e.g. Before palette change",
                                                        u"например, Перед сменой палитры")),
                     sampleGap(0, 22),
                     tk::make<tk::Row>(
                         {.mainAxisAlignment = tk::MainAxisAlignment::end,
                          .children = {tk::make<QuorlButton>(
                                           {.label = studioText(context, u"Cancel", u"Отмена"),
                                            .onPressed = close,
                                            .variant = QuorlButtonVariant::secondary}),
                                       sampleGap(10),
                                       tk::make<QuorlButton>({.label =
                                                                  studioText(context, u"Save name",
                                                                             u"Сохранить название"),
                                                              .onPressed = close,
                                                              .variant =
                                                                  QuorlButtonVariant::primary})}}),
                 }}),
        close);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiVersionHistoryScreen)
