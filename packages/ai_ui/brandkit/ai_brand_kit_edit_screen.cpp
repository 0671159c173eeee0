/*
 * Runs the brand kit editor around one shared draft: the route picks the kit, reload seeds the
 * draft from the services, and build publishes it for the chrome document. The document answers
 * with action texts, which handleAction turns into draft edits, navigation or coroutines that call
 * a service. Those coroutines share a pattern: copy the services pointer, take an anchor, wait,
 * and touch the state again only if it is still mounted. Failed saves, deletions and library
 * copies go through report into the draft's problem. The agent's description of the kit is
 * refreshed after a load or a save and withdrawn in dispose.
 */
#include "ai_ui/brandkit/ai_brand_kit_edit_screen.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/screens/screen_focus_scope.h"
#include "ai_ui/screens/screen_parts.h"
#include "ai_ui/shell/shell_actions.h"
#include "ai_ui/util/action_text.h"

#include "app_builders/route_data.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/pointer_views.h"

#include <algorithm>

namespace quorl {

namespace {

// "head:rest" at the first ":"; none without one.
std::optional<std::pair<QString, QString>> splitAtColon(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    return std::pair{text.left(colon), text.mid(colon + 1)};
}

// The whole text must be a number: "3" gives 3, while "" and "3x" give none. "-1" passes as -1, so
// the range is not settled here.
std::optional<int> indexOf(const QString& text)
{
    bool ok = false;
    const int index = text.toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

} // namespace

std::unique_ptr<tk::StateBase> AiBrandKitEditScreen::createState() const
{
    return std::make_unique<AiBrandKitEditScreenState>();
}

// ---- Life

void AiBrandKitEditScreenState::initState()
{
    listenToAssets();
}

void AiBrandKitEditScreenState::didUpdateView(const tk::View&)
{
    listenToAssets();
}

void AiBrandKitEditScreenState::listenToAssets()
{
    const auto& services = view().props().services;
    const std::shared_ptr<ValueNotifier<int>> assets =
        services ? services->assetsRevision : nullptr;
    // This also runs at each update of the view, so an unchanged notifier keeps its subscription.
    // A different one, or none, drops the old subscription before a new one is made.
    if (assets == m_assets)
        return;
    m_assets = assets;
    m_assetsListener = {};
    if (!m_assets)
        return;
    // The callback holds a bare this, so the anchor is asked before any member is read.
    const tk::StateAnchor alive = anchor();
    m_assetsListener = m_assets->addListener([this, alive] {
        // The agent's changes to the kit's files reach a clean draft; unsaved edits win.
        if (alive.mounted() && !m_draft->dirty() && !m_draft->saving())
            (void)reload();
    });
}

void AiBrandKitEditScreenState::didChangeDependencies()
{
    const RouteDataScope* route = RouteDataScope::of(context());
    const QString id = route ? route->props().pathParameters.value(u"id"_qs) : QString();
    // Dependencies other than the route can bring us here as well, and a kit that is already
    // loaded must not be fetched again for them. The second test lets a kit whose load gave
    // nothing be asked for once more. Without a route the id is empty.
    if (id != m_kitId || !m_draft->loaded()) {
        m_kitId = id;
        (void)reload();
    }
}

void AiBrandKitEditScreenState::dispose()
{
    // Undoes what the screen put outside itself: the subscription, the kit's description held by
    // the agent, the published draft and the sections. The view's props are still needed here to
    // reach the context service.
    m_assetsListener = {};
    if (const auto& services = view().props().services; services && services->context)
        services->context(std::nullopt);
    setCurrentDraft(nullptr);
    BrandKitEditing::resetSections();
}

Task<> AiBrandKitEditScreenState::reload()
{
    // A copy of the shared pointer, not a reference into the props: the view can be replaced while
    // the coroutine waits. The other coroutines here do the same.
    const auto services = view().props().services;
    if (!services || !services->loadView)
        co_return;
    const tk::StateAnchor alive = anchor();
    // The id is remembered because the route may move on during the wait. If kit "a" is asked for
    // and the route then changes to "b", the late answer for "a" fails the comparison below and
    // cannot overwrite the draft of "b".
    const QString id = m_kitId;
    auto loading = services->loadView(id);
    const std::optional<BrandKitView> kit = co_await std::move(loading);
    // A kit no one has leaves the draft as it was; the next change of the route tries again.
    if (!alive.mounted() || !kit || id != m_kitId)
        co_return;
    // The order matters: the draft is filled first, so that the rebuild and the agent's
    // description both show the new kit. The usage is asked for last and arrives on its own,
    // without holding up the fields.
    m_draft->seedFrom(*kit, id);
    setState();
    publishContext();
    (void)loadUsage();
}

// Sends a snapshot of the draft as it is now. It is called after a load and after a successful
// save, so edits in between do not reach the agent through here until they are saved.
void AiBrandKitEditScreenState::publishContext()
{
    const auto& services = view().props().services;
    if (services && services->context)
        services->context(m_draft->contextSnapshot());
}

Task<> AiBrandKitEditScreenState::loadUsage()
{
    const auto services = view().props().services;
    if (!services || !services->usage)
        co_return;
    const tk::StateAnchor alive = anchor();
    auto asking = services->usage(m_kitId);
    std::optional<QStringList> usage = co_await std::move(asking);
    // No answer leaves the usage in the draft as it was; an empty list is an answer and replaces
    // it.
    if (alive.mounted() && usage)
        m_draft->setUsage(std::move(*usage));
}

Task<> AiBrandKitEditScreenState::save()
{
    const auto services = view().props().services;
    // A save that is still running makes a second request end here, so two saves of one draft
    // never overlap.
    if (m_draft->saving() || !services || !services->save)
        co_return;
    const tk::StateAnchor alive = anchor();
    // Taken before the request, because the person can go on typing while it runs. markSaved gets
    // this number rather than the current one: if it was 5 at the start and is 7 when the answer
    // comes, the draft is told that only the state at 5 was saved.
    const std::uint64_t edits = m_draft->edits();
    m_draft->setProblem({});
    // Set before the service is called: from here on the assets listener leaves the draft alone,
    // so file changes that arrive during the save do not reseed it.
    m_draft->setSaving(true);
    setState();
    auto saving = services->save(m_draft->toSave());
    const Result<void> saved = co_await std::move(saving);
    if (!alive.mounted())
        co_return;
    // Cleared for success and failure alike, before the result is looked at; otherwise a failed
    // save would block each later one.
    m_draft->setSaving(false);
    setState();
    if (!saved) {
        // The edits stay in the draft, unsaved, so the person can try again.
        report(u"The kit was not saved: ", u"Кит не сохранён: ", saved.error());
        co_return;
    }
    m_draft->markSaved(edits);
    publishContext();
}

Task<> AiBrandKitEditScreenState::deleteKit()
{
    const auto services = view().props().services;
    if (!services || !services->remove)
        co_return;
    const tk::StateAnchor alive = anchor();
    m_draft->setProblem({});
    // No question is asked here: the action or the button deletes at once. The screen is left only
    // after the service reports success; a failure keeps it open with the problem shown.
    auto removing = services->remove(m_kitId);
    const Result<void> removed = co_await std::move(removing);
    if (!alive.mounted())
        co_return;
    if (!removed) {
        report(u"The kit was not deleted: ", u"Кит не удалён: ", removed.error());
        co_return;
    }
    navigate(u"/brand-kits"_qs);
}

// Has the service copy the library font into the kit, then points the draft at the copied file.
// The target is read after the wait, so a pick made while the copy runs decides where the font
// goes. After "bk.font.pick.style:2" it goes to the text style at index 2, after "bk.font.pick" to
// the default family.
Task<> AiBrandKitEditScreenState::useFont(QString slug)
{
    const auto services = view().props().services;
    if (!services || !services->vendorFont)
        co_return;
    const tk::StateAnchor alive = anchor();
    auto copying = services->vendorFont(m_kitId, slug);
    const Result<KitLibraryFile> font = co_await std::move(copying);
    if (!alive.mounted())
        co_return;
    if (!font) {
        report(u"The font was not added: ", u"Шрифт не добавлен: ", font.error());
        co_return;
    }
    // The target stays: later fonts go to it too until another pick changes it.
    if (m_fontTarget)
        m_draft->applyStyleFont(*m_fontTarget, font->family, font->relPath);
    else
        m_draft->applyDefaultFont(font->family, font->relPath);
}

Task<> AiBrandKitEditScreenState::useIcon(QString slug)
{
    const auto services = view().props().services;
    if (!services || !services->vendorIcon)
        co_return;
    const tk::StateAnchor alive = anchor();
    auto copying = services->vendorIcon(m_kitId, slug);
    const Result<KitLibraryFile> icons = co_await std::move(copying);
    if (!alive.mounted())
        co_return;
    if (!icons) {
        report(u"The icon set was not added: ", u"Набор значков не добавлен: ", icons.error());
        co_return;
    }
    // Unlike a font, an icon set has no target to choose. The slug goes along with the family and
    // path, which come from the copied file.
    m_draft->applyIconSet(icons->family, icons->relPath, slug);
}

Task<> AiBrandKitEditScreenState::importFont()
{
    const auto services = view().props().services;
    if (!services || !services->importLocalFont)
        co_return;
    const tk::StateAnchor alive = anchor();
    auto importing = services->importLocalFont();
    // There are three outcomes: an error is reported, an empty optional ends quietly because there
    // is no font to use, and an entry goes on to useFont. That second step copies it into the kit
    // and respects the font target, as for a font picked from the catalogue.
    const Result<std::optional<AiFontEntry>> font = co_await std::move(importing);
    if (!alive.mounted())
        co_return;
    if (!font) {
        report(u"The font file was not imported: ", u"Файл шрифта не импортирован: ", font.error());
        co_return;
    }
    if (*font)
        (void)useFont((*font)->slug);
}

void AiBrandKitEditScreenState::report(const char16_t* english, const char16_t* russian,
                                       const Error& error)
{
    // The log line stays in English whatever the interface's language; the draft's problem takes
    // the language from the context. That needs a mounted state, which is why callers check the
    // anchor before they report.
    qWarning("[brandkit] %s%s", qPrintable(QString::fromUtf16(english)), qPrintable(error.message));
    m_draft->setProblem(studioText(context(), english, russian) + error.message);
}

void AiBrandKitEditScreenState::navigate(const QString& route)
{
    if (view().props().goToRoute)
        view().props().goToRoute(route);
    else
        navigateStudio(route);
}

void AiBrandKitEditScreenState::copy(const QString& text)
{
    const auto& services = view().props().services;
    if (!text.isEmpty() && services && services->copyText)
        services->copyText(text);
}

void AiBrandKitEditScreenState::dragChat(double delta)
{
    // The sum is clamped, not the step: from 360 a drag of 300 ends at 560, not 660. Once at a
    // limit, further drags outward leave the width equal and cause no rebuild.
    const double width = std::clamp(m_chatWidth + delta, kMinChatWidth, kMaxChatWidth);
    if (width == m_chatWidth)
        return;
    m_chatWidth = width;
    setState();
}

// ---- Actions

// "bk.set:", "bk.color:" and "bk.num:": a path, ":" and the value (which may hold ":" itself).
bool AiBrandKitEditScreenState::handleDraftEdit(const QString& action)
{
    // The colon that ends each prefix keeps "bk.color.add:" and its relatives out of this loop;
    // they fall through to handleRowAction. For "bk.set:a.b:x:y" the path is "a.b" and the value
    // "x:y", since only the first colon splits.
    for (const QStringView prefix : {u"bk.set:", u"bk.color:"}) {
        if (const std::optional<QString> rest = textAfter(action, prefix)) {
            if (const auto parts = splitAtColon(*rest))
                m_draft->setField(parts->first, parts->second);
            // Handled even if the rest had no colon and nothing was set: the result says the
            // action was recognised, not that the draft changed.
            return true;
        }
    }
    if (const std::optional<QString> rest = textAfter(action, u"bk.num:")) {
        const auto parts = splitAtColon(*rest);
        const std::optional<Value> number = parts ? parseDraftNumber(parts->second) : std::nullopt;
        // A number exists only if the split worked, so parts can be read here without another
        // test. Text that is not a number leaves the field alone.
        if (number)
            m_draft->setNumber(parts->first, number->toNumber());
        return true;
    }
    return false;
}

// The row actions: an index, or a group and an index, after the prefix.
bool AiBrandKitEditScreenState::handleRowAction(const QString& action)
{
    if (const std::optional<QString> rest = textAfter(action, u"bk.token.")) {
        // The count of parts tells the forms apart: "add:g" has two, "remove:g:2" and
        // "perclass:g:2" have three. A group containing a colon would therefore not be matched as
        // one name.
        const QStringList parts = rest->split(u':');
        if (parts.size() == 2 && parts[0] == u"add") {
            m_draft->addToken(parts[1]);
        } else if (parts.size() == 3 && indexOf(parts[2])) {
            if (parts[0] == u"remove")
                m_draft->removeToken(parts[1], *indexOf(parts[2]));
            else if (parts[0] == u"perclass")
                m_draft->toggleTokenPerClass(parts[1], *indexOf(parts[2]));
        }
        setState();
        return true;
    }
    if (const std::optional<QString> group = textAfter(action, u"bk.color.add:")) {
        m_draft->addColor(*group);
        return true;
    }
    if (const std::optional<QString> index = textAfter(action, u"bk.color.copy:")) {
        const std::optional<int> i = indexOf(*index);
        // This branch indexes the list itself, so it checks both ends of the range first. With 4
        // colours, 0 to 3 are copied, and -1 or 4 copy nothing but still count as handled.
        const auto& colors = m_draft->colors();
        if (i && *i >= 0 && *i < int(colors.size()))
            copy(colors[std::size_t(*i)].light.trimmed());
        return true;
    }
    // Actions that differ only in the draft method they call with an index: "bk.style.remove:3"
    // calls removeStyle(3). No prefix here begins another, so the order of the rows is free.
    const std::pair<const char16_t*, void (BrandKitDraft::*)(int)> indexed[] = {
        {u"bk.color.remove:", &BrandKitDraft::removeColor},
        {u"bk.style.font.clear:", &BrandKitDraft::clearStyleFont},
        {u"bk.style.remove:", &BrandKitDraft::removeStyle},
        {u"bk.icon.remove:", &BrandKitDraft::removeIconSet},
        {u"bk.component.remove:", &BrandKitDraft::removeComponent},
    };
    for (const auto& [prefix, operation] : indexed) {
        if (const std::optional<QString> index = textAfter(action, prefix)) {
            if (const std::optional<int> i = indexOf(*index))
                ((*m_draft).*operation)(*i);
            return true;
        }
    }
    if (const std::optional<QString> index = textAfter(action, u"bk.font.pick.style:")) {
        // Only the target is remembered here; the style changes when a font is used. A malformed
        // index keeps the earlier target.
        if (const std::optional<int> i = indexOf(*index))
            m_fontTarget = *i;
        return true;
    }
    return false;
}

bool AiBrandKitEditScreenState::handleAction(const QString& action)
{
    if (!action.startsWith(u"bk."))
        return false;
    // Texts with arguments are tried by prefix before the exact names below. The coroutines are
    // started and not waited for, so true for "bk.save" does not mean that the kit is saved.
    if (handleDraftEdit(action) || handleRowAction(action))
        return true;
    if (const std::optional<QString> slug = textAfter(action, u"bk.font.use:")) {
        (void)useFont(*slug);
        return true;
    }
    if (const std::optional<QString> name = textAfter(action, u"bk.icon.glyph:")) {
        copy(name->trimmed());
        return true;
    }
    if (const std::optional<QString> slug = textAfter(action, u"bk.icon.use:")) {
        (void)useIcon(*slug);
        return true;
    }
    if (action == u"bk.component.add") {
        m_draft->addComponent();
    } else if (action == u"bk.icon.pick") {
        // The document picks icon sets itself; nothing to do here.
    } else if (action == u"bk.font.import") {
        (void)importFont();
    } else if (action == u"bk.font.pick") {
        // No target means the default family, so this undoes an earlier "bk.font.pick.style:".
        m_fontTarget.reset();
    } else if (action == u"bk.style.add") {
        m_draft->addStyle();
    } else if (action == u"bk.neutrals.generate") {
        (void)m_draft->generateNeutrals();
    } else if (action == u"bk.save") {
        (void)save();
    } else if (action == u"bk.delete") {
        (void)deleteKit();
    } else if (action == u"bk.back") {
        navigate(u"/brand-kits"_qs);
    } else {
        return false;
    }
    return true;
}

// ---- Views

tk::ViewPtr AiBrandKitEditScreenState::build(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const auto& services = view().props().services;
    const ChromeMarkupLoader loader = view().props().chromeLoader;
    // The document's "BrandKitDraftData" reads the draft from here.
    setCurrentDraft(m_draft);
    // Starts each build with no sections, next to publishing the draft, so what an earlier build
    // left does not carry over into this one.
    BrandKitEditing::setSections({});
    const tk::ViewPtr chat = services && services->chatPanel
                                 ? tk::make<tk::Builder>({.builder = services->chatPanel})
                                 : tk::make<tk::SizedBox>({});
    const tk::ViewPtr handle = tk::make<tk::MouseRegion>(
        {.cursor = tk::MouseCursor::resizeLeftRight,
         .child = tk::make<tk::GestureDetector>(
             {.child = tk::make<tk::Container>({.color = colors.backgroundPage, .width = 6}),
              .onHorizontalDragUpdate = [this](const tk::DragUpdateDetails& drag) {
                  // The movement along the drag's axis is preferred, with the horizontal part of
                  // the delta as the substitute when it is absent. Moving right widens the chat,
                  // which lies to the left of the handle.
                  if (mounted())
                      dragChat(drag.primaryDelta.value_or(drag.delta.dx));
              }})});
    return screenFocusScope(
        m_scope,
        tk::make<tk::Container>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Row>(
                 {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                  .children = {
                      tk::make<tk::Container>(
                          {.decoration =
                               std::make_shared<tk::BoxDecoration>(tk::BoxDecoration::Props{
                                   .color = colors.backgroundSurface,
                                   .border =
                                       tk::Border::only(tk::BorderSide::none(),
                                                        tk::BorderSide{.color = colors.border})}),
                           .width = m_chatWidth,
                           .child = chat}),
                      handle,
                      tk::make<tk::Expanded>(
                          {.child = tk::make<ChromeSurface>(
                               {.load = chromeDocumentOf(loader, u"chrome/brand_kit_edit"_qs),
                                .fallback = [this](tk::BuildContext& c) { return fallback(c); },
                                .path = u"chrome/brand_kit_edit.quorl"_qs,
                                .importLoader = chromeImportsOf(loader),
                                .onAction =
                                    [this](const QString& action) {
                                        // An action that arrives after the screen has gone is
                                        // answered as not handled and never reaches the draft.
                                        return mounted() && handleAction(action);
                                    }})}),
                  }})}));
}

