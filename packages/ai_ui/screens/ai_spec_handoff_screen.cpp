/*
 * Draws a sample landing page whose parts can be clicked, with an inspector beside it that lists
 * the specification of the selected part. A string key ties the two together: a tap on the canvas
 * selects it, and the panel and the copy action use it to find the spec rows and the CSS in two
 * tables matched by position. The selection, the redlines switch and the toast flag live in the
 * screen's state, and each change to them calls setState. The figures are fixed text, not measured
 * from the drawn page, so the page and the tables have to be edited together.
 */
#include "ai_ui/screens/ai_spec_handoff_screen.h"

#include "ai_ui/screens/sample_screen_parts.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_parts.h"

#include "design_tokens/quorl_editor_theme.h"

#include "base/log_sink.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/gradient.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <array>

namespace quorl {

namespace {

// Colours are written alpha first, then red, green and blue. The selected outline is opaque (FF),
// while the redline one has alpha 66, which is 102 of 255 or 40%, so the selection still stands
// out when the redlines are on.
constexpr tk::Color kSelectedOutline{0xFFE35B5B};
constexpr tk::Color kRedlineOutline{0x669B8AFB};
constexpr tk::Color kDesignFill{0xFF0E0826};
// Used for the mock's button, for the start of the logo gradient and for the button's Fill swatch
// in specTable. The same colour is typed as the text #6938EF in that row and in the CSS, and those
// copies don't follow a change here.
constexpr tk::Color kDesignAccent{0xFF6938EF};
// Alpha 8C is 140 of 255, about 0.55, so this is white at 55%. The subheading is drawn with the
// same value, written out separately.
constexpr tk::Color kNavText{0x8CFFFFFF};

// Builds one inspector line from literals. A null token becomes an empty optional, so shownValue()
// adds no separator, and leaving out the colour means specPanel draws no swatch.
SpecRow specRow(const char16_t* label, const char16_t* value, const char16_t* token = nullptr,
                std::optional<tk::Color> color = std::nullopt)
{
    return {QString::fromUtf16(label), QString::fromUtf16(value),
            token ? std::optional(QString::fromUtf16(token)) : std::nullopt, color};
}

// The inspector's data, one entry per key and in the order of specHandoffKeys(), because lookups
// go by index: moving an entry here without moving its key and its CSS would show one element's
// rows under another's name. The table is built on the first call and lives until the program
// ends, so references and pointers into it stay valid.
const std::array<SpecElement, 4>& specTable()
{
    // Rows that name a colour carry a swatch; sizes, spacing, type and radii do not.
    static const std::array<SpecElement, 4> table = {{
        {u"Heading · H1"_qs,
         0xE198,
         u"<h1.hero-title>"_qs,
         {{u"Size · Position"_qs,
           0xE121,
           {specRow(u"Size", u"444 × 32 px"), specRow(u"Position", u"X 24 · Y 80")}},
          {u"Spacing"_qs, 0xE3DD, {specRow(u"Margin", u"0 0 8px", u"--sp-2 · 8px")}},
          {u"Typography"_qs,
           0xE285,
           {specRow(u"Font", u"Inter"), specRow(u"Size", u"26px"),
            specRow(u"Weight", u"700 · Bold"), specRow(u"Line height", u"1.15 · 30px"),
            specRow(u"Tracking", u"-0.4px")}},
          {u"Color"_qs,
           0xE1DD,
           {specRow(u"Fill", u"#FFFFFF", u"--text-on-dark", tk::Color(0xFFFFFFFF))}}}},
        {u"Subheading · body"_qs,
         0xE185,
         u"<p.hero-sub>"_qs,
         {{u"Size · Position"_qs,
           0xE121,
           {specRow(u"Size", u"444 × 44 px"), specRow(u"Position", u"X 24 · Y 120")}},
          {u"Typography"_qs,
           0xE285,
           {specRow(u"Font", u"Inter"), specRow(u"Size", u"15px", u"--fs-md"),
            specRow(u"Weight", u"400 · Regular"), specRow(u"Line height", u"1.5 · 22px")}},
          {u"Color"_qs,
           0xE1DD,
           {specRow(u"Text", u"rgba(255,255,255,.55)", u"--text-muted-on-dark",
                    tk::Color(0x8CFFFFFF))}}}},
        {u"Button · primary"_qs,
         0xE120,
         u"<button.btn-primary>"_qs,
         {{u"Size · Position"_qs,
           0xE121,
           {specRow(u"Size", u"156 × 40 px"), specRow(u"Position", u"X 24 · Y 188")}},
          {u"Spacing"_qs, 0xE3DD, {specRow(u"Padding", u"0 22px", u"--sp-5 · 22px")}},
          {u"Typography"_qs,
           0xE285,
           {specRow(u"Font", u"Inter"), specRow(u"Size", u"15px", u"--fs-md"),
            specRow(u"Weight", u"600 · Semibold")}},
          {u"Color · Shape"_qs,
           0xE1DD,
           {specRow(u"Fill", u"#6938EF", u"--primary-pressed", kDesignAccent),
            specRow(u"Text", u"#FFFFFF", u"--on-primary", tk::Color(0xFFFFFFFF)),
            specRow(u"Radius", u"8px", u"--rad-md · 8px")}}}},
        {u"Card · Pricing tier"_qs,
         0xE0FF,
         u"<div.pricing-card>"_qs,
         {{u"Size · Position"_qs,
           0xE121,
           {specRow(u"Size", u"200 × 132 px"), specRow(u"Position", u"X 24 · Y 260")}},
          {u"Spacing"_qs,
           0xE3DD,
           {specRow(u"Padding", u"16px", u"--sp-4 · 16px"),
            specRow(u"Grid gap", u"16px", u"--sp-4 · 16px")}},
          {u"Color · Shape"_qs,
           0xE1DD,
           {specRow(u"Fill", u"5% white", u"surface-card", tk::Color(0x0DFFFFFF)),
            specRow(u"Border", u"1px · 8% white", u"border-soft", tk::Color(0x14FFFFFF)),
            specRow(u"Radius", u"12px", u"--rad-lg · 12px")}}}},
    }};
    return table;
}

// The prepared CSS, in the keys' order: each text is its lines joined by a line feed, with no
// line feed after the closing brace.
constexpr std::array<const char16_t*, 4> kSpecCss = {
    u".hero-title {\n"
    u"  font: 700 26px/1.15 Inter;\n"
    u"  letter-spacing: -0.4px;\n"
    u"  color: #FFFFFF;\n"
    u"  margin: 0 0 var(--sp-2);\n"
    u"}",
    u".hero-sub {\n"
    u"  font: 400 var(--fs-md)/1.5 Inter;\n"
    u"  color: rgba(255,255,255,.55);\n"
    u"  margin-top: var(--sp-2);\n"
    u"}",
    u".btn-primary {\n"
    u"  padding: 0 22px;\n"
    u"  height: 40px;\n"
    u"  font: 600 var(--fs-md) Inter;\n"
    u"  background: var(--primary-pressed); /* #6938EF */\n"
    u"  color: var(--on-primary);\n"
    u"  border-radius: var(--rad-md);\n"
    u"}",
    u".pricing-card {\n"
    u"  padding: var(--sp-4);\n"
    u"  background: rgba(255,255,255,.05);\n"
    u"  border: 1px solid rgba(255,255,255,.08);\n"
    u"  border-radius: var(--rad-lg);\n"
    u"}",
};

// Position of the key in the order shared by specTable() and kSpecCss, or -1 for an unknown key;
// callers must test for -1 before indexing. For example "cta" gives 2, which leads to the "Button
// · primary" entry and the .btn-primary rule. The comparison is exact, so case matters.
int specIndex(QStringView key)
{
    const std::span<const QString> keys = specHandoffKeys();
    for (int i = 0; i < int(keys.size()); ++i) {
        if (keys[i] == key)
            return i;
    }
    return -1;
}

// Common box for fills, swatches, pills and cards. Without an outline the border is left unset and
// the width has no effect. A radius far larger than the box, such as the 999 of the badges, gives
// fully rounded ends.
std::shared_ptr<tk::BoxDecoration> specBox(tk::Color color, std::optional<tk::Color> outline,
                                           double radius, double width = 1)
{
    tk::BoxDecoration::Props props{.color = color,
                                   .borderRadius = tk::BorderRadius::circular(radius)};
    if (outline)
        props.border = tk::Border::all(tk::BorderSide{.color = *outline, .width = width});
    return std::make_shared<tk::BoxDecoration>(std::move(props));
}

// The export format row: "json" or "spec", kept while the inspector is shown.
class ExportFormatRow final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(ExportFormatRow)
    explicit ExportFormatRow(Props props)
        : tk::StatefulView(props.key)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

// Holds the chosen format itself, so a tap on a pill calls setState on this row's state and not on
// the screen's, and the screen's selection and flags are untouched.
class ExportFormatRowState final : public tk::State<ExportFormatRow> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // Makes one pill, highlighted when its key equals m_format, so one of the two is lit at a
        // time. The helper may capture by reference because it is used up within this build.
        const auto option = [&](const QString& key, char32_t icon, const QString& label) {
            return samplePill(
                context, label, m_format == key,
                [this, key] {
                    // The tap handler runs long after build has returned, when the temporary
                    // string behind the key reference is gone, so it has to hold its own copy of
                    // the key.
                    m_format = key;
                    setState();
                },
                icon, true, true);
        };
        return tk::make<tk::Row>(
            {.children = {option(u"json"_qs, 0xE36B, u"W3C JSON"_qs), sampleGap(8),
                          option(u"spec"_qs, 0xE0CC,
                                 studioText(context, u"Redline spec", u"Редлайн-спецификация"))}});
    }

private:
    // Must be one of the keys passed to option() in build, or neither pill would be highlighted at
    // the start.
    QString m_format = u"json"_qs;
};

