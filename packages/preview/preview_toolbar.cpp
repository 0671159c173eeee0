/*
 * Builds the toolbar above the live preview, either from a chrome document or as a native row of
 * controls. PreviewToolbar::build chooses: with a markup loader it makes a ChromeSurface that has
 * the native row as its fallback, without one it makes the native row directly. Inputs flow down
 * as plain values on each build, and clicks come back up as "preview:..." strings through onAction
 * or through one of the dedicated callbacks. The native row is assembled by a short-lived builder
 * object, so its callbacks carry copies of what they need. The issues badge alone keeps state
 * here: a subscription to the diagnostics hub that rebuilds it when the hub reports a change.
 */
#include "preview/preview_toolbar.h"

#include "preview/device_size_selector.h"
#include "preview/toolbar_controls.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "code_editor/diagnostics_hub.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/preview_toolbar_data.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "base/language_text.h"
#include "base/value_map.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;
using namespace toolbar_glyph;

namespace {

// Stands for the active tab inside the source menu only. The menu's onSelected turns it into an
// empty name, so this text is not sent to the action handler.
const QString kActiveTabValue = u"__active_tab__"_qs;

// The interface language, fixed for one build. Every call site gives both wordings, English first,
// and pick() returns the one that matches.
struct Texts {
    bool russian = false;
    QString pick(const char16_t* english, const char16_t* russianText) const
    {
        return inLanguage(russian, english, russianText);
    }
};

// The visible face of a popup menu: the current choice and a chevron. The text is held to one line
// of at most 160 wide and cut with an ellipsis, so a long configuration name cannot push the other
// controls along the row.
ViewPtr menuLabel(const QString& text, const QuorlColors& colors)
{
    return make<tk::Padding>(
        {.padding = tk::EdgeInsets::symmetric(6, 4),
         .child = make<tk::Row>(
             {.mainAxisSize = tk::MainAxisSize::min,
              .spacing = 2,
              .children = {make<tk::ConstrainedBox>(
                               {.constraints = tk::BoxConstraints{.maxWidth = 160},
                                .child = make<tk::Text>(
                                    {.data = text,
                                     .style = tk::TextStyle{.color = colors.textPrimary,
                                                            .fontSize = 12},
                                     .overflow = tk::TextOverflow::ellipsis,
                                     .maxLines = 1})}),
                           make<tk::Icon>({.icon = editorGlyph(kChevronGlyph),
                                           .size = 14,
                                           .color = colors.textMuted})}})});
}

// The value is what the menu hands to onSelected and the label is only what the user reads, so the
// two may differ: the locale menu shows "EN" but carries "en".
tk::PopupMenuItem menuItem(Value value, const QString& label, const QuorlColors& colors)
{
    return {.value = std::move(value),
            .child = make<tk::Text>(
                {.data = label, .style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 13}}),
            .height = 32};
}

// A line one unit high, centred in an item 16 high. The item is disabled and has no value, so it
// cannot be chosen like the entries around it.
tk::PopupMenuItem menuDivider(const QuorlColors& colors)
{
    return {.child = make<tk::Center>({.child = make<tk::Container>({.color = colors.border,
                                                                     .height = 1})}),
            .enabled = false,
            .height = 16};
}

