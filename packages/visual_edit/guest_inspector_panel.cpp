/*
 * Shows a guest's variables and saved data and lets the user change or clear them, all through one
 * inspector bus. The panel state listens to the bus and rebuilds on a notification, reading the
 * bus afresh instead of keeping copies in its fields. User actions go the other way, as calls on
 * the bus whose results are dropped. Each variable row holds its own text controller and focus
 * node, so typing survives rebuilds and is sent when the field is submitted or loses focus. The
 * bus may be null, and then hints stand in for the lists.
 */
#include "visual_edit/guest_inspector_panel.h"

#include "base/value_text.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editing/guest_inspector_bus.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/text_field.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// The saved-data list's greatest height.
constexpr double kDataListHeight = 160;

// Null becomes the word null. The row state both fills its field and compares against it through
// this function, so the two texts match for an unchanged value.
QString formatted(const Value& value)
{
    return value.isNull() ? u"null"_qs : valueToText(value);
}

tk::TextStyle monoStyle(tk::Color color)
{
    return tk::TextStyle{.color = color,
                         .fontFamily = QString::fromUtf16(kQuorlCodeFontFamily),
                         .fontSize = 11};
}

// Keeps a row one line high: long text ends in an ellipsis instead of wrapping.
ViewPtr oneLine(const QString& text, tk::TextStyle style)
{
    return make<tk::Text>({.data = text,
                           .style = std::move(style),
                           .softWrap = false,
                           .overflow = tk::TextOverflow::ellipsis,
                           .maxLines = 1});
}

// One @-variable: its name and a field with its value.
class VarRow final : public tk::StatefulView {
public:
    // The row is a copy, so the view does not depend on the bus's list staying as it was. The bus
    // may be null, and then edits go nowhere.
    struct Props {
        tk::KeyPtr key{};
        GuestInspectorBus* bus = nullptr;
        InspectorVarRow row{};
    };
    TK_VIEW_CLASS(VarRow)
    explicit VarRow(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Holds the edit in progress for one variable. An update replaces the props while this state
// stays, which is why fresh values have to be carried into the controller by hand.
class VarRowState final : public tk::State<VarRow> {
public:
    void initState() override
    {
        m_controller = std::make_unique<tk::TextEditingController>(formatted(view().props().row.value));
        m_focus = std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = u"guest-inspector-var"_qs});
        m_focusListener = m_focus->addListener([this] { onFocusChanged(); });
    }

    // Takes over the value of the new props unless the field has focus. If the value goes from 5
    // to 6, an idle field is rewritten, but a focused one keeps what was typed until an update
    // comes after it has lost focus.
    void didUpdateView(const tk::View&) override
    {
        // Never while the user types.
        if (m_focus->hasFocus())
            return;
        const QString shown = formatted(view().props().row.value);
        if (m_controller->text() != shown)
            m_controller->setText(shown);
    }

    // The listener captures this, so without the cancel a late focus change could call commit on a
    // state that is going away.
    void dispose() override { m_focusListener.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(10, 2),
             .child = make<tk::Row>(
                 {.children = {make<tk::Expanded>({.flex = 4,
                                                   .child = oneLine(view().props().row.name,
                                                                    monoStyle(colors.textMuted))}),
                               make<tk::Expanded>(
                                   {.flex = 6,
                                    .child = make<tk::TextField>(
                                        {.editable = {.controller = m_controller.get(),
                                                      .focusNode = m_focus,
                                                      .style = monoStyle(colors.textPrimary),
                                                      .onSubmitted = [this](const QString&) {
                                                          // Submitting sends the text at once; leaving the
                                                          // field does so through onFocusChanged.
                                                          commit();
                                                      }},
                                         .decoration = std::nullopt})})}})});
    }

private:
    // Finds the moment of losing focus by comparing with the last known state. Gaining focus goes
    // from false to true and sends nothing; losing it goes from true to false and commits; a
    // further notification without focus sees false twice and does nothing.
    void onFocusChanged()
    {
        const bool focused = m_focus->hasFocus();
        if (m_hadFocus && !focused)
            commit();
        m_hadFocus = focused;
    }

    // Sends the raw text with the variable's id; turning it back into a value is left to the
    // handler. Bus and row are read from the current props, so after an update that swapped the
    // bus the text goes to the new one. An unset handler is skipped.
    void commit()
    {
        GuestInspectorBus* bus = view().props().bus;
        if (bus && bus->onSetVariable)
            (void)bus->onSetVariable(view().props().row.id, m_controller->text());
    }

    // Owned here; the text field gets only a raw pointer, so the controller must live as long as
    // the field uses it.
    std::unique_ptr<tk::TextEditingController> m_controller;
    tk::FocusNodePtr m_focus;
    Subscription m_focusListener;
    bool m_hadFocus = false;
};