// Defined after ExportFormatRowState and not inside the view class, since make_unique needs the
// complete state type.
std::unique_ptr<tk::StateBase> ExportFormatRow::createState() const
{
    return std::make_unique<ExportFormatRowState>();
}

} // namespace

// ---- The sample data

QString SpecRow::shownValue() const
{
    // Joins value and token for display: "26px" without a token stays as it is, while "15px" with
    // "--fs-md" becomes "15px · --fs-md". A token may carry its own size, so "0 0 8px" with
    // "--sp-2 · 8px" reads "0 0 8px · --sp-2 · 8px".
    return token ? value + u" · "_qs + *token : value;
}

// The order here is the master order for specTable() and kSpecCss, and the strings are the ones
// mockDesign passes to inspectable(). A new element needs an entry in all three arrays, each of
// which has a fixed size of four. The span refers to a static array, so callers may keep it.
std::span<const QString> specHandoffKeys()
{
    static const std::array<QString, 4> keys = {u"title"_qs, u"sub"_qs, u"cta"_qs, u"card"_qs};
    return keys;
}

// Returns null for an unknown key, which select() uses as its validity test. Any other result
// points into the static table: the caller doesn't own it and may hold on to it.
const SpecElement* specHandoffElement(QStringView key)
{
    const int index = specIndex(key);
    return index < 0 ? nullptr : &specTable()[std::size_t(index)];
}