// Every colour token of the editor palette as "#AARRGGBB" by name (translucent ones keep their
// alpha), and "focus", the focus ring's colour.
Value paletteVariable(const QuorlColors& palette)
{
    // Pads to eight hex digits with zeros, so a colour with a small alpha keeps its full length:
    // the value 0x00112233 becomes "#00112233" and not "#112233". Without the padding the digits
    // would be read as the wrong channels.
    const auto text = [](tk::Color color) {
        return Value(u"#%1"_qs.arg(color.value(), 8, 16, QLatin1Char('0')));
    };
    auto colors = std::make_shared<ValueMap>();
// Expands once per colour token: the token's name becomes the key as text, and the same name is
// read as a member of the palette. The dark and light arguments are there because the token list
// passes them; they are ignored, since the palette given already holds the values to use.
#define QUORL_PALETTE_ENTRY(name, dark, light)                                                    \
    colors->insert(Value(QStringLiteral(#name)), text(palette.name));
    QUORL_COLOR_TOKENS(QUORL_PALETTE_ENTRY)
#undef QUORL_PALETTE_ENTRY
    colors->insert(Value(u"focus"_qs), text(palette.shadowFocus));
    return Value(std::move(colors));
}

// Assembles the native row for one build. It holds references to the inputs, handlers and colours,
// so it must be used within the call that made it. The views it returns live longer, which is why
// the lambdas below capture local copies and never this object.
class NativeToolbarBuild {
public:
    NativeToolbarBuild(const PreviewToolbarInputs& inputs, const PreviewToolbarHandlers& handlers,
                       const QuorlColors& colors, Texts texts)
        : m_in(inputs)
        , m_facts(inputs.facts)
        , m_handlers(handlers)
        , m_colors(colors)
        , m_texts(texts)
    {}

    // Collects the selectors in a scrolling group and then appends the fixed controls in the order
    // they appear. Each optional control is tested here, except the source selector, which decides
    // for itself and returns null.
    ViewPtr build() const
    {
        std::vector<ViewPtr> group{make<tk::Text>(
            {.data = u"Preview"_qs,
             .style = tk::TextStyle{.color = m_colors.textSecondary,
                                    .fontSize = 12,
                                    .fontWeight = 600}})};
        // Null means the project has no configurations. The test keeps a null child out of the
        // row.
        if (ViewPtr source = sourceSelector())
            group.push_back(std::move(source));
        if (m_facts.resizeOffered)
            group.push_back(deviceSelector());
        // The simulated appearance and locale act on a running guest, so both controls need a
        // backend. The locale selector also needs at least one locale, or its menu would open
        // empty.
        if (m_in.backendAttached)
            group.push_back(appearanceToggle());
        if (m_in.backendAttached && !m_facts.locales.isEmpty())
            group.push_back(localeSelector());

        // The group is expanded and scrolls sideways, so in a narrow panel it gives up width while
        // the badge and the buttons after it stay in view.
        std::vector<ViewPtr> row{
            make<tk::Expanded>(
                {.child = make<tk::SingleChildScrollView>(
                     {.options = {.scrollDirection = tk::Axis::horizontal},
                      .child = make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                              .spacing = 8,
                                              .children = std::move(group)})})}),
            make<PreviewIssuesBadge>({.key = tk::valueKey(Value(u"preview:issues"_qs)),
                                      .diagnostics = m_in.diagnostics,
                                      .onTap = m_handlers.onShowProblems})};
        // Both conditions are needed: editing must be enabled for this panel, and a backend must
        // be attached to edit against.
        if (m_in.editingEnabled && m_in.backendAttached)
            row.push_back(modeToggle());
        // These controls appear only for a web site, and the badge comes before the two buttons so
        // that it reads as their label.
        if (m_facts.webSite) {
            row.push_back(webBadge());
            row.push_back(actionButton(u"window", kWindowGlyph,
                                       m_texts.pick(u"Open in Chrome (a window of its own)",
                                                    u"Открыть в Chrome (отдельное окно)"),
                                       true));
            row.push_back(actionButton(u"browser", kBrowserGlyph,
                                       m_texts.pick(u"Open in browser", u"Открыть в браузере"),
                                       true));
        }
        // Without a backend the button keeps its place in the row but gets an empty handler, so no
        // screenshot action is sent. The busy flag follows the facts, so the caller must refresh
        // the inputs when the capture starts and ends.
        row.push_back(make<ToolbarIconButton>(
            {.key = tk::valueKey(Value(u"preview:screenshot"_qs)),
             .icon = editorGlyph(kCameraGlyph),
             .tooltip = m_texts.pick(u"Screenshot preview — capture and save PNG",
                                     u"Скриншот превью — снять и сохранить PNG"),
             .onPressed = m_in.backendAttached ? send(u"preview:screenshot"_qs)
                                               : std::function<void()>{},
             .busy = m_facts.screenshotRunning}));
        // One action serves both directions: the same "preview:select" is sent to turn the picker
        // on and to turn it off. The receiver must toggle, while pickerActive only changes the
        // tooltip and the active look.
        row.push_back(make<ToolbarIconButton>(
            {.key = tk::valueKey(Value(u"preview:select"_qs)),
             .icon = editorGlyph(kPickerGlyph),
             .tooltip = m_facts.pickerActive
                            ? m_texts.pick(
                                  u"Selection active — click to turn off and clear",
                                  u"Выбор активен — нажмите, чтобы выключить и снять выделение")
                            : m_texts.pick(u"Select an element by clicking",
                                           u"Выбрать элемент кликом"),
             .onPressed =
                 m_in.backendAttached ? send(u"preview:select"_qs) : std::function<void()>{},
             .active = m_facts.pickerActive}));
        // Unlike the two buttons before it, this one does not depend on backendAttached, so a
        // restart can still be requested when no backend is attached.
        row.push_back(make<ToolbarIconButton>(
            {.key = tk::valueKey(Value(u"preview:restart"_qs)),
             .icon = editorGlyph(kRestartGlyph),
             .tooltip = m_texts.pick(u"Hot-restart the preview (recreate the engine)",
                                     u"Hot-restart превью (пересоздать движок)"),
             .onPressed = send(u"preview:restart"_qs),
             .busy = m_facts.restartRunning}));
        // The container paints the background and fixes the height, and the transparent material
        // inside it gives the ink effects a surface without covering that colour.
        return make<tk::Container>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(8, 0)),
             .color = m_colors.backgroundSurface,
             .height = PreviewNativeToolbar::kHeight,
             .child = make<tk::Material>(
                 {.type = tk::MaterialType::transparency,
                  .child = make<tk::Row>({.spacing = 4, .children = std::move(row)})})});
    }

