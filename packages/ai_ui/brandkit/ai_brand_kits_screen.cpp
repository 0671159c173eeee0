/*
 * Shows the reusable brand kits as cards, filters them by source and search text, and lets the
 * person open, create and delete them. A revision change, or a change of services, queues a
 * microtask that reads the catalogue into m_kits when the revision differs from the last one read;
 * setState then rebuilds. The build offers a chrome document first, with nativeBody as its
 * fallback: the first sends action strings to handleAction, the second calls the state's methods
 * from its buttons. Creating and deleting do not edit m_kits, so the list changes only through a
 * later read. Callbacks and coroutines that may outlive the state carry an anchor and check it
 * before they touch members.
 */
#include "ai_ui/brandkit/ai_brand_kits_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_button.h"
#include "ai_ui/screens/screen_focus_scope.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/shell_actions.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "engine/microtask_queue.h"

#include "toolkit/material/dialog.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/text_field.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <algorithm>

namespace quorl {

namespace {

// Space between cards, across and down. kitLayout also subtracts it when it works out the card
// width, so the Wrap and the width must use the same value.
constexpr double kGap = 12;
// The most colours a card draws as squares; the rest are summed up as "+N".
constexpr int kSwatches = 5;

// The height defaults to 0, so gap(8) spaces the children of a row and gap(0, 14) those of a
// column.
tk::ViewPtr gap(double width, double height = 0)
{
    return tk::make<tk::SizedBox>({.width = width, .height = height});
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a source is added.
tk::IconData sourceIcon(BrandKitSource source)
{
    switch (source) {
    case BrandKitSource::figma:
        return tk::IconData::material(u"design_services"_qs);
    case BrandKitSource::json:
        return tk::IconData::material(u"data_object"_qs);
    case BrandKitSource::instagram:
        return tk::IconData::material(u"photo_camera"_qs);
    case BrandKitSource::manual:
        break;
    }
    // Reached by manual and by a value outside the enumerators, so every path returns an icon.
    return tk::IconData::material(u"edit"_qs);
}

tk::ViewPtr icon(const tk::IconData& data, double size, tk::Color color)
{
    return tk::make<tk::Icon>({.icon = data, .size = size, .color = color});
}

// Passing the same colour for fill and border makes the edge invisible, as the monogram tile does.
// A radius of 999 is larger than any chip or badge here, which gives them fully round ends.
std::shared_ptr<tk::BoxDecoration> box(tk::Color fill, tk::Color border, double radius)
{
    return std::make_shared<tk::BoxDecoration>(
        tk::BoxDecoration::Props{.color = fill,
                                 .border = tk::Border::all(tk::BorderSide{.color = border}),
                                 .borderRadius = tk::BorderRadius::circular(radius)});
}

// "Helvetica · 700": the family, and a weight when the font has one (the largest for a
// headline, the first for the body).
QString fontLabel(const BrandFont& font, bool headline)
{
    // This guard has to come first: on an empty list max_element returns end(), and both reading
    // that and calling front() are undefined.
    if (font.weights.empty())
        return font.family;
    // With weights 400, 700, 600 a headline gives 700, wherever it stands in the list, and the
    // body gives 400, because it stands first.
    const std::int64_t weight = headline
                                    ? *std::max_element(font.weights.begin(), font.weights.end())
                                    : font.weights.front();
    return font.family + u" · "_qs + QString::number(weight);
}

// Gives a pointer into kit.fonts, or null when no font has that usage. It stays valid only while
// the kit lives and its font list is unchanged, so use it at once and do not store it. The
// comparison is exact, including case.
const BrandFont* firstFontOf(const BrandKitSummary& kit, const QString& usage)
{
    // The loop variable must stay a reference: with a copy, the returned address would point at a
    // local that is gone after the return.
    for (const BrandFont& font : kit.fonts) {
        if (font.usage == usage)
            return &font;
    }
    return nullptr;
}

// The dialog of "Add Brand Kit": the name, or none when cancelled.
class KitNameDialog final : public tk::StatefulView {
public:
    // The dialog has nothing to configure; the struct is what the empty braces in
    // tk::make<KitNameDialog>({}) fill.
    struct Props {};
    TK_VIEW_CLASS(KitNameDialog)
    explicit KitNameDialog(Props)
        : tk::StatefulView(nullptr)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

// Owns the typed text and ends the dialog through close(). Enter and the add button hand back the
// text as typed, Cancel hands back an empty Value. Trimming and refusing a blank name are left to
// createKit, so the dialog closes even when the field is empty.
class KitNameDialogState final : public tk::State<KitNameDialog> {
public:
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const QString title = studioText(context, u"Add Brand Kit", u"Добавить бренд-кит");
        tk::EditableText::Props editable;
        // The field works on the state's own controller, so the text survives rebuilds and the add
        // button can read it. The pointer is to a member, so the field must not outlive this
        // state.
        editable.controller = &m_name;
        editable.autofocus = true;
        editable.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14};
        editable.cursorColor = colors.primary;
        // Pressing Enter takes the same way out as the add button, so both give createKit a
        // string.
        editable.onSubmitted = [this](const QString& text) { close(Value(text)); };
        return tk::make<tk::Center>({.child = tk::make<tk::Container>({.padding =
                                                                           tk::EdgeInsets::all(20),
                                                                       .decoration = box(
                                                                           colors
                                                                               .backgroundElevated,
                                                                           colors.border, 12),
                                                                       .width = 380,
                                                                       .child = tk::make<tk::Column>({.mainAxisSize =
                                                                                                          tk::MainAxisSize::min,
                                                                                                      .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                                                                                      .children = {
                                                                                                          screenLabel(title,
                                                                                                                      16,
                                                                                                                      colors
                                                                                                                          .textPrimary,
                                                                                                                      700),
                                                                                                          gap(0,
                                                                                                              14),
                                                                                                          tk::make<
                                                                                                              tk::TextField>(
                                                                                                              {.editable =
                                                                                                                   std::move(
                                                                                                                       editable)}),
                                                                                                          gap(0,
                                                                                                              16),
                                                                                                          tk::make<
                                                                                                              tk::Row>(
                                                                                                              {.mainAxisAlignment =
                                                                                                                   tk::MainAxisAlignment::end,
                                                                                                               .children =
                                                                                                                   {
                                                                                                                       tk::make<
                                                                                                                           QuorlButton>({.label =
                                                                                                                                             studioText(
                                                                                                                                                 context, u"Cancel", u"Отмена"),
                                                                                                                                         .onPressed =
                                                                                                                                             [this] {
                                                                                                                                                 // createKit goes on only when the result is a
                                                                                                                                                 // string, so an empty Value ends it without creating
                                                                                                                                                 // anything.
                                                                                                                                                 close(
                                                                                                                                                     Value());
                                                                                                                                             },
                                                                                                                                         .variant = QuorlButtonVariant::
                                                                                                                                             secondary}),
                                                                                                                       gap(8),
                                                                                                                       tk::make<
                                                                                                                           QuorlButton>(
                                                                                                                           {.label =
                                                                                                                                title,
                                                                                                                            .onPressed =
                                                                                                                                [this] {
                                                                                                                                    // The text is read when the button is pressed, not
                                                                                                                                    // when the dialog was built, so the latest typing
                                                                                                                                    // counts.
                                                                                                                                    close(Value(
                                                                                                                                        m_name
                                                                                                                                            .text()));
                                                                                                                                }}),
                                                                                                                   }}),
                                                                                                      }})})});
    }

private:
    // Popping the route with a result is what completes the future that createKit is waiting on.
    // When no navigator is found above the dialog, nothing happens.
    void close(Value result)
    {
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context()))
            navigator->pop(std::move(result));
    }