// Returns a fresh string with the prepared rule, or an empty one for an unknown key. The text
// comes from kSpecCss and is not generated from the spec rows, so a changed value has to be edited
// in both places.
QString specHandoffCss(QStringView key)
{
    const int index = specIndex(key);
    return index < 0 ? QString() : QString::fromUtf16(kSpecCss[std::size_t(index)]);
}

// ---- The screen

std::unique_ptr<tk::StateBase> AiSpecHandoffScreen::createState() const
{
    return std::make_unique<AiSpecHandoffScreenState>();
}

// Called by the tap handlers that inspectable() installs. After it, both the canvas outlines and
// the inspector follow the new key on the next build.
void AiSpecHandoffScreenState::select(const QString& key)
{
    // An unknown key leaves the old selection in place. This guard matters because specPanel
    // dereferences the lookup result for m_selectedKey without a null check.
    if (!specHandoffElement(key))
        return;
    m_selectedKey = key;
    setState();
}

// Flips the faint outlines that inspectable() draws around unselected elements. The selected
// element keeps its strong outline either way.
void AiSpecHandoffScreenState::toggleRedlines()
{
    m_redlines = !m_redlines;
    setState();
}

// Writes the selected element's CSS to the clipboard and then raises the toast. The write comes
// first so that a missing clipboard can end the call with a warning in the log and no message of
// success on screen.
void AiSpecHandoffScreenState::copyAsCss()
{
    const QString css = specHandoffCss(m_selectedKey);
    if (!css.isEmpty()) {
        tk::Clipboard* clipboard = tk::Binding::current().clipboard();
        // The binding hands out a pointer that can be null, so it is tested before use. The
        // warning names the selected key, which tells a reader of the log which element was being
        // copied.
        if (!clipboard) {
            // Saying "copied" when nothing was copied would mislead: the toast waits for a write.
            const QString line = u"spec handoff: no clipboard to copy the CSS of \""_qs +
                                 m_selectedKey + u"\" to"_qs;
            logEvent(LogLevel::Warning, u"studio", line);
            return;
        }
        clipboard->setText(css);
    }
    // The toast needs the state's place in the tree, so an unmounted state stops here. The CSS has
    // already been written by then and stays on the clipboard.
    if (!mounted())
        return;
    // The helper reports through the callback whether the toast is to be visible, and nativeBody
    // adds or leaves out the toast layer according to the flag. The callback changes this state,
    // so it relies on the state still being alive when it runs.
    showSampleToast(anchor(), [this](bool shown) {
        m_showCopied = shown;
        setState();
    });
}