private:
    // Turns an action name into a click callback. It copies the handler and the name because the
    // click comes long after this builder is gone. The returned function is never empty, even if
    // onAction is, so a control given it counts as having a handler; the inner check then makes
    // the click do nothing.
    std::function<void()> send(QString action) const
    {
        auto onAction = m_handlers.onAction;
        return [onAction, action] {
            if (onAction)
                onAction(action);
        };
    }

    // The id serves twice: "window" gives the action "preview:window", and the same string is the
    // view's key. Two buttons in one row must therefore not share an id.
    ViewPtr actionButton(const char16_t* id, char32_t glyph, const QString& tooltip,
                         bool enabled) const
    {
        const QString action = u"preview:"_qs + QString::fromUtf16(id);
        return make<ToolbarIconButton>({.key = tk::valueKey(Value(action)),
                                        .icon = editorGlyph(glyph),
                                        .tooltip = tooltip,
                                        .onPressed = enabled ? send(action)
                                                             : std::function<void()>{}});
    }

    // A cycle button and a menu in one box, or null when there are no configurations. An empty
    // activeSource means that the preview follows the active tab, which decides both the glyph and
    // the label.
    ViewPtr sourceSelector() const
    {
        if (m_in.configurations.empty())
            return nullptr;
        // Local copies for the menu's lambdas, which run when the menu is opened or an entry is
        // chosen, after this builder has ended.
        const QString current = m_facts.activeSource;
        const QuorlColors colors = m_colors;
        auto configurations = m_in.configurations;
        auto onAction = m_handlers.onAction;
        const QString activeTabLabel = m_texts.pick(u"Active tab", u"Активная вкладка");
        ViewPtr menu = make<tk::PopupMenuButton>(
            {.key = tk::valueKey(Value(u"preview-source:menu"_qs)),
             .itemBuilder =
                 [configurations, colors, activeTabLabel](tk::BuildContext&) {
                     // The active tab comes first and is set apart by the divider, because it is a
                     // mode of its own and not one of the project's configurations.
                     std::vector<tk::PopupMenuItem> items{
                         menuItem(Value(kActiveTabValue), activeTabLabel, colors),
                         menuDivider(colors)};
                     // The label joins name and target, but the value is the name alone: a
                     // configuration "dev" with target "web" reads "dev  ·  web" and is sent as
                     // "dev".
                     for (const auto& [name, target] : configurations)
                         items.push_back(menuItem(Value(name), name + u"  ·  "_qs + target, colors));
                     return items;
                 },
             .onSelected =
                 [onAction](const Value& value) {
                     // Only string values name a source. Anything else is dropped, as is every
                     // choice when there is no handler.
                     if (!value.isString() || !onAction)
                         return;
                     const QString name = value.toString();
                     // Choosing "dev" sends "preview:source:dev". Choosing the active tab sends
                     // "preview:source:" with nothing after the colon, the same empty name that
                     // activeSource uses for it.
                     onAction(u"preview:source:"_qs + (name == kActiveTabValue ? QString() : name));
                 },
             .child = make<tk::Tooltip>(
                 {.message = m_texts.pick(u"Preview source", u"Источник превью"),
                  .child = menuLabel(current.isEmpty() ? activeTabLabel : current, m_colors)}),
             .position = tk::PopupMenuPosition::under});
        // The cycle button calls onCycleSource directly and not onAction, so a caller has to
        // supply both handlers for the two halves of the box to work.
        return make<ToolbarBox>(
            {.child = make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {make<ToolbarIconButton>(
                                   {.key = tk::valueKey(Value(u"preview-source:cycle"_qs)),
                                    .icon = editorGlyph(current.isEmpty() ? kActiveTabGlyph
                                                                          : kConfigurationGlyph),
                                    .tooltip = m_texts.pick(u"Next source", u"Следующий источник"),
                                    .onPressed = m_handlers.onCycleSource,
                                    .iconSize = 14}),
                               std::move(menu)}})});
    }

    // Finds the preset by its name and wraps the selector's two callbacks into actions. The
    // selector does not change the facts itself: the new size or orientation shows once the caller
    // passes updated inputs.
    ViewPtr deviceSelector() const
    {
        auto onAction = m_handlers.onAction;
        // The first preset is the fallback when the stored name matches none, so the preset list
        // must not be empty. The pointer is kept across the loop, which relies on each call
        // returning the same lasting list.
        const DeviceSizePreset* preset = &deviceSizePresets().front();
        for (const DeviceSizePreset& candidate : deviceSizePresets())
            if (candidate.name == m_facts.sizePresetName)
                preset = &candidate;
        return make<DeviceSizeSelector>(
            {.preset = *preset,
             .landscape = m_facts.landscape,
             .onPresetChanged =
                 [onAction](const DeviceSizePreset& chosen) {
                     // The preset travels by name, the same name the lookup above compares, so a
                     // renamed preset falls back to the first one until a new choice is made.
                     if (onAction)
                         onAction(u"preview:size:"_qs + chosen.name);
                 },
             .onLandscapeChanged =
                 [onAction](bool landscape) {
                     if (onAction)
                         onAction(landscape ? u"preview:orientation:landscape"_qs
                                            : u"preview:orientation:portrait"_qs);
                 }});
    }

    // Any brightness other than exactly "dark", an empty one included, shows the light glyph. The
    // click goes to onToggleBrightness, so the next value is worked out by the caller.
    ViewPtr appearanceToggle() const
    {
        return make<ToolbarIconButton>(
            {.key = tk::valueKey(Value(u"preview:brightness"_qs)),
             .icon = editorGlyph(m_facts.brightness == u"dark" ? kDarkGlyph : kLightGlyph),
             .tooltip = m_texts.pick(u"Simulate system appearance (light/dark)",
                                     u"Симуляция системной темы (светлая/тёмная)"),
             .onPressed = m_handlers.onToggleBrightness});
    }

    // Built like the source selector, but the label comes from selectorLocale while the entries
    // come from the facts. The caller keeps the two in step.
    ViewPtr localeSelector() const
    {
        const QuorlColors colors = m_colors;
        const QStringList locales = m_facts.locales;
        auto onAction = m_handlers.onAction;
        ViewPtr menu = make<tk::PopupMenuButton>(
            {.key = tk::valueKey(Value(u"preview-locale:menu"_qs)),
             .itemBuilder =
                 [locales, colors](tk::BuildContext&) {
                     std::vector<tk::PopupMenuItem> items;
                     // Upper case is for display only. The code "en" is listed as "EN" and sent
                     // unchanged as "preview:locale:en".
                     for (const QString& code : locales)
                         items.push_back(menuItem(Value(code), code.toUpper(), colors));
                     return items;
                 },
             .onSelected =
                 [onAction](const Value& value) {
                     if (value.isString() && onAction)
                         onAction(u"preview:locale:"_qs + value.toString());
                 },
             .child = make<tk::Tooltip>(
                 {.message = m_texts.pick(u"Simulate system language — pick",
                                          u"Симуляция системного языка — выбрать"),
                  .child = menuLabel(m_in.selectorLocale.toUpper(), m_colors)}),
             .position = tk::PopupMenuPosition::under});
        // As in the source box, stepping to the next locale has its own handler, and only a pick
        // from the menu goes through onAction.
        return make<ToolbarBox>(
            {.child = make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .children = {make<ToolbarIconButton>(
                                   {.key = tk::valueKey(Value(u"preview-locale:cycle"_qs)),
                                    .icon = editorGlyph(kLocaleGlyph),
                                    .tooltip = m_texts.pick(u"Cycle system language (next)",
                                                            u"Перебрать системный язык (следующий)"),
                                    .onPressed = m_handlers.onCycleLocale,
                                    .iconSize = 14}),
                               std::move(menu)}})});
    }

    // One half of the Live/Edit switch. The action is both the key and what a tap sends. The
    // current segment stays clickable too, so the receiver must accept a request for the mode it
    // is already in.
    ViewPtr modeSegment(const QString& label, bool current, QString action) const
    {
        // The material and the ink well share this radius, so the hover and focus colours keep to
        // the rounded shape of the segment.
        const auto radius = tk::BorderRadius::circular(5);
        return make<tk::Material>(
            {.type = tk::MaterialType::transparency,
             .color = current ? m_colors.backgroundElevated : tk::Color::transparent(),
             .borderRadius = radius,
             .child = make<tk::InkWell>(
                 {.key = tk::valueKey(Value(action)),
                  .child = make<tk::Padding>(
                      {.padding = tk::EdgeInsets::symmetric(10, 4),
                       .child = make<tk::Text>(
                           {.data = label,
                            .style = tk::TextStyle{
                                .color = current ? m_colors.primary : m_colors.textMuted,
                                .fontSize = 12,
                                .fontWeight =
                                    current ? 600 : 400}})}),
                  .onTap = send(action),
                  .borderRadius = radius,
                  .focusColor = m_colors.shadowFocus,
                  .hoverColor = m_colors.backgroundHover})});
    }

    // Both segments are driven by the one editMode flag, negated for Live, so exactly one of them
    // is shown as current.
    ViewPtr modeToggle() const
    {
        return make<ToolbarBox>(
            {.child = make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(2),
                  .child = make<tk::Row>(
                      {.mainAxisSize = tk::MainAxisSize::min,
                       .children = {modeSegment(m_texts.pick(u"Live", u"Работа"),
                                                !m_facts.editMode, u"preview:mode:live"_qs),
                                    modeSegment(m_texts.pick(u"Edit", u"Правка"), m_facts.editMode,
                                                u"preview:mode:edit"_qs)}})})});
    }

    // A plain label without a handler; the buttons next to it do the opening.
    ViewPtr webBadge() const
    {
        return make<tk::Container>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(6, 2)),
             .decoration = tk::BoxDecoration::make({.color = m_colors.primarySoft,
                                                    .borderRadius = tk::BorderRadius::circular(4)}),
             .child = make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min,
                  .spacing = 4,
                  .children = {make<tk::Icon>({.icon = editorGlyph(kWebGlyph),
                                               .size = 12,
                                               .color = m_colors.primary}),
                               make<tk::Text>({.data = u"Web"_qs,
                                               .style = tk::TextStyle{.color = m_colors.primary,
                                                                      .fontSize = 11}})}})});
    }

    // References into the caller's objects, with m_facts an alias for m_in.facts. They hold only
    // while build() runs, so a callback must not reach them through this object.
    const PreviewToolbarInputs& m_in;
    const PreviewToolbarFacts& m_facts;
    const PreviewToolbarHandlers& m_handlers;
    const QuorlColors& m_colors;
    Texts m_texts;
};