    // Lives in the state, not in the view, because views are made anew on each build.
    tk::TextEditingController m_name;
};

// Defined here and not inside the class because make_unique needs the complete KitNameDialogState,
// which is itself declared after the dialog.
std::unique_ptr<tk::StateBase> KitNameDialog::createState() const
{
    return std::make_unique<KitNameDialogState>();
}

// "Delete Brand Kit?" with the kit's name; true when the person chose "Delete".
tk::ViewPtr deleteConfirmation(tk::BuildContext& context, const QString& name)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // The name goes into the middle of the sentence as it is, in the quotation marks of the
    // language shown.
    const QString text =
        studioRussian(context)
            ? u"«"_qs + name +
                  u"» будет удалён безвозвратно. Проекты, где он применён, сохранят "
                  u"материализованную тему."_qs
            : u"\""_qs + name +
                  u"\" will be permanently deleted. Projects that use it keep their "
                  u"materialized theme."_qs;
    // Makes a button handler for one answer: answer(true) returns a function that pops
    // Value(true). The handler keeps the address of the dialog's context by value, so it does not
    // depend on this lambda, which is gone once the view is built. The context itself has to be
    // alive when the button is pressed.
    const auto answer = [&context](bool yes) {
        // The answer is sent as a bool because deleteKit treats a result of another type as a
        // refusal.
        return [place = &context, yes] {
            if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(*place))
                navigator->pop(Value(yes));
        };
    };
    return tk::make<tk::Center>({.child = tk::make<tk::Container>(
                                     {.padding = tk::EdgeInsets::all(20),
                                      .decoration =
                                          box(colors.backgroundElevated, colors.border, 12),
                                      .width = 400,
                                      .child = tk::make<tk::Column>(
                                          {.mainAxisSize = tk::MainAxisSize::min,
                                           .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                           .children = {
                                               screenLabel(
                                                   studioText(
                                                       context,
                                                       u"Delete Brand Kit?", u"Удалить бренд-кит?"),
                                                   16, colors.textPrimary, 700),
                                               gap(0, 10),
                                               screenLabel(text, 13, colors.textMuted, 400, 4),
                                               gap(0, 16),
                                               tk::make<tk::Row>(
                                                   {.mainAxisAlignment = tk::MainAxisAlignment::end,
                                                    .children =
                                                        {
                                                            tk::make<
                                                                QuorlButton>({.label =
                                                                                  studioText(
                                                                                      context, u"Cancel", u"Отмена"),
                                                                              .onPressed = answer(
                                                                                  false),
                                                                              .variant = QuorlButtonVariant::secondary}),
                                                            gap(8),
                                                            tk::make<QuorlButton>(
                                                                {.label =
                                                                     studioText(context, u"Delete", u"Удалить"),
                                                                 .onPressed =
                                                                     answer(true)}),
                                                        }}),
                                           }})})});
}

} // namespace