// Gives the helper the loader, the chrome document's name and a callback for the native body.
// Since the native body is passed as a callback, its tree is built when the helper asks for it and
// not in advance.
tk::ViewPtr AiSpecHandoffScreenState::build(tk::BuildContext& context)
{
    return sampleChromeScreen(context, view().props().chromeLoader, u"chrome/spec_handoff"_qs,
                              [this](tk::BuildContext& c) { return nativeBody(c); });
}

// Lays out the native screen: a top bar, and below it the canvas beside the inspector, with the
// toast as an optional layer above. Both halves read m_selectedKey during the same build, so the
// outline and the panel can't disagree.
tk::ViewPtr AiSpecHandoffScreenState::nativeBody(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // One ink for the chip's icon and its label, so that both change together with the switch.
    const tk::Color chipInk = m_redlines ? colors.primary : colors.textSecondary;
    // The whole chip is the button: the switch inside gets m_redlines to display and no handler of
    // its own, so a tap anywhere on the chip goes through toggleRedlines(). The container's fill
    // and outline ease over 150 ms, while the ink is passed to its children directly and is not
    // part of that animation.
    const tk::ViewPtr redlinesChip = screenButton(
        tk::make<tk::AnimatedContainer>(
            {.padding = tk::EdgeInsets::symmetric(10, 0),
             .decoration = specBox(m_redlines ? colors.backgroundHover : colors.backgroundSurface,
                                   m_redlines ? colors.primary.withOpacity(0.5) : colors.border, 8),
             .height = 34,
             .child = tk::make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {sampleIcon(0xE14B, 14, chipInk), sampleGap(6),
                               screenLabel(studioText(context, u"Redlines", u"Размеры"), 12,
                                           chipInk, 600),
                               sampleGap(8),
                               sampleSwitch(m_redlines, {.width = 32,
                                                         .height = 18,
                                                         .knob = 14,
                                                         .onTrack = colors.primaryPressed,
                                                         .offTrack = colors.primaryUnfocused})}}),
             .animation = {.duration = Duration::fromMilliseconds(150)}}),
        [this] { toggleRedlines(); }, 8);
    // The strip stays at the top and the design below it scrolls. The mock has a fixed width of
    // 700, so the Center places it in the middle when the canvas is wider.
    const tk::ViewPtr canvas = tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             sampleCanvasStrip(
                 context, u"acme-landing.quorl.app"_qs,
                 {tk::make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {sampleIcon(0xE120, 13, colors.primary), sampleGap(6),
                                    screenLabel(studioText(context, u"Click to inspect",
                                                           u"Нажмите для инспекции"),
                                                12, colors.primary, 500)}}),
                  screenLabel(u"100%"_qs, 12, colors.textMuted, 600)}),
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::SingleChildScrollView>(
                      {.padding = tk::EdgeInsets::all(32),
                       .child = tk::make<tk::Center>({.child = mockDesign(context)})})}),
         }});
    // The main layout is the first layer, so it lies at the bottom of the stack. In the lower row
    // the inspector takes a fixed 360 and the Expanded canvas gets whatever width remains.
    std::vector<tk::ViewPtr> layers = {tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             sampleTopBar(
                 context, u"Acme Landing · v2"_qs, u"v2.0"_qs,
                 studioText(context, u"Ready for handoff", u"Готово к передаче"),
                 {redlinesChip,
                  sampleOutlinedButton(context, 0xE156,
                                       studioText(context, u"Share link", u"Поделиться"), [] {}),
                  samplePrimaryButton(context, 0xE0B2, studioText(context, u"Export", u"Экспорт"),
                                      [] {})}),
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::Row>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                       .children = {tk::make<tk::Expanded>({.child = canvas}),
                                    tk::make<tk::SizedBox>(
                                        {.width = 360, .child = specPanel(context)})}})}),
         }})};
    // Added after the main layout because later children of the stack are painted over earlier
    // ones; placed first, the toast would be hidden behind the canvas and the panel.
    if (m_showCopied)
        layers.push_back(sampleToast(
            context, studioText(context, u"CSS copied to clipboard", u"CSS скопирован в буфер")));
    return tk::make<tk::Container>({.color = colors.backgroundPage,
                                    .child = tk::make<tk::Stack>({.fit = tk::StackFit::expand,
                                                                  .children = std::move(layers)})});
}