// Keeps the badge subscribed to the hub its view names. The counts are not stored: each build
// reads them from the hub, so a notification only has to ask for a rebuild.
class PreviewIssuesBadgeState final : public tk::State<PreviewIssuesBadge> {
public:
    void initState() override { listen(); }
    // Subscribes again only when the hub itself is another one. Other changed properties, such as
    // onTap, are read from the view on the next build and need nothing here.
    void didUpdateView(const tk::View& old) override
    {
        if (static_cast<const PreviewIssuesBadge&>(old).props().diagnostics !=
            view().props().diagnostics)
            listen();
    }
    // Ends the subscription with the state, since the listener captures this object.
    void dispose() override { m_listener.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        // A missing hub counts as no issues, so the badge takes the same empty path as a project
        // without any.
        const DiagnosticsHub* hub = view().props().diagnostics;
        const int errors = hub ? hub->errorCount() : 0;
        const int warnings = hub ? hub->warningCount() : 0;
        // An empty box and not null, because the parent row holds the badge as a child at all
        // times.
        if (errors == 0 && warnings == 0)
            return make<tk::SizedBox>({});
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // Errors decide the style of the whole pill. With 2 errors and 5 warnings it has the error
        // colours and shows both counts; with 0 and 5 it has the warning colours and shows only
        // the 5.
        const bool errorStyle = errors > 0;
        const tk::Color ink = errorStyle ? colors.error : colors.warning;
        std::vector<ViewPtr> parts;
        // Adds two children for each kind, the icon and then the number, in that kind's own
        // colour. A count of zero is left out by the checks below, so "0" is not shown.
        const auto count = [&](char32_t glyph, int value, tk::Color color) {
            parts.push_back(make<tk::Icon>({.icon = editorGlyph(glyph), .size = 12, .color = color}));
            parts.push_back(make<tk::Text>(
                {.data = QString::number(value),
                 .style = tk::TextStyle{.color = color,
                                        .fontSize = 11,
                                        .fontWeight = 600}}));
        };
        if (errors > 0)
            count(kErrorGlyph, errors, colors.error);
        if (warnings > 0)
            count(kWarningGlyph, warnings, colors.warning);
        const auto radius = tk::BorderRadius::circular(10);
        ViewPtr pill = make<tk::Container>(
            {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(8, 3)),
             .decoration = tk::BoxDecoration::make(
                 {.color = errorStyle ? colors.errorSoft : colors.warningSoft,
                  .border = tk::Border::all(tk::BorderSide{.color = ink.withOpacity(0.4)}),
                  .borderRadius = radius}),
             .child = make<tk::Row>(
                 {.mainAxisSize = tk::MainAxisSize::min, .spacing = 4, .children = std::move(parts)})});
        // Without a handler the bare pill is returned, with no ink well around it, so it shows no
        // hover or focus effect that would promise a click.
        const auto& onTap = view().props().onTap;
        if (!onTap)
            return pill;
        return make<tk::Material>(
            {.type = tk::MaterialType::transparency,
             .borderRadius = radius,
             .child = make<tk::InkWell>({.child = std::move(pill),
                                         .onTap = onTap,
                                         .borderRadius = radius,
                                         .focusColor = colors.shadowFocus})});
    }