std::unique_ptr<tk::StateBase> AiBrandKitsScreen::createState() const
{
    return std::make_unique<AiBrandKitsScreenState>();
}

// Keeps the kits that pass both tests, in their given order, and returns copies, so the input list
// is left as it was. No source means every source; a blank query means every name. The source must
// be equal, while the query may match anywhere in the name.
std::vector<BrandKitSummary> filterBrandKits(const std::vector<BrandKitSummary>& kits,
                                             std::optional<BrandKitSource> source,
                                             const QString& query)
{
    // Trimming and lowering happen once, before the loop. The query " Acme " becomes "acme" and
    // finds "ACME Retail"; a query of spaces becomes empty and filters nothing.
    const QString needle = query.trimmed().toLower();
    std::vector<BrandKitSummary> shown;
    for (const BrandKitSummary& kit : kits) {
        // The optional is tested before it is read, since dereferencing an empty one is undefined.
        if (source && kit.source != *source)
            continue;
        if (!needle.isEmpty() && !kit.name.toLower().contains(needle))
            continue;
        shown.push_back(kit);
    }
    return shown;
}

// The limits are exclusive: 901 gives three columns, 900 gives two, 560 gives one. The result is
// never below 1, which kitLayout needs because it divides by it.
int brandKitGridColumns(double width)
{
    if (width > 900)
        return 3;
    if (width > 560)
        return 2;
    return 1;
}

// ---- State

void AiBrandKitsScreenState::initState()
{
    // The search field has no change handler of its own; this listener is how typing reaches
    // m_query and causes the rebuild that filters again. It captures this without a mounted check,
    // so dispose has to drop it.
    m_searchListener = m_search.addListener([this] {
        m_query = m_search.text();
        setState();
    });
    // Both steps also run when the services change. If the revision moves before the first
    // microtask has run, two checks are queued, and the second finds the revision already recorded
    // and stops.
    listen();
    readSoon();
}

void AiBrandKitsScreenState::didUpdateView(const tk::View& oldView)
{
    const auto& old = static_cast<const AiBrandKitsScreen&>(oldView);
    // Only a change of the services matters here; other new props are picked up by the next build.
    // listen() moves the subscription from the old services' revision to the new one's.
    if (old.props().services != view().props().services) {
        listen();
        readSoon();
    }
}

void AiBrandKitsScreenState::dispose()
{
    // Assigning empty listeners lets the subscriptions go while the state still exists. The search
    // listener depends on this, as it uses the state without asking whether it is mounted.
    m_searchListener = {};
    m_revisionListener = {};
}

void AiBrandKitsScreenState::listen()
{
    // Dropped before the early return below: when the new services are null or have no revision,
    // the subscription to the old ones must not stay behind.
    m_revisionListener = {};
    const auto& services = view().props().services;
    // Services and their revision are both optional. Without a revision there is nothing to watch,
    // and later checks come only from a change of services.
    if (!services || !services->revision)
        return;
    // The anchor is copied into the callback and can be asked whether the state is still mounted.
    // It must be asked before this is used, which is the pattern for the delayed callbacks of this
    // class.
    const tk::StateAnchor alive = anchor();
    m_revisionListener = services->revision->addListener([this, alive] {
        if (alive.mounted())
            readSoon();
    });
}

// Reads start after the current turn, never inside a build: a catalogue that answers at once
// then changes the screen in a frame of its own.
void AiBrandKitsScreenState::readSoon()
{
    // The state may be disposed between queuing and running, so the microtask checks the anchor
    // before it calls a member. Queuing more than once does no harm, because readIfRevised starts
    // a read only for a revision it has not recorded.
    const tk::StateAnchor alive = anchor();
    scheduleMicrotask([this, alive] {
        if (alive.mounted())
            readIfRevised();
    });
}

void AiBrandKitsScreenState::readIfRevised()
{
    // Looked up when the microtask runs, not when it was queued, so the check uses the services of
    // the current view.
    const auto& services = view().props().services;
    if (!services)
        return;
    // Services without a revision count as revision 0. Once 0 is recorded, later checks for them
    // stop at the comparison below.
    const int revision = services->revision ? services->revision->value() : 0;
    if (revision == m_lastRevision)
        return;
    // Recorded before the read starts, so another notice of the same revision does not start a
    // second read while the first is under way. The generation then goes up by one, which makes
    // any read still waiting out of date.
    m_lastRevision = revision;
    (void)read(++m_generation);
}