// Wraps a part of the mock so that a tap selects its key. Several parts may share a key, as the
// pricing cards do, and then they are outlined together. The key should be one from
// specHandoffKeys(), since select() ignores others.
tk::ViewPtr AiSpecHandoffScreenState::inspectable(const QString& key, tk::ViewPtr content)
{
    // The outline changes at once with the selection: no transition.
    const bool selected = key == m_selectedKey;
    // Stays null when the element is neither selected nor shown by the redlines, so nothing is
    // drawn. Selection wins over redlines: with "title" selected and redlines on, the heading gets
    // the 2 px opaque outline and the other parts the 1 px faint one.
    tk::DecorationPtr outline;
    if (selected || m_redlines)
        outline = std::make_shared<tk::BoxDecoration>(
            tk::BoxDecoration::Props{.border = tk::Border::all(tk::BorderSide{
                                         .color = selected ? kSelectedOutline : kRedlineOutline,
                                         .width = selected ? 2.0 : 1.0}),
                                     .borderRadius = tk::BorderRadius::circular(4)});
    // The outline is a foreground decoration, so the content's own fill, such as the button's,
    // can't cover it. Opaque hit testing makes blank areas inside the element respond too, not
    // just its glyphs. The handler copies the key because it outlives this call.
    return tk::make<tk::MouseRegion>(
        {.cursor = tk::MouseCursor::click,
         .child = tk::make<tk::GestureDetector>(
             {.child = tk::make<tk::Container>(
                  {.foregroundDecoration = outline, .child = std::move(content)}),
              .behavior = tk::HitTestBehavior::opaque,
              .onTap = [this, key] { select(key); }})});
}