tk::ViewPtr AiBrandKitEditScreenState::fallback(tk::BuildContext& context)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Until a named kit is loaded, the route's id stands in as the title.
    const QString title = m_draft->name().isEmpty() ? m_kitId : m_draft->name();
    const tk::StateAnchor alive = anchor();
    return tk::make<tk::Center>(
        {.child = tk::make<tk::ConstrainedBox>(
             {.constraints = tk::BoxConstraints{0, 460, 0, tk::kInfinity},
              .child = tk::make<tk::Column>(
                  {.mainAxisSize = tk::MainAxisSize::min,
                   .children = {
                       screenLabel(title, 20, colors.textPrimary, 700),
                       tk::make<tk::SizedBox>({.height = 10}),
                       screenLabel(studioText(context,
                                              u"The editor’s interface could not be loaded. "
                                              u"Check that the layout project (assets/editor_ui) "
                                              u"is checked out.",
                                              u"Интерфейс редактора не загрузился. Проверьте, что "
                                              u"проект вёрстки (assets/editor_ui) выгружен."),
                                   13, colors.textMuted, 400, 4),
                       tk::make<tk::SizedBox>({.height = 16}),
                       tk::make<tk::Row>(
                           {.mainAxisSize = tk::MainAxisSize::min,
                            .children = {
                                tk::make<QuorlButton>(
                                    {.label = studioText(context, u"Save", u"Сохранить"),
                                     .onPressed = m_draft->saving() ? std::function<void()>()
                                                           : [this, alive] {
                                                                 // While a save runs the button gets an empty
                                                                 // callback instead of this one; save calls setState
                                                                 // at its start and end, so the choice is made anew
                                                                 // each time.
                                                                 if (alive.mounted())
                                                                     (void)save();
                                                             }}),
                                tk::make<tk::SizedBox>({.width = 8}),
                                tk::make<QuorlButton>(
                                    {.label = studioText(context, u"Delete kit", u"Удалить кит"),
                                     .onPressed =
                                         [this, alive] {
                                             if (alive.mounted())
                                                 (void)deleteKit();
                                         },
                                     .variant = QuorlButtonVariant::secondary}),
                            }}),
                   }})})});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::AiBrandKitEditScreen)