// The generation is taken by value and kept for the whole read. If read 4 is still waiting when
// read 5 starts, m_generation is 5, and whatever read 4 brings back is dropped, even if it arrives
// last.
Task<> AiBrandKitsScreenState::read(std::uint64_t generation)
{
    // A copy, where readIfRevised takes a reference: the view can be replaced while this coroutine
    // is suspended, and a reference into its props would then dangle.
    const auto services = view().props().services;
    // Null services were already turned away by readIfRevised, so only the function itself is
    // tested here.
    if (!services->catalog)
        co_return;
    // Taken before the wait, because after it the state may be gone and must not be used to find
    // out.
    const tk::StateAnchor alive = anchor();
    auto reading = services->catalog();
    Result<std::vector<BrandKitSummary>> kits = co_await std::move(reading);
    // An older read never replaces a newer one.
    if (!alive.mounted() || generation != m_generation)
        co_return;
    // A failed read leaves an empty list, not the previous one, so the screen then shows the same
    // empty state as for a person without kits.
    m_kits = kits ? std::move(*kits) : std::vector<BrandKitSummary>{};
    setState();
}

// The host's own goToRoute takes precedence; navigateStudio is used only when the view was given
// none. Every route change of this screen passes through here.
void AiBrandKitsScreenState::navigate(const QString& route)
{
    if (view().props().goToRoute)
        view().props().goToRoute(route);
    else
        navigateStudio(route);
}

// Carries out an action string sent by the chrome surface, made of a prefix and an argument. True
// means the prefix was recognised, not that something was done: a blank name or a missing service
// function also returns true. An unknown prefix returns false.
bool AiBrandKitsScreenState::handleAction(const QString& action)
{
    const auto& services = view().props().services;
    if (action.startsWith(u"open-kit:")) {
        // The number is the length of the prefix "open-kit:", so "open-kit:42" leads to
        // "/brand-kit/42". A changed prefix needs a changed number.
        navigate(u"/brand-kit/"_qs + action.mid(9));
        return true;
    }
    if (action.startsWith(u"create-kit:")) {
        // "create-kit:" has 11 characters, as has "delete-kit:" below. The name is trimmed as in
        // createKit, so both ways of creating treat blanks alike.
        const QString name = action.mid(11).trimmed();
        if (!name.isEmpty() && services && services->create)
            (void)services->create(name);
        return true;
    }
    // Here remove is called directly with the id; the confirmation dialog belongs to deleteKit,
    // which the native card menu uses.
    if (action.startsWith(u"delete-kit:")) {
        if (services && services->remove)
            (void)services->remove(action.mid(11));
        return true;
    }
    return false;
}

// An empty optional stands for all sources. Only the choice is stored; the filtering itself
// happens in the rebuild, and m_kits stays whole.
void AiBrandKitsScreenState::setSourceFilter(std::optional<BrandKitSource> source)
{
    m_source = source;
    setState();
}

// False means the list view, which kitLayout draws with the same cards in a single column.
void AiBrandKitsScreenState::setGridMode(bool grid)
{
    m_grid = grid;
    setState();
}

// Asks for a name, then creates the kit. The coroutine is suspended twice, for the dialog and for
// the service, and members are used only before the first wait. The result is logged on failure
// and otherwise ignored; the new card appears with a later read of the catalogue.
Task<> AiBrandKitsScreenState::createKit()
{
    // Copied before the dialog opens, so the kit is created with the services the person saw, even
    // if the view changes meanwhile.
    const auto services = view().props().services;
    const tk::StateAnchor alive = anchor();
    tk::RouteFuture closed =
        tk::showDialog(context(), [](tk::BuildContext&) { return tk::make<KitNameDialog>({}); });
    const Value result = co_await std::move(closed);
    // The anchor comes first because the screen can be closed while the dialog is open. A result
    // that is not a string means the dialog was left without a name.
    if (!alive.mounted() || !result.isString())
        co_return;
    // A name of spaces only becomes empty here and ends the coroutine without a message.
    const QString name = result.toString().trimmed();
    if (name.isEmpty() || !services || !services->create)
        co_return;
    // From here on only locals are used, so no second mounted check is needed after the wait. Code
    // added below that uses a member would need one.
    auto creating = services->create(name);
    const Result<void> created = co_await std::move(creating);
    if (!created)
        qWarning("[brandkit] the kit was not created: %s", qPrintable(created.error().message));
}