private:
    // Safe to call again after the view changes: the old subscription is cancelled first, so the
    // badge does not follow two hubs. A null hub leaves it with none.
    void listen()
    {
        m_listener.cancel();
        if (DiagnosticsHub* hub = view().props().diagnostics)
            m_listener = hub->addListener([this] {
                // A rebuild may be requested only while the state is in the tree, so a notice that
                // arrives outside that time is ignored.
                if (mounted())
                    setState();
            });
    }

    // Owned by this state and replaced by listen(); it is inactive when the view has no hub.
    Subscription m_listener;
};

} // namespace

// The builder is a temporary that lasts to the end of the return statement, long enough for the
// references it holds. Language and colours are read from the context here, so the builder needs
// no context of its own.
ViewPtr PreviewNativeToolbar::build(tk::BuildContext& context) const
{
    const Texts texts{EditorLocalizations::of(context).isRussian()};
    return NativeToolbarBuild(m_props.inputs, m_props.handlers,
                              QuorlEditorTheme::of(context).colors(), texts)
        .build();
}

std::unique_ptr<tk::StateBase> PreviewIssuesBadge::createState() const
{
    return std::make_unique<PreviewIssuesBadgeState>();
}

// Chooses between the chrome document and the native row, and gives both the same inputs and
// handlers.
ViewPtr PreviewToolbar::build(tk::BuildContext& context) const
{
    // Copied out of the properties because the surface may ask for the fallback later, when this
    // view object may have been replaced by a newer one.
    const PreviewToolbarInputs inputs = m_props.inputs;
    const PreviewToolbarHandlers handlers = m_props.handlers;
    auto native = [inputs, handlers](tk::BuildContext&) -> ViewPtr {
        return make<PreviewNativeToolbar>({.inputs = inputs, .handlers = handlers});
    };
    auto loader = m_props.loadChromeMarkup;
    if (!loader)
        return make<PreviewNativeToolbar>({.inputs = inputs, .handlers = handlers});
    auto onAction = handlers.onAction;
    // One loader serves both the document and its imports. The placeholder has the native row's
    // height, so the preview below does not jump when the markup arrives.
    return make<ChromeSurface>(
        {.key = tk::valueKey(Value(u"chrome/preview_toolbar"_qs)),
         .load = [loader] { return loader(u"chrome/preview_toolbar"_qs); },
         .fallback = std::move(native),
         .path = u"chrome/preview_toolbar.quorl"_qs,
         .importLoader = [loader](QString path) { return loader(std::move(path)); },
         // The editor's palette: not every window with a preview has the studio's theme.
         .variables = {{u"colors"_qs, paletteVariable(QuorlEditorTheme::of(context).colors())},
                       {u"language"_qs, Value(EditorLocalizations::of(context).localeName())}},
         .onAction =
             [onAction](const QString& action) {
                 // Actions named by the markup pass through handlePreviewToolbarAction first, and
                 // only those it hands to the callback reach onAction. Its result goes back to the
                 // surface.
                 return handlePreviewToolbarAction(action, [onAction](const QString& accepted) {
                     if (onAction)
                         onAction(accepted);
                 });
             },
         .placeholder = make<tk::SizedBox>({.height = PreviewNativeToolbar::kHeight})});
}

TK_DEFINE_VIEW_FACTORY(quorl::PreviewNativeToolbar)
TK_DEFINE_VIEW_FACTORY(quorl::PreviewIssuesBadge)
TK_DEFINE_VIEW_FACTORY(quorl::PreviewToolbar)

} // namespace quorl