// Draws the sample page that the spec table describes. Font sizes, weights, paddings and radii are
// literals here and again in specTable() and kSpecCss: the button's 22 padding, 40 height and 8
// radius, for instance, appear in its rows as "0 22px", "156 × 40 px" and "8px".
tk::ViewPtr AiSpecHandoffScreenState::mockDesign(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const auto text = [&](const char16_t* en, const char16_t* ru) {
        return studioText(context, en, ru);
    };
    // With srcIn the gradient shows where the label has coverage, so the white of "Acme" serves as
    // a mask and must stay opaque to keep the gradient at full strength. The Spacer then takes the
    // free width and pushes the links to the right.
    std::vector<tk::ViewPtr> header = {
        tk::make<tk::ShaderMask>(
            {.gradient =
                 tk::Gradient(tk::LinearGradient{.begin = tk::Alignment::topLeft(),
                                                 .end = tk::Alignment::bottomRight(),
                                                 .colors = {kDesignAccent, tk::Color(0xFF9B8AFB)}}),
             .blendMode = tk::BlendMode::srcIn,
             .child = screenLabel(u"Acme"_qs, 18, tk::Color(0xFFFFFFFF), 800)}),
        tk::make<tk::Spacer>({})};
    // std::pair deduces plain pointers from the literals, so all three pairs have one type
    // whatever the length of their texts, which the braced list needs in order to be iterated.
    for (const auto& [en, ru] : {std::pair{u"Product", u"Продукт"}, std::pair{u"Pricing", u"Цены"},
                                 std::pair{u"Contact", u"Контакты"}}) {
        header.push_back(sampleGap(18));
        header.push_back(screenLabel(text(en, ru), 13, kNavText, 500));
    }
    // The name and the price have a single form and are shown alike in both languages; the badge
    // has an English and a Russian text, from which studioText picks.
    struct Tier {
        const char16_t* name;
        const char16_t* price;
        const char16_t* badgeEn;
        const char16_t* badgeRu;
    };
    static constexpr Tier kTiers[] = {
        {u"Starter", u"$0", u"Forever free", u"Навсегда бесплатно"},
        {u"Team", u"$24", u"Per seat / mo", u"За место / мес."},
        {u"Scale", u"$80", u"Best value", u"Лучшее предложение"},
    };
    std::vector<tk::ViewPtr> cards;
    for (const Tier& tier : kTiers) {
        // The gap goes in front of each card but the first, so three cards give five children,
        // with no stray space at either end. Its 16 is the "Grid gap" of the card's spec.
        if (!cards.empty())
            cards.push_back(sampleGap(16));
        // Expanded gives the cards equal shares of the row. Each one carries the key "card", so a
        // tap on any of them selects and outlines all three, and the inspector shows the one
        // common entry. The fill at alpha 0D (13 of 255, about 5%) and the border at 14 (20 of
        // 255, about 8%) match that entry's swatches.
        cards.push_back(tk::make<tk::Expanded>(
            {.child = inspectable(
                 u"card"_qs,
                 tk::make<tk::Container>(
                     {.padding = tk::EdgeInsets::all(16),
                      .decoration = specBox(tk::Color(0x0DFFFFFF), tk::Color(0x14FFFFFF), 12),
                      .child = tk::make<tk::Column>(
                          {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                           .children = {
                               screenLabel(QString::fromUtf16(tier.name), 13, tk::Color(0xFFFFFFFF),
                                           600),
                               sampleGap(0, 8),
                               screenLabel(QString::fromUtf16(tier.price), 26,
                                           tk::Color(0xFFFFFFFF), 800),
                               sampleGap(0, 10),
                               tk::make<tk::Container>(
                                   {.padding = tk::EdgeInsets::symmetric(8, 3),
                                    .decoration = specBox(colors.success.withOpacity(0.16),
                                                          std::nullopt, 999),
                                    .child = screenLabel(text(tier.badgeEn, tier.badgeRu), 11,
                                                         colors.success, 600)})}})}))}));
    }
    // The gaps below bear out the positions typed in specTable(): from the heading at Y 80 with
    // height 32, plus 8, the subheading is at 120; plus 44 and 24, the button is at 188; plus 40
    // and 32, the cards are at 260. The padding of 24 is their X. Changing a gap or a height here
    // makes the later Position rows stale.
    return tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(24),
         .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = kDesignFill,
             .borderRadius = tk::BorderRadius::circular(16),
             .boxShadow = {tk::BoxShadow{
                 .color = tk::Color(0x66000000), .offset = {0, 16}, .blurRadius = 40}}}),
         .width = 700,
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::start,
              .children = {
                  tk::make<tk::Row>({.children = std::move(header)}),
                  sampleGap(0, 36),
                  inspectable(u"title"_qs, screenLabel(text(u"Design at the speed of thought",
                                                            u"Дизайн со скоростью мысли"),
                                                       26, tk::Color(0xFFFFFFFF), 700)),
                  sampleGap(0, 8),
                  inspectable(u"sub"_qs,
                              screenLabel(text(u"Generate production-ready interfaces from a "
                                               u"prompt — no code required.",
                                               u"Генерируйте готовые интерфейсы из текстового "
                                               u"запроса — без кода."),
                                          15, tk::Color(0x8CFFFFFF), 400, 2)),
                  sampleGap(0, 24),
                  inspectable(u"cta"_qs, tk::make<tk::Container>(
                                             {.alignment = tk::Alignment::center(),
                                              .padding = tk::EdgeInsets::symmetric(22, 0),
                                              .decoration = specBox(kDesignAccent, std::nullopt, 8),
                                              .height = 40,
                                              .child = screenLabel(
                                                  text(u"Start for free", u"Начать бесплатно"), 15,
                                                  tk::Color(0xFFFFFFFF), 600)})),
                  sampleGap(0, 32),
                  tk::make<tk::Row>({.children = std::move(cards)}),
              }})});
}