// The kit is taken by value because the coroutine outlives the call: a read can replace m_kits
// while the dialog is open, and a reference could then point at a kit that is gone.
Task<> AiBrandKitsScreenState::deleteKit(BrandKitSummary kit)
{
    const auto services = view().props().services;
    const tk::StateAnchor alive = anchor();
    // A copy for the dialog's builder, which may run after this line and more than once.
    const QString name = kit.name;
    tk::RouteFuture closed = tk::showDialog(
        context(), [name](tk::BuildContext& context) { return deleteConfirmation(context, name); });
    const Value answer = co_await std::move(closed);
    // Only Value(true) goes on to delete; Cancel, or a dialog closed without an answer, stops
    // here. isBool is tested before toBool so that a result of another type is not read as an
    // answer.
    if (!alive.mounted() || !answer.isBool() || !answer.toBool() || !services || !services->remove)
        co_return;
    // The id decides what is removed; the name served only for the question. As in createKit, no
    // member is used after this point.
    auto removing = services->remove(kit.id);
    const Result<void> removed = co_await std::move(removing);
    if (!removed)
        qWarning("[brandkit] the kit was not deleted: %s", qPrintable(removed.error().message));
}

// ---- Views

tk::ViewPtr AiBrandKitsScreenState::build(tk::BuildContext& context)
{
    // The loader supplies both the document and its imports, so the two come from the same place.
    // nativeBody is called with the context the surface passes in, not with the one of this build.
    const ChromeMarkupLoader loader = view().props().chromeLoader;
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // A scope of its own: the shell around it holds the focus, and the document's fields ask for
    // it only within their scope.
    return screenFocusScope(
        m_scope, tk::make<tk::Container>(
                     {.color = colors.backgroundPage,
                      .child = tk::make<ChromeSurface>(
                          {.load = chromeDocumentOf(loader, u"chrome/brand_kits"_qs),
                           .fallback = [this](tk::BuildContext& c) { return nativeBody(c); },
                           .path = u"chrome/brand_kits.quorl"_qs,
                           .importLoader = chromeImportsOf(loader),
                           .onAction =
                               [this](const QString& action) {
                                   // The mounted check comes first, so an action that arrives
                                   // after the screen is gone is reported as not handled and
                                   // touches nothing else.
                                   return mounted() && handleAction(action);
                               }})}));
}

tk::ViewPtr AiBrandKitsScreenState::nativeBody(tk::BuildContext& context)
{
    // Filtered anew on each build from the full m_kits, so clearing the search or the source
    // brings back every kit without another read. The content below is centred and at most 1120
    // wide.
    const std::vector<BrandKitSummary> shown = filterBrandKits(m_kits, m_source, m_query);
    return tk::make<tk::SingleChildScrollView>(
        {.padding = tk::EdgeInsets::symmetric(32, 28),
         .child = tk::make<tk::Center>(
             {.child = tk::make<tk::ConstrainedBox>(
                  {.constraints = tk::BoxConstraints{0, 1120, 0, tk::kInfinity},
                   .child = tk::make<tk::Column>(
                       {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                        .children = {header(context), gap(0, 20), filterRow(context), gap(0, 20),
                                     kitLayout(context, shown)}})})})});
}

tk::ViewPtr AiBrandKitsScreenState::header(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Russian counts are written "Китов: 3", which needs no plural forms.
    const QString count = QString::number(m_kits.size());
    // The count is that of all kits, not of those left by the filter, so it does not move while
    // the person types. English needs the singular for exactly 1: "1 reusable kit", but "0
    // reusable kits".
    const QString summary =
        studioRussian(context)
            ? u"Переиспользуемых китов: "_qs + count +
                  u" — применяются к проекту во вкладке «Дизайн-система»"_qs
            : count + (m_kits.size() == 1 ? u" reusable kit"_qs : u" reusable kits"_qs) +
                  u" — apply one to a project from its Design system tab"_qs;
    const tk::StateAnchor alive = anchor();
    return tk::make<tk::Row>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start,
         .children = {
             tk::make<tk::Expanded>(
                 {.child = tk::make<tk::Column>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                       .children =
                           {
                               screenLabel(studioText(context, u"Brand Kits", u"Бренд-киты"), 26,
                                           colors.textPrimary, 700),
                               gap(0, 6),
                               screenLabel(summary, 13, colors.textMuted, 400, 2),
                           }})}),
             tk::make<QuorlButton>(
                 {.label = studioText(context, u"Add Brand Kit", u"Добавить бренд-кит"),
                  .onPressed =
                      [this, alive] {
                          // createKit starts by reading the view and the context, so the state
                          // must still be mounted when it is called. Its task is dropped on
                          // purpose: it logs its own failure.
                          if (alive.mounted())
                              (void)createKit();
                      },
                  .icon = tk::IconData::material(u"add"_qs)}),
         }});
}