std::unique_ptr<tk::StateBase> VarRow::createState() const
{
    return std::make_unique<VarRowState>();
}

class GuestInspectorPanelState final : public tk::State<GuestInspectorPanel> {
public:
    void initState() override { follow(); }

    // Ordinary rebuilds pass the same bus and keep the listener; only a different pointer needs a
    // new one.
    void didUpdateView(const tk::View& oldView) override
    {
        if (static_cast<const GuestInspectorPanel&>(oldView).props().bus != view().props().bus)
            follow();
    }

    void dispose() override { m_busListener.cancel(); }

    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const EditorLocalizations& texts = EditorLocalizations::of(context);
        // The variables take the height left over, while the saved data grows with its rows up to
        // kDataListHeight and scrolls beyond that.
        return make<tk::Column>(
            {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {header(colors, texts), divider(colors),
                          sectionTitle(texts.text(u"guestVariables"), colors),
                          make<tk::Expanded>({.child = variables(colors, texts)}), divider(colors),
                          dataTitle(colors, texts),
                          make<tk::ConstrainedBox>(
                              {.constraints = tk::BoxConstraints{.maxHeight = kDataListHeight},
                               .child = dataList(colors, texts)})}});
    }

private:
    GuestInspectorBus* bus() const { return view().props().bus; }

    // Moves the subscription to the current bus. Cancelling comes first and without a condition,
    // so a change to a null bus leaves no listener on the former one.
    void follow()
    {
        m_busListener.cancel();
        if (GuestInspectorBus* watched = bus())
            m_busListener = watched->addListener([this] {
                if (mounted())
                    setState();
            });
    }

    static ViewPtr divider(const QuorlColors& colors)
    {
        return make<tk::Container>({.color = colors.border, .height = 1});
    }

    static ViewPtr sectionTitle(const QString& title, const QuorlColors& colors)
    {
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(10, 6),
             .child = make<tk::Text>(
                 {.data = title, .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 11}})});
    }

    ViewPtr header(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        std::vector<ViewPtr> row{make<tk::Expanded>(
            {.child = make<tk::Text>({.data = texts.text(u"guestInspectorTitle"),
                                      .style = tk::TextStyle{.color = colors.textPrimary,
                                                             .fontSize = 12,
                                                             .fontWeight = 600}})})};
        if (bus() && bus()->selectedId())
            row.push_back(make<tk::GestureDetector>(
                {.key = tk::valueKey(Value(u"guest-inspector:clear"_qs)),
                 .child = make<tk::Text>(
                     {.data = texts.text(u"guestClearSelection"),
                      .style = tk::TextStyle{.color = colors.primary, .fontSize = 11}}),
                 .onTap = [this] { clearSelection(); }}));
        return make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 8),
                                  .child = make<tk::Row>({.children = std::move(row)})});
    }

    // Asks for the highlight to be cleared first, then drops the selection on the bus. A missing
    // highlight handler does not stop the selection from being cleared.
    void clearSelection()
    {
        GuestInspectorBus* watched = bus();
        if (!watched)
            return;
        if (watched->onClearHighlight)
            (void)watched->onClearHighlight();
        watched->setSelectedId(std::nullopt);
        if (mounted())
            setState();
    }

    ViewPtr variables(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        // A copy, since the list builder below runs after this method returns and indexes into it.
        // A null bus gives an empty list and so the hint.
        const std::vector<InspectorVarRow> rows =
            bus() ? bus()->variables() : std::vector<InspectorVarRow>{};
        if (rows.empty())
            return hint(texts.text(u"guestNoVariables"), colors);
        GuestInspectorBus* watched = bus();
        return make<tk::ListView>({.delegate = tk::SliverChildDelegate::builderOf(
                                       [rows, watched](tk::BuildContext&, int i) -> ViewPtr {
                                           const InspectorVarRow& row = rows[std::size_t(i)];
                                           // Keyed by id rather than index, so that a half-typed
                                           // text stays with its variable and is not handed to
                                           // another one that moves into the same position.
                                           return std::make_shared<VarRow>(VarRow::Props{
                                               .key = tk::valueKey(Value(u"var:"_qs + row.id)),
                                               .bus = watched,
                                               .row = row});
                                       },
                                       int(rows.size()))});
    }

    ViewPtr dataTitle(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        const bool loading = bus() && bus()->dataLoading();
        ViewPtr icon = loading ? make<tk::SizedBox>(
                                     {.width = 12,
                                      .height = 12,
                                      .child = make<tk::CircularProgressIndicator>(
                                          {.color = colors.textMuted, .strokeWidth = 2})})
                               : make<tk::Text>({.data = u"↻"_qs,
                                                 .style = tk::TextStyle{.color = colors.textMuted,
                                                                        .fontSize = 13}});
        GuestInspectorBus* watched = bus();
        // Stays empty while loading or without a bus. The button then has no action, so a second
        // refresh cannot be started here during the first.
        std::function<void()> refresh;
        if (!loading && watched)
            refresh = [watched] { (void)watched->refreshData(); };
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::only(10, 2, 4, 2),
             .child = make<tk::Row>(
                 {.children = {make<tk::Expanded>(
                                   {.child = make<tk::Text>(
                                        {.data = texts.text(u"guestSavedData"),
                                         .style = tk::TextStyle{.color = colors.textMuted,
                                                                .fontSize = 11}})}),
                               make<tk::IconButton>(
                                   {.key = tk::valueKey(Value(u"guest-inspector:refresh"_qs)),
                                    .onPressed = std::move(refresh),
                                    .icon = std::move(icon),
                                    .tooltip = texts.text(u"guestRefreshData")})}})});
    }

    // Chooses among three states: not loaded, loaded but empty, and filled. Loading matters only
    // while nothing is loaded, so a refresh does not hide the list as long as dataLoaded stays
    // true.
    ViewPtr dataList(const QuorlColors& colors, const EditorLocalizations& texts)
    {
        GuestInspectorBus* watched = bus();
        if (!watched || !watched->dataLoaded())
            return hint(texts.text(watched && watched->dataLoading() ? u"guestReadingData"
                                                                     : u"guestDataNotRead"),
                        colors);
        if (watched->storage().empty() && watched->collections().empty())
            return hint(texts.text(u"guestDataEmpty"), colors);
        std::vector<ViewPtr> rows;
        for (const InspectorStorageRow& row : watched->storage())
            rows.push_back(keyValue(row.key, row.value, nullptr, colors));
        for (const InspectorCollectionRow& row : watched->collections()) {
            // Copied for the press handler, which runs later, when the bus may have replaced the
            // row.
            const QString name = row.name;
            ViewPtr clear = make<tk::IconButton>(
                {.key = tk::valueKey(Value(u"guest-inspector:clear-collection:"_qs + name)),
                 .onPressed = [watched, name] { (void)watched->clearCollection(name); },
                 .icon = make<tk::Text>({.data = u"✕"_qs,
                                         .style = tk::TextStyle{.color = colors.textMuted,
                                                                .fontSize = 11}}),
                 .tooltip = texts.text(u"guestClearCollection")});
            rows.push_back(keyValue(name, texts.plural(u"guestCollectionRecords", row.count),
                                    std::move(clear), colors));
        }
        // shrinkWrap makes the list only as tall as its rows, so two short rows do not take up the
        // full 160.
        return make<tk::ListView>(
            {.options = {.shrinkWrap = true},
             .delegate = tk::SliverChildDelegate::list(std::move(rows))});
    }

    // The action may be null, as it is for storage rows, which offer no clearing. A button keeps
    // its own width, and key and value split the rest 2 to 3: if it takes 30 of 230 units, they
    // get 80 and 120.
    static ViewPtr keyValue(const QString& key, const QString& value, ViewPtr action,
                            const QuorlColors& colors)
    {
        std::vector<ViewPtr> parts{
            make<tk::Expanded>({.flex = 2, .child = oneLine(key, monoStyle(colors.textMuted))}),
            make<tk::Expanded>({.flex = 3, .child = oneLine(value, monoStyle(colors.textPrimary))})};
        if (action)
            parts.push_back(std::move(action));
        return make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(10, 2),
                                  .child = make<tk::Row>({.children = std::move(parts)})});
    }

    static ViewPtr hint(const QString& text, const QuorlColors& colors)
    {
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(10, 6),
             .child = make<tk::Text>(
                 {.data = text, .style = tk::TextStyle{.color = colors.textMuted, .fontSize = 12}})});
    }

    Subscription m_busListener;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::GuestInspectorPanel)

std::unique_ptr<tk::StateBase> GuestInspectorPanel::createState() const
{
    return std::make_unique<GuestInspectorPanelState>();
}

// The panel keeps the address of the bus, so the bus must outlive the panels made by this factory.
GuestInspectorPanelFactory guestInspectorPanelFactory()
{
    return [](GuestInspectorBus& bus) { return make<GuestInspectorPanel>({.bus = &bus}); };
}

} // namespace quorl