// Builds the inspector for the selected key: fixed header, element card and footer, with the spec
// sections between them. The sections are assembled first, and their number and rows come entirely
// from the table entry, so elements may have different sets.
tk::ViewPtr AiSpecHandoffScreenState::specPanel(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Relies on m_selectedKey being a known key, which select() preserves; an unknown one would
    // make this a null dereference. Binding a reference is fine because the table is static.
    const SpecElement& element = *specHandoffElement(m_selectedKey);
    std::vector<tk::ViewPtr> sections;
    for (const SpecSection& section : element.sections) {
        // Each section starts with its heading line. The title is put in capitals here, so the
        // table keeps its normal spelling.
        std::vector<tk::ViewPtr> lines = {
            tk::make<tk::Row>(
                {.children = {sampleIcon(section.icon, 13, colors.textMuted), sampleGap(6),
                              screenLabel(section.title.toUpper(), 11, colors.textMuted, 700)}}),
            sampleGap(0, 8)};
        for (const SpecRow& row : section.rows) {
            std::vector<tk::ViewPtr> parts;
            // The swatch is added only for rows with a colour; in others the label moves to the
            // left edge and no empty square is reserved. The swatch has the theme's border, which
            // keeps near-transparent fills such as the card's 5% white visible as a box.
            if (row.color) {
                parts.push_back(
                    tk::make<tk::Container>({.decoration = specBox(*row.color, colors.border, 4),
                                             .width = 18,
                                             .height = 18}));
                parts.push_back(sampleGap(8));
            }
            // The fixed label width of 88 makes the values start at the same x in rows of the same
            // kind. A swatch shifts both label and value by 26, its 18 plus the gap of 8.
            parts.push_back(tk::make<tk::SizedBox>(
                {.width = 88, .child = screenLabel(row.label, 12, colors.textMuted)}));
            // The value takes the remaining width. It goes through shownValue(), so the token
            // appears in the same text as the value and not in a column of its own.
            parts.push_back(tk::make<tk::Expanded>(
                {.child = sampleMono(row.shownValue(), 12, colors.textPrimary, 2, true)}));
            lines.push_back(tk::make<tk::Padding>(
                {.padding = tk::EdgeInsets::symmetric(0, 4),
                 .child = tk::make<tk::Row>({.children = std::move(parts)})}));
        }
        sections.push_back(tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(16, 12),
             .decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                 .border = tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                            tk::BorderSide{.color = colors.borderSoft})}),
             .child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                            .children = std::move(lines)})}));
    }
    // The Copy CSS handler captures the state and not the element, so it copies whatever is
    // selected at the moment of the tap.
    const tk::ViewPtr header = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::symmetric(16, 0),
         .height = 44,
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::Container>({.alignment = tk::Alignment::center(),
                                           .decoration = specBox(colors.errorSoft, std::nullopt, 6),
                                           .width = 24,
                                           .height = 24,
                                           .child = sampleIcon(0xE14B, 13, colors.error)}),
                  sampleGap(8),
                  screenLabel(studioText(context, u"Inspector", u"Инспектор"), 14,
                              colors.textPrimary, 700),
                  tk::make<tk::Spacer>({}),
                  screenButton(
                      tk::make<tk::Padding>(
                          {.padding = tk::EdgeInsets::symmetric(6, 4),
                           .child = tk::make<tk::Row>(
                               {.mainAxisSize = tk::MainAxisSize::min,
                                .children = {sampleIcon(0xE09E, 13, colors.primary), sampleGap(6),
                                             screenLabel(studioText(context, u"Copy CSS",
                                                                    u"Скопировать CSS"),
                                                         12, colors.primary, 600)}})}),
                      [this] { copyAsCss(); }, 6)}})});
    // Identifies the selected element by icon, name and tag. The Expanded column holds the two
    // texts to the width left beside the icon box, so a long name can't push the row wider than
    // the panel.
    const tk::ViewPtr card = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(16),
         .child = tk::make<tk::Row>(
             {.children = {
                  tk::make<tk::Container>(
                      {.alignment = tk::Alignment::center(),
                       .decoration = specBox(colors.primarySoft, std::nullopt, 8),
                       .width = 36,
                       .height = 36,
                       .child = sampleIcon(element.icon, 17, colors.primary)}),
                  sampleGap(12),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Column>(
                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                            .children = {screenLabel(element.name, 14, colors.textPrimary, 600),
                                         sampleGap(0, 2),
                                         sampleMono(element.tag, 11, colors.textMuted)}})})}})});
    // The format row is a view with its own state, so the chosen format is not passed in from here
    // and a tap on its pills doesn't go through the screen's state.
    const tk::ViewPtr footer = tk::make<tk::Container>(
        {.padding = tk::EdgeInsets::all(16),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {
                  tk::make<ExportFormatRow>({}),
                  sampleGap(0, 12),
                  tk::make<tk::Container>(
                      {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                           .borderRadius = tk::BorderRadius::circular(8),
                           .boxShadow = {tk::BoxShadow{.color = colors.primary.withOpacity(0.36),
                                                       .offset = {0, 6},
                                                       .blurRadius = 18}}}),
                       .child = samplePrimaryButton(
                           context, 0xE0B2,
                           studioText(context, u"Download spec", u"Скачать спецификацию"), [] {},
                           40, true)}),
                  sampleGap(0, 10),
                  tk::make<tk::Text>(
                      {.data = studioText(context,
                                          u"Export requires a backend connection — deferred to a "
                                          u"future milestone.",
                                          u"Экспорт требует подключения к серверу — запланировано "
                                          u"на следующий этап."),
                       .style = tk::TextStyle{.color = colors.textFaint, .fontSize = 11},
                       .textAlign = tk::TextAlign::center}),
              }})});
    // The header, card and footer keep their natural heights, and the Expanded scroll view takes
    // the rest. That way an element with many rows scrolls in the middle while Copy CSS and the
    // footer stay in reach.
    return tk::make<tk::Container>(
        {.decoration = std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
             .color = colors.backgroundSurface,
             .border =
                 tk::Border::only(tk::BorderSide::none(), tk::BorderSide::none(),
                                  tk::BorderSide::none(), tk::BorderSide{.color = colors.border})}),
         .child = tk::make<tk::Column>(
             {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
              .children = {header, card,
                           tk::make<tk::Expanded>(
                               {.child = tk::make<tk::SingleChildScrollView>(
                                    {.child = tk::make<tk::Column>(
                                         {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                          .children = std::move(sections)})})}),
                           footer}})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiSpecHandoffScreen)