tk::ViewPtr AiBrandKitsScreenState::filterRow(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    tk::EditableText::Props editable;
    // The same controller that initState listens to, which is what links this field to m_query.
    editable.controller = &m_search;
    editable.style = tk::TextStyle{.color = colors.textPrimary, .fontSize = 14};
    editable.cursorColor = colors.primary;
    const tk::ViewPtr search = tk::make<tk::TextField>(
        {.editable = std::move(editable),
         .decoration = tk::InputDecoration{
             .hintText = studioText(context, u"Search Brand Kits…", u"Поиск бренд-кита…"),
             .prefixIcon = icon(tk::IconData::material(u"search"_qs), 18, colors.textMuted)}});

    // Captures by reference, which is fine only because it is called within this function. The tap
    // handler passed in is stored in the button, so that one must capture by value. A change of
    // selection fades between the colours over 150 milliseconds.
    const auto chip = [&](const QString& label, bool selected, std::function<void()> onTap) {
        return screenButton(
            tk::make<tk::AnimatedContainer>(
                {.padding = tk::EdgeInsets::symmetric(12, 6),
                 .decoration = box(selected ? colors.primarySoft : colors.backgroundSurface,
                                   selected ? colors.primary : colors.border, 999),
                 .child = screenLabel(label, 12, selected ? colors.primary : colors.textPrimary,
                                      selected ? 600 : 400),
                 .animation = {.duration = tk::Duration::fromMilliseconds(150)}}),
            std::move(onTap), 999);
    };
    // Selected while no source is chosen; its tap passes an empty optional, which clears the
    // filter.
    std::vector<tk::ViewPtr> chips{
        chip(studioText(context, u"All", u"Все"), !m_source, [this] { setSourceFilter({}); })};
    // The list is written out by hand and sets the order of the chips, so a new source needs an
    // entry here as well as an icon in sourceIcon.
    for (const BrandKitSource source : {BrandKitSource::figma, BrandKitSource::json,
                                        BrandKitSource::manual, BrandKitSource::instagram}) {
        chips.push_back(gap(8));
        // An empty optional equals no source, so none of these chips is lit while "All" is. The
        // handler copies source, since the loop variable changes, and reads m_source at the time
        // of the tap.
        chips.push_back(chip(brandKitSourceLabel(source, studioRussian(context)),
                             m_source == source, [this, source] {
                                 // The chip of the chosen source gives the filter up again.
                                 setSourceFilter(m_source == source
                                                     ? std::nullopt
                                                     : std::optional<BrandKitSource>(source));
                             }));
    }
    chips.push_back(gap(12));
    // The two view buttons show m_grid and its opposite, so exactly one is active. Pressing the
    // active one sets the same value again and changes nothing visible.
    chips.push_back(
        tk::make<QuorlIconButton>({.icon = tk::IconData::material(u"grid_view"_qs),
                                   .onPressed = [this] { setGridMode(true); },
                                   .active = m_grid,
                                   .tooltip = studioText(context, u"Grid view", u"Сетка")}));
    chips.push_back(
        tk::make<QuorlIconButton>({.icon = tk::IconData::material(u"view_list"_qs),
                                   .onPressed = [this] { setGridMode(false); },
                                   .active = !m_grid,
                                   .tooltip = studioText(context, u"List view", u"Список")}));
    // The chips and view buttons sit in a sideways scroller, so a narrow window scrolls them where
    // a plain row would overflow.
    return tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {search, gap(0, 12),
                      tk::make<tk::SingleChildScrollView>(
                          {.options = {.scrollDirection = tk::Axis::horizontal},
                           .child = tk::make<tk::Row>({.children = std::move(chips)})})}});
}

// Takes the filtered kits, while m_kits still holds them all; comparing the two tells an empty
// catalogue from a filter that matches nothing.
tk::ViewPtr AiBrandKitsScreenState::kitLayout(tk::BuildContext& context,
                                              const std::vector<BrandKitSummary>& kits)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    if (kits.empty()) {
        const bool none = m_kits.empty();
        const QString title =
            none ? studioText(context, u"No Brand Kits yet", u"Пока нет бренд-китов")
                 : studioText(context, u"No Brand Kits match your filter",
                              u"Нет бренд-китов по выбранному фильтру");
        std::vector<tk::ViewPtr> rows{
            icon(tk::IconData::material(none ? u"palette"_qs : u"filter_alt_off"_qs), 40,
                 colors.textMuted),
            gap(0, 12), screenLabel(title, 15, colors.textPrimary, 700)};
        // The hint to create a kit appears only when there are none at all; under a filter it
        // would mislead.
        if (none) {
            rows.push_back(gap(0, 6));
            rows.push_back(screenLabel(studioText(context, u"Create one with “Add Brand Kit”.",
                                                  u"Создайте первый через «Добавить бренд-кит»."),
                                       13, colors.textMuted));
        }
        return tk::make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(0, 64),
             .child = tk::make<tk::Column>({.children = std::move(rows)})});
    }
    // The available width is known only at layout, so the cards are built inside this callback. It
    // runs after this function has returned, hence the copy of kits: the parameter refers to a
    // local of nativeBody.
    return tk::make<tk::LayoutBuilder>(
        {.builder = [this, kits](tk::BuildContext& c, const tk::BoxConstraints& constraints) {
            const double width = constraints.maxWidth;
            // The list view is the grid with one column, so each card takes the full width.
            const int columns = m_grid ? brandKitGridColumns(width) : 1;
            // Takes the gaps between columns off the width and shares out the rest. At 1120 there
            // are three columns: (1120 - 24) / 3 is about 365.3. At 800 there are two: (800 - 12)
            // / 2 = 394. Cards and gaps together fill the row exactly, so the Wrap breaks after
            // the intended column.
            const double cardWidth = (width - kGap * (columns - 1)) / columns;
            std::vector<tk::ViewPtr> cards;
            for (const BrandKitSummary& kit : kits)
                cards.push_back(card(c, kit, cardWidth));
            return tk::make<tk::Wrap>(
                {.spacing = kGap, .runSpacing = kGap, .children = std::move(cards)});
        }});
}

// Builds one card from top to bottom: monogram with name and menu, colours, fonts, spacing and
// logos, then the source badge. Rows for fonts, spacing and logos are left out when the kit has
// none, so cards differ in height.
tk::ViewPtr AiBrandKitsScreenState::card(tk::BuildContext& context, const BrandKitSummary& kit,
                                         double width)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool russian = studioRussian(context);
    // "acme" gives "A"; a kit without a name gets a question mark, so the tile is never blank.
    const QString monogram = kit.name.isEmpty() ? u"?"_qs : kit.name.left(1).toUpper();
    const QString meta = brandKitSourceLabel(kit.source, russian) + u" · "_qs +
                         studioText(context, u"Updated ", u"Обновлён ") + kit.updatedAgo;
    // Shared by the menu and by the tap on the card, both of which can fire after this build is
    // over.
    const tk::StateAnchor alive = anchor();
    // The item values "edit" and "delete" are matched by text in onSelected, so both places must
    // change together. The handler holds a copy of the kit, because the reference passed to card
    // need not last until the menu is used.
    const tk::ViewPtr menu = tk::make<tk::PopupMenuButton>(
        {.itemBuilder =
             [](tk::BuildContext& c) {
                 // The menu is built later with a context of its own, so the theme is looked up
                 // again; this colors hides the outer one, which the lambda does not capture.
                 const QuorlColors& colors = QuorlEditorTheme::of(c).colors();
                 std::vector<tk::PopupMenuItem> items;
                 items.push_back({.value = Value(u"edit"_qs),
                                  .child = screenLabel(studioText(c, u"Edit", u"Редактировать"), 13,
                                                       colors.textPrimary)});
                 // A dividing line made as a menu entry: it is disabled and has no value, so it
                 // cannot be chosen. The line is 1 high within an entry of 9.
                 items.push_back(
                     {.child = tk::make<tk::Container>({.color = colors.border, .height = 1}),
                      .enabled = false,
                      .height = 9});
                 items.push_back({.value = Value(u"delete"_qs),
                                  .child = screenLabel(studioText(c, u"Delete", u"Удалить"), 13,
                                                       colors.error)});
                 return items;
             },
         .onSelected =
             [this, alive, kit](const Value& value) {
                 // Only a string can name an entry, so other results are ignored, and a string
                 // other than the two below does nothing.
                 if (!alive.mounted() || !value.isString())
                     return;
                 if (value.toString() == u"edit")
                     navigate(u"/brand-kit/"_qs + kit.id);
                 else if (value.toString() == u"delete")
                     (void)deleteKit(kit);
             },
         .child = icon(tk::IconData::material(u"more_vert"_qs), 18, colors.textMuted)});

    std::vector<tk::ViewPtr> swatches;
    // Draws at most five colours, or fewer when the kit has fewer. The cast avoids comparing a
    // signed with an unsigned number.
    for (std::size_t i = 0; i < kit.colors.size() && i < std::size_t(kSwatches); ++i) {
        swatches.push_back(
            tk::make<tk::Container>({.decoration = box(kit.colors[i].second, colors.border, 4),
                                     .width = 20,
                                     .height = 20}));
        swatches.push_back(gap(4));
    }
    // Eight colours give five squares and "+3"; exactly five give no label. The test also keeps
    // the unsigned subtraction from wrapping below zero. The gap after the last square separates
    // it from the label.
    if (kit.colors.size() > std::size_t(kSwatches))
        swatches.push_back(screenLabel(u"+"_qs + QString::number(kit.colors.size() - kSwatches), 12,
                                       colors.textMuted));

    // The name column is expanded, which pushes the menu to the right edge. The colour row is
    // added even for a kit without colours, where it is simply empty. The swatches are moved here
    // and must not be used afterwards.
    std::vector<tk::ViewPtr> rows{
        tk::make<tk::Row>(
            {.children =
                 {tk::make<tk::Container>(
                      {.alignment = tk::Alignment::center(),
                       .decoration = box(colors.primarySoft, colors.primarySoft, 8),
                       .width = 36,
                       .height = 36,
                       .child = screenLabel(monogram, 16, colors.primary, 700)}),
                  gap(10),
                  tk::make<tk::Expanded>(
                      {.child = tk::make<tk::Column>(
                           {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                            .children =
                                {screenLabel(kit.name, 14, colors.textPrimary, 600), gap(0, 2),
                                 tk::make<tk::Row>(
                                     {.children =
                                          {icon(sourceIcon(kit.source), 12, colors.textMuted),
                                           gap(4),
                                           tk::make<tk::Expanded>(
                                               {.child = screenLabel(
                                                    meta,
                                                    11,
                                                    colors.textMuted)})}})}})}),
                  menu}}),
        gap(0, 12), tk::make<tk::Row>({.children = std::move(swatches)})};
    // Pairs the usage stored in the kit with the label shown for it. The order here is the order
    // on the card, headline first; only the label is translated, never the usage.
    for (const auto& [usage, label] :
         {std::pair{u"heading"_qs, studioText(context, u"Headline", u"Заголовки")},
          std::pair{u"body"_qs, studioText(context, u"Body", u"Текст")}}) {
        // The pointer leads into the kit, which outlives this loop, so no copy is needed. A usage
        // without a font gets no row and no gap.
        const BrandFont* font = firstFontOf(kit, usage);
        if (!font)
            continue;
        // Decides both the weight named in the text and the boldness of the label. A heading font
        // with weights 400 and 700 reads "Family · 700" in bold, while the same font as body reads
        // "Family · 400" in regular.
        const bool headline = usage == u"heading";
        rows.push_back(gap(0, 8));
        rows.push_back(tk::make<tk::Row>(
            {.children = {tk::make<tk::SizedBox>(
                              {.width = 72, .child = screenLabel(label, 11, colors.textMuted)}),
                          tk::make<tk::Expanded>(
                              {.child = screenLabel(fontLabel(*font, headline), 12,
                                                    colors.textPrimary, headline ? 700 : 400)})}}));
    }
    // A missing token and an empty one are treated alike from here on: neither is shown.
    const QString spacing = kit.spacingToken.value_or(QString());
    if (!spacing.isEmpty() || !kit.logos.empty()) {
        std::vector<tk::ViewPtr> info;
        if (!spacing.isEmpty()) {
            info.push_back(icon(tk::IconData::material(u"straighten"_qs), 12, colors.textMuted));
            info.push_back(gap(4));
            info.push_back(screenLabel(spacing, 11, colors.textMuted));
        }
        // The dot separates two parts, so it needs both. A token "8px" with two logos reads "8px
        // ·  2 logos"; either one alone stands without a dot.
        if (!spacing.isEmpty() && !kit.logos.empty())
            info.push_back(screenLabel(u"  ·  "_qs, 11, colors.textMuted));
        if (!kit.logos.empty()) {
            info.push_back(icon(tk::IconData::material(u"image"_qs), 12, colors.textMuted));
            info.push_back(gap(4));
            const QString logos = QString::number(kit.logos.size());
            info.push_back(
                screenLabel(studioRussian(context)
                                ? u"Логотипов: "_qs + logos
                                : logos + (kit.logos.size() == 1 ? u" logo"_qs : u" logos"_qs),
                            11, colors.textMuted));
        }
        // Added only inside this branch, so a card without spacing and logos does not keep an
        // empty gap.
        rows.push_back(gap(0, 10));
        rows.push_back(tk::make<tk::Row>({.children = std::move(info)}));
    }
    rows.push_back(gap(0, 12));
    // The outer row lets the badge keep its own width: the column stretches its children, and
    // without the row the badge would span the card. The minimum size of the inner row then fits
    // it to the icon and text.
    rows.push_back(tk::make<tk::Row>(
        {.children = {tk::make<tk::Container>(
             {.padding = tk::EdgeInsets::symmetric(8, 3),
              .decoration = box(colors.backgroundPage, colors.border, 999),
              .child = tk::make<tk::Row>(
                  {.mainAxisSize = tk::MainAxisSize::min,
                   .children = {icon(sourceIcon(kit.source), 11, colors.textMuted), gap(4),
                                screenLabel(brandKitSourceLabel(kit.source, russian), 11,
                                            colors.textMuted)}})})}}));

    // Copied for the tap handler, which runs long after the kit reference of this call has ended.
    const QString id = kit.id;
    // The whole card is one button inside a box of the width worked out by kitLayout. The 14 given
    // to screenButton repeats the corner radius of the decoration, just as the chips pass 999
    // twice, so change the two together.
    return tk::make<tk::SizedBox>(
        {.width = width,
         .child = screenButton(
             tk::make<tk::Container>(
                 {.padding = tk::EdgeInsets::all(16),
                  .decoration = box(colors.backgroundSurface, colors.border, 14),
                  .child =
                      tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                            .children = std::move(rows)})}),
             [this, alive, id] {
                 // Leads to the same route as "Edit" in the menu.
                 if (alive.mounted())
                     navigate(u"/brand-kit/"_qs + id);
             },
             14)});
}

} // namespace quorl

// Stands outside the namespace, so the view is named in full.
TK_DEFINE_VIEW_FACTORY(quorl::AiBrandKitsScreen)
