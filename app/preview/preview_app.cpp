/*
 * Shows one document at a time in the guest and reports the outcome to the host as events. Text
 * arrives through loadDocument, renderPreview or the "updateContent" command, and all three end in
 * renderContent, which parses it, warms up its data and only then swaps it into the state that
 * build reads. The steps share the generation counter, the overrides and the folder settings;
 * openFolderOf must have run before a render that needs imports. Commands, inspection and capture
 * are separate objects that reach this state through closures, so they are set up before "ready"
 * is sent and before the first build.
 */
#include "preview/preview_app.h"

#include "preview/guest_bridge.h"
#include "preview/preview_capture.h"
#include "preview/preview_commands.h"
#include "preview/preview_diagnostics.h"
#include "preview/preview_environment.h"
#include "preview/preview_inspection.h"
#include "preview/pick_layer.h"

#include "input_limits.h"
#include "shell/design_scale_scope.h"

#include "base/value_fields.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine_host/method_channel.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "plugin_manager/preview_guest.h"
#include "project/json_fields.h"
#include "render/ambient_theme.h"
#include "render/builders/data/http_data_element.h"
#include "render/builders/data/json_data_element.h"
#include "render/content_changes.h"
#include "render/data/strings_controller.h"
#include "render/document_render.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/inspector/guest_inspector.h"
#include "render/inspector/state_inspection.h"
#include "render/precache.h"
#include "render/project_image_provider.h"
#include "render/runtime_scope.h"
#include "render/theme_controller.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <cmath>

// Declares `var` from a Result, or ends the coroutine with its error.
#define GUEST_TRY_ASSIGN(var, expr)                                                                \
    auto&& QUORL_CONCAT(guest_try_, __LINE__) = (expr);                                            \
    if (!QUORL_CONCAT(guest_try_, __LINE__))                                                       \
        co_return tl::unexpected<::quorl::Error>(                                                  \
            std::move(QUORL_CONCAT(guest_try_, __LINE__)).error());                                \
    auto var = std::move(*QUORL_CONCAT(guest_try_, __LINE__))

namespace quorl {

namespace {

using json_fields::textListValue;
using value_fields::listOf;
using value_fields::mapOf;

const tk::Color kGuestBackground(0xFF1E1E1E);
const tk::Color kMutedText(0xFF8A8A8A);
const tk::Color kErrorText(0xFFFFA657);
const tk::Color kBannerBackground(0xE65A1D1D);
const tk::Color kBannerText(0xFFFFB4B4);

// The limit is looked up from the process environment on each call. loadDocument, renderPreview
// and readSourceText all pass it to readTextFile, so the same cap holds for each read from disk
// here.
qint64 markupByteLimit()
{
    return InputLimits::fromEnvironment(QProcessEnvironment::systemEnvironment(), nullptr)
        .markupBytes;
}

// Without monospace the font family is left unset, so the surrounding default applies.
tk::ViewPtr centred(const QString& text, tk::Color colour, bool monospace)
{
    tk::TextStyle style{.color = colour, .fontSize = 14};
    if (monospace)
        style.fontFamily = u"monospace"_qs;
    return tk::make<tk::Center>(
        {.child = tk::make<tk::Padding>(
             {.padding = tk::EdgeInsets::all(24),
              .child = tk::make<tk::Text>(
                  {.data = text, .style = style, .textAlign = tk::TextAlign::center})})});
}

// A text the guest shows on the guest's own dark ground.
tk::ViewPtr guestMessage(const QString& text, tk::Color colour, bool monospace)
{
    return tk::make<tk::ColoredBox>(
        {.color = kGuestBackground, .child = centred(text, colour, monospace)});
}

// Closures handed to the bridge channel, the diagnostics, the inspection, the capture and the
// commands hold a plain `this`. The inspection, the capture and the command table are owned here;
// the registrations made outside the object have to be withdrawn in dispose.
class PreviewAppState final : public tk::State<PreviewApp> {
public:
    void initState() override;
    void dispose() override;
    tk::ViewPtr build(tk::BuildContext& context) override;

private:
    // ---- Loading and rendering
    Task<> loadDocument(QString path);
    Task<> renderContent(QString source, std::optional<std::int64_t> generation);
    Task<> renderPreview(CommandArguments arguments);
    Task<> sayRendered(Value requestId);
    void openFolderOf(const QString& path);
    void setError(const QString& text);
    void forceGuestFrame();
    // "preview" stands in until a path is known, for instance when "updateContent" is the first
    // command. The name goes to the parser, the diagnostics and the "warning" event.
    [[nodiscard]] QString documentName() const { return m_documentPath.value_or(u"preview"_qs); }

    // ---- Views
    tk::ViewPtr buildContent();
    tk::ViewPtr contentOnPage();
    tk::ViewPtr warningBanner() const;

    // ---- Commands
    void installCommands();

    // ---- Inspection
    void startInspection();
    void reanchorAfterFrame();
    [[nodiscard]] tk::RenderBox* contentRenderBox() const;
    [[nodiscard]] std::optional<QString> readSourceText(const QString& path) const;
    tk::ViewPtr selectLayer();

    PreviewCommandTable m_commands;
    // build, the pick layer and the command setup dereference this without a test, so it must
    // exist before any of them runs.
    std::unique_ptr<PreviewInspection> m_inspection;
    std::unique_ptr<PreviewCapture> m_capture;
    // Set before the file is read, so it names the last document asked for, even if loading it
    // failed. That is why "reloadDocument" can try the same path again.
    std::optional<QString> m_documentPath;
    // Unsaved texts by path. Each renderPreview with an entry path replaces the whole map;
    // loadDocument leaves it alone, so a document opened later still resolves its imports against
    // it.
    PreviewOverrides m_overrides;
    // Shared with the host hooks as devMarkupChanges and notified after each successful render;
    // shared ownership keeps it valid for the hooks.
    std::shared_ptr<QuorlMarkupChanges> m_contentChanged = std::make_shared<QuorlMarkupChanges>();
    // The text that produced m_root. setError leaves it in place, but it is only read while a root
    // is present, so the two match whenever it is used.
    std::optional<QString> m_source;
    // The language of the guest's own texts.
    const EditorLocalizations* m_texts = &EditorLocalizations::english();
    // Takes precedence over m_root in buildContent. setError sets it and drops the root; a good
    // render does the reverse.
    std::optional<QString> m_errorText;
    std::shared_ptr<QuorlRootElement> m_root;
    // Example: a first load takes 4 and a second takes 5 while the first is still parsing. The
    // first resumes, finds 4 != 5 and stops, so a slow old request cannot overwrite a newer one.
    std::int64_t m_generation = 0;
    // The folder whose ambient sources were last refreshed by a load or preview. Moving between
    // two documents of that folder does not refresh them again.
    std::optional<QString> m_ambientDir;
    QStringList m_warnings;
    // Must stay the same key across rebuilds: contentRenderBox uses it to find the content's
    // render object for inspection and capture.
    tk::KeyPtr m_contentKey = tk::globalKey(u"preview content"_qs);
    tk::Brightness m_brightness = tk::Brightness::dark;
    // Empty means that no design width is passed to the scale scope. The value comes from the
    // project until the host sends its own.
    std::optional<double> m_designWidth;
    // Once the host has said the design width, the project's own no longer applies.
    bool m_hostSetDesignWidth = false;
};

// ---- Life cycle

void PreviewAppState::initState()
{
    // The guest's language is fixed for its life; the start document's failure already needs it.
    m_texts = &EditorLocalizations::of(context());
    // Has to come before installCommands, which registers the inspection's commands through
    // m_inspection.
    startInspection();
    installCommands();
    MethodChannel(kGuestViewBridgeChannel.toString())
        .setMethodCallHandler([this](const MethodCall& call, MethodReply reply) {
            // The reply only acknowledges that the call arrived. Results and failures travel back
            // later as events, so the host is not kept waiting for a render.
            reply.success();
            (void)m_commands.dispatch(call.method, call.arguments);
        });
    if (qEnvironmentVariable("QUORL_DEBUG_TEXTURE") == u"1")
        logGuestLine(u"[debug-texture] the debug texture is not available on this platform"_qs);
    // Appearance comes from the host through "setAppearance", so the guest must not also follow
    // the system's brightness and locale.
    QuorlAmbientTheme::followSystemBrightness = false;
    QuorlAmbientTheme::followSystemLocale = false;
    // "ready" says the guest listens; the start document's render, which may complete without
    // waiting for anything, follows it.
    sendToHost(u"ready"_qs, guestEventFields({}));
    // The banner lists what the host is told after each frame: the render's warnings and the
    // data diagnostics found while drawing it (missing translations, files, coercions).
    GuestDiagnostics::current().setFlushListener([this](const QStringList& messages) {
        // While an error or the waiting text is shown the banner stays as it is. The comparison
        // avoids a rebuild for an unchanged list; otherwise each report after a frame would ask
        // for another frame.
        if (m_root && !m_errorText && messages != m_warnings)
            setState([&] { m_warnings = messages; });
    });
    // The task is not awaited; a failure shows up through setError and the "error" event instead
    // of a result.
    if (view().props().document)
        (void)loadDocument(*view().props().document);
}

void PreviewAppState::dispose()
{
    // The handler and the flush listener capture `this`, so both are taken away before the state
    // goes.
    MethodChannel(kGuestViewBridgeChannel.toString()).setMethodCallHandler({});
    GuestDiagnostics::current().setFlushListener({});
    // Clears the shared slot only if it still holds this state's inspector, so one installed since
    // by somebody else is left in place.
    if (quorlUnscopedSurface().inspector == m_inspection->inspector())
        quorlUnscopedSurface().inspector.reset();
}

// ---- Loading and rendering

void PreviewAppState::openFolderOf(const QString& path)
{
    // The path is made absolute first, so a relative path such as "a/b" still gives a full folder
    // to search for the project root from.
    const QString folder = parentFolderOf(QFileInfo(path).absoluteFilePath());
    const QString root = findPreviewProjectRoot(folder);
    // Props::viewFactory must be non-null. The callers read the folder back from it straight after
    // this method, and renderContent uses it to resolve imports.
    view().props().viewFactory->setDocumentFolder(folder);
    GuestFolders::current().projectRoot = root;
    GuestDiagnostics::current().setProjectRoot(root);
    // A guest on its own (no host has set a width) lays the page out as the project declares.
    if (!m_hostSetDesignWidth) {
        // Evaluated for each opened document, so moving to a project with another width, or with
        // none, updates the layout.
        const std::optional<double> design = projectDesignWidth(root);
        if (design != m_designWidth)
            setState([&] { m_designWidth = design; });
    }
    QuorlHostHooks& hooks = QuorlRegister::hooks();
    hooks.mediaProjectRoot = root;
    hooks.allowAbsoluteMediaPaths = true;
}

// Opens a path from disk without consulting the overrides for the entry text itself; imports
// inside it do use them. The path is taken by value because it must outlive the suspensions of the
// coroutine.
Task<> PreviewAppState::loadDocument(QString path)
{
    // Taken before any suspension. After one, the state may already be disposed, and the anchor
    // can tell without touching it.
    const tk::StateAnchor anchor = this->anchor();
    const bool changed = path != m_documentPath;
    m_documentPath = path;
    openFolderOf(path);
    const QString folder = *view().props().viewFactory->documentFolder();
    // m_ambientDir starts empty, so the first document opened always refreshes the sources.
    if (folder != m_ambientDir) {
        refreshAmbientSources(folder);
        m_ambientDir = folder;
    }
    // Claimed here and handed to renderContent, so the read and the parse count as one request.
    // From this point any render still in progress is out of date.
    const std::int64_t generation = ++m_generation;
    resetAllViewScaling();
    (void)changed;

    Result<QString> text = readTextFile(path, markupByteLimit());
    if (!anchor.mounted() || generation != m_generation)
        co_return;
    if (!text) {
        // The screen gets the prefix in the guest's language; the host gets the bare message.
        setError(m_texts->pick(kLoadFailedPrefix, kLoadFailedPrefixRu) + text.error().message);
        sendToHost(u"error"_qs, guestEventFields({{u"message"_qs, text.error().message}}));
        co_return;
    }
    auto rendering = renderContent(*text, generation);
    co_await std::move(rendering);
}

// The common end of all renders. A caller that has already claimed a generation passes it in; with
// none, this call claims the next one itself. The previous content stays on screen until the new
// root is parsed and warmed up.
Task<> PreviewAppState::renderContent(QString source, std::optional<std::int64_t> requested)
{
    const tk::StateAnchor anchor = this->anchor();
    const std::int64_t generation = requested ? *requested : ++m_generation;
    GuestDiagnostics& diagnostics = GuestDiagnostics::current();
    diagnostics.beginRender();
    // Held in the coroutine frame, because the parser receives only a raw pointer and uses it
    // across the suspension below.
    auto observer = std::make_shared<PreviewDegradeObserver>(diagnostics);

    // Folder and overrides are copied so that all imports of one parse see the same project state,
    // even if another renderPreview replaces m_overrides meanwhile.
    const std::optional<QString> folder = view().props().viewFactory->documentFolder();
    const PreviewOverrides overrides = m_overrides;
    auto loadImport = [folder, overrides](QString name) -> Task<Result<std::optional<QString>>> {
        // Without a folder there is nothing to resolve against. The empty optional inside a
        // successful result means "no such import" and is not a read error.
        if (!folder)
            co_return std::optional<QString>();
        co_return resolvePreviewImport(*folder, name, overrides);
    };
    auto parsing = QuorlElementParser::asyncFromString(source, documentName(), loadImport,
                                                       {.observer = observer.get()});
    Result<std::shared_ptr<QuorlRootElement>> root = co_await std::move(parsing);
    // First check after a suspension: an outdated parse is dropped here, including its error, so
    // it cannot hide a newer page.
    if (!anchor.mounted() || generation != m_generation)
        co_return;
    if (!root) {
        const QString message = root.error().message;
        // setError also drops the last good root, so a parse failure replaces the page and is not
        // laid over it.
        setError(m_texts->pick(kParseFailedPrefix, kParseFailedPrefixRu) + message);
        sendToHost(u"error"_qs,
                   guestEventFields({{u"message"_qs, message}, {u"stack"_qs, u""_qs}}));
        co_return;
    }

    // Warming happens before the root is published, so the old page covers the wait. It suspends
    // again, hence the second check after it.
    auto warming = PrecacheCoordinator().warmAll(collectPrecacheRequests(**root));
    co_await std::move(warming);
    if (!anchor.mounted() || generation != m_generation)
        co_return;

    const QStringList messages = observer->messages();
    // Root, source, error and warnings change in one setState, so no build can pair a new root
    // with an old error or old warnings.
    setState([&] {
        m_source = source;
        m_root = *root;
        m_errorText.reset();
        m_warnings = messages;
    });
    diagnostics.resetDataDiagnostics(messages, documentName());
    // Sent even when the list is empty, which lets the host drop the warnings of the previous
    // render.
    sendToHost(u"warning"_qs, guestEventFields({{u"messages"_qs, textListValue(messages)},
                                                {u"file"_qs, documentName()}}));
    // Tells the host that an earlier load or parse error no longer applies.
    sendToHost(u"error"_qs, guestEventFields({{u"clear"_qs, true}}));
    // The new root is in the state before anyone is notified, so listeners that react at once find
    // it there. The frame is forced after that, and reanchoring waits for that frame.
    view().props().viewFactory->reload();
    m_contentChanged->notifyListeners();
    forceGuestFrame();
    reanchorAfterFrame();
}

// Renders the host's current texts and then answers the request. An unreadable entryPath sends
// "error", a missing one renders nothing, and a present one goes through the full render; each of
// these paths reaches sayRendered while the state is mounted.
Task<> PreviewAppState::renderPreview(CommandArguments arguments)
{
    const tk::StateAnchor anchor = this->anchor();
    // Kept as a raw value and echoed back unchanged, so the host may use any kind of id.
    const Value requestId = arguments.raw(u"requestId");
    Result<std::optional<QString>> entry = arguments.text(u"entryPath");
    if (!entry) {
        sendToHost(u"error"_qs, guestEventFields({{u"message"_qs, entry.error().message},
                                                  {u"requestId"_qs, requestId}}));
    } else if (*entry) {
        // Starts empty, so a request without overrides forgets the earlier ones. Entries whose key
        // or value is not a string are skipped.
        PreviewOverrides overrides;
        if (const ValueMap* given = mapOf(arguments.raw(u"overrides")))
            for (const auto& [key, value] : *given)
                if (key.isString() && value.isString())
                    overrides.insert(key.toString(), value.toString());
        m_overrides = overrides;
        const QString path = **entry;
        const bool changed = path != m_documentPath;
        m_documentPath = path;
        openFolderOf(path);
        const QString folder = *view().props().viewFactory->documentFolder();
        // Refreshes only for a new path in a new folder. Going from /p/a to /p/b changes the path
        // but not the folder, so nothing is refreshed.
        if (changed && folder != m_ambientDir) {
            refreshAmbientSources(folder);
            m_ambientDir = folder;
        }
        // The data, image and HTTP caches are dropped before renderContent starts warming up, so
        // this render does not reuse results from before the host's change.
        QuorlJsonDataBuilder::clearMemo();
        QuorlProjectImageProvider::evictAll();
        QuorlHttpDataBuilder::clearHttpMemo();
        view().props().viewFactory->setOverrides(overrides);
        QuorlHostHooks& hooks = QuorlRegister::hooks();
        // The loader captures copies and not `this`, so it stays usable whatever happens to this
        // state. Each preview request installs a new one with its own folder and overrides.
        hooks.devViewLoader = [folder,
                               overrides](QString viewPath) -> Task<std::optional<QString>> {
            // Drops a single leading slash to make the name relative: "/views/card" becomes
            // "views/card".
            const QString name = viewPath.startsWith(u'/') ? viewPath.mid(1) : viewPath;
            Result<std::optional<QString>> text = resolvePreviewImport(folder, name, overrides);
            // A failed lookup and a missing view both come back as an empty optional.
            co_return text ? *text : std::nullopt;
        };
        hooks.devMarkupChanges = m_contentChanged;
        const std::int64_t generation = ++m_generation;
        // A new text for the same path keeps the scaling and the selection, so they survive while
        // a document is being edited.
        if (changed) {
            resetAllViewScaling();
            m_inspection->dropSelectionPath();
        }

        // The entry text is looked up by absolute path, then by the path exactly as given, and
        // last on disk. With path "a/b" and an override stored under the full path, the first
        // lookup finds it.
        std::optional<QString> source;
        if (const auto override = overrides.constFind(QFileInfo(path).absoluteFilePath());
            override != overrides.constEnd())
            source = *override;
        else if (const auto exact = overrides.constFind(path); exact != overrides.constEnd())
            source = *exact;
        QString readError;
        if (!source) {
            Result<QString> text = readTextFile(path, markupByteLimit());
            if (text)
                source = *text;
            else
                readError = text.error().message;
        }
        if (!source) {
            if (generation == m_generation) {
                setError(m_texts->pick(kLoadFailedPrefix, kLoadFailedPrefixRu) + readError);
                sendToHost(u"error"_qs, guestEventFields({{u"message"_qs, readError}}));
            }
        } else if (generation == m_generation) {
            auto rendering = renderContent(*source, generation);
            co_await std::move(rendering);
        }
    }
    // The render may have stopped early because a newer request took over; its id is answered all
    // the same. Only a disposed state stays silent.
    if (!anchor.mounted())
        co_return;
    auto answering = sayRendered(requestId);
    co_await std::move(answering);
}

// A null id means that nobody waits for an answer. After the wait no member of the state is used,
// so no mounted check is needed there.
Task<> PreviewAppState::sayRendered(Value requestId)
{
    if (requestId.isNull())
        co_return;
    tk::Scheduler& scheduler = tk::Binding::current().scheduler();
    // Asked for before waiting, so that there is a frame whose end can be awaited even if the
    // render changed nothing.
    scheduler.scheduleForcedFrame();
    auto frame = scheduler.endOfFrame();
    co_await std::move(frame);
    sendToHost(u"rendered"_qs, guestEventFields({{u"requestId"_qs, requestId}}));
}

// Calls setState, so callers check that the state is mounted after a suspension. Clearing the
// warnings also removes the banner, which would otherwise describe a page no longer shown.
void PreviewAppState::setError(const QString& text)
{
    setState([&] {
        m_errorText = text;
        m_root.reset();
        m_warnings.clear();
    });
}

void PreviewAppState::forceGuestFrame()
{
    tk::Binding::current().scheduler().scheduleForcedFrame();
}

// ---- Commands

void PreviewAppState::installCommands()
{
    m_inspection->addCommands(m_commands);
    // The hooks are evaluated when capture calls them, so it sees the current root, render box and
    // project folder and not those at setup time.
    m_capture = std::make_unique<PreviewCapture>(PreviewCapture::Hooks{
        .contentRoot = [this] { return contentRenderBox(); },
        .hasDocument = [this] { return m_root != nullptr; },
        .projectRoot = [] { return GuestFolders::current().projectRoot; },
    });
    m_capture->addCommands(m_commands);
    const auto ok = [] { return Result<void>(); };
    // The second field is the reply event; "renderPreview" is the one command here that names one.
    m_commands.add(
        {u"openDocument"_qs, QString(), [this, ok](CommandArguments a) -> Task<Result<void>> {
             // An error from text() ends the command with that error, while an absent path counts
             // as success and does nothing. The commands below use the macro the same way.
             GUEST_TRY_ASSIGN(path, a.text(u"path"));
             if (path) {
                 auto loading = loadDocument(*path);
                 co_await std::move(loading);
             }
             co_return ok();
         }});
    m_commands.add(
        {u"reloadDocument"_qs, QString(), [this, ok](CommandArguments) -> Task<Result<void>> {
             if (m_documentPath) {
                 auto loading = loadDocument(*m_documentPath);
                 co_await std::move(loading);
             }
             co_return ok();
         }});
    m_commands.add(
        {u"updateContent"_qs, QString(), [this, ok](CommandArguments a) -> Task<Result<void>> {
             GUEST_TRY_ASSIGN(source, a.text(u"quorl"));
             if (source) {
                 // No generation is passed, so renderContent claims one. Path and folder stay as
                 // they were, and imports resolve against the last opened document's folder.
                 auto rendering = renderContent(*source, std::nullopt);
                 co_await std::move(rendering);
             }
             co_return ok();
         }});
    m_commands.add({.name = u"renderPreview"_qs,
                    .replyEvent = u"rendered"_qs,
                    .run = [this, ok](CommandArguments a) -> Task<Result<void>> {
                        auto rendering = renderPreview(std::move(a));
                        co_await std::move(rendering);
                        co_return ok();
                    },
                    .onFailure =
                        [this](Value requestId, QString message) {
                            // "rendered" follows the error with the same id, so a host waiting for
                            // that event is released after a failure too.
                            sendToHost(u"error"_qs,
                                       guestEventFields({{u"message"_qs, message},
                                                         {u"requestId"_qs, requestId}}));
                            (void)sayRendered(requestId);
                        }});
    m_commands.add(
        {u"setAppearance"_qs, QString(), [this, ok](CommandArguments a) -> Task<Result<void>> {
             // Both arguments are read before either is applied, so an error in the locale leaves
             // the brightness untouched.
             GUEST_TRY_ASSIGN(brightness, a.text(u"brightness"));
             GUEST_TRY_ASSIGN(locale, a.text(u"locale"));
             if (brightness) {
                 if (auto theme = QuorlThemeController::current())
                     theme->setSystemBrightness(*brightness);
                 // Any text other than "light" counts as dark. The value is kept even without a
                 // theme controller, because build passes it on through the media query.
                 const tk::Brightness seen =
                     *brightness == u"light" ? tk::Brightness::light : tk::Brightness::dark;
                 if (seen != m_brightness)
                     setState([&] { m_brightness = seen; });
             }
             if (locale)
                 if (auto strings = QuorlStringsController::current())
                     strings->setSystemLocale(*locale);
             co_return ok();
         }});
    m_commands.add({u"setAccount"_qs, QString(), [ok](CommandArguments a) -> Task<Result<void>> {
                        // An absent key is not skipped: it is passed on as an empty optional.
                        GUEST_TRY_ASSIGN(key, a.text(u"key"));
                        setPreviewGuestAccount(key);
                        co_return ok();
                    }});
    m_commands.add(
        {u"setEnvironment"_qs, QString(), [this, ok](CommandArguments a) -> Task<Result<void>> {
             GUEST_TRY_ASSIGN(width, a.number(u"width"));
             // Only a finite width above zero is taken: 390 stays 390, while 0, -5, NaN or a
             // missing width give no design width.
             const std::optional<double> design =
                 width && std::isfinite(*width) && *width > 0 ? width : std::nullopt;
             // Set even when the width was unusable, so the host can switch scaling off and a
             // document opened later does not bring the project's width back.
             m_hostSetDesignWidth = true;
             if (design != m_designWidth)
                 setState([&] { m_designWidth = design; });
             co_return ok();
         }});
    m_commands.add(
        {u"refreshAmbient"_qs, QString(), [this, ok](CommandArguments) -> Task<Result<void>> {
             // Refreshes regardless of m_ambientDir, since the host asks for it when the folder is
             // the same but its contents may not be.
             if (m_documentPath) {
                 const std::optional<QString>& folder =
                     view().props().viewFactory->documentFolder();
                 if (folder)
                     refreshAmbientSources(*folder);
             }
             co_return ok();
         }});
    m_commands.add({u"refreshAssets"_qs, QString(), [ok](CommandArguments a) -> Task<Result<void>> {
                        // Evicts just the named images, unlike renderPreview, which drops them
                        // all. A missing list or an entry that is not a string is ignored.
                        if (const ValueList* paths = listOf(a.raw(u"paths")))
                            for (const Value& path : *paths)
                                if (path.isString())
                                    QuorlProjectImageProvider::evictPath(path.toString());
                        co_return ok();
                    }});
}

// ---- Inspection

void PreviewAppState::startInspection()
{
    // The root pointer handed out by documentRoot is borrowed from m_root and must not be kept
    // across a render, which may release that tree.
    m_inspection = std::make_unique<PreviewInspection>(PreviewInspection::Hooks{
        .contentRoot = [this] { return contentRenderBox(); },
        .readSource = [this](const QString& path) { return readSourceText(path); },
        .rebuild = [this] { setState([] {}); },
        .documentRoot = [this]() -> const QuorlElement* { return m_root.get(); },
        .documentPath = [this] { return m_documentPath; },
        .storageRows = []() -> Value {
            ValueList rows;
            // Rows can be listed only from the file-backed storage; with another kind, or none,
            // the list stays empty. Values that are not strings are sent in their text form.
            const auto storage =
                std::dynamic_pointer_cast<ProjectFileStorage>(QuorlRegister::hooks().storage);
            if (storage)
                for (const auto& [key, value] : storage->entries())
                    rows.push_back(Value(guestEventFields(
                        {{u"key"_qs, key},
                         {u"value"_qs, value.isString() ? value : Value(valueTextForm(value))}})));
            return Value::list(std::move(rows));
        },
        .forceFrame = [this] { forceGuestFrame(); },
    });
    // Set before the first document is built, so that every rendered element is tagged.
    quorlUnscopedSurface().inspector = m_inspection->inspector();
}

// Null before the content is first mounted, or if its render object is not a box, so users of the
// hook have to handle null.
tk::RenderBox* PreviewAppState::contentRenderBox() const
{
    tk::Element* element = tk::currentElementOf(m_contentKey);
    return element ? dynamic_cast<tk::RenderBox*>(element->findRenderObject()) : nullptr;
}

// Waits for the frame because the new root's render boxes do not exist until it has been built and
// laid out.
void PreviewAppState::reanchorAfterFrame()
{
    const tk::StateAnchor anchor = this->anchor();
    const std::int64_t generation = m_generation;
    tk::Binding::current().scheduler().addPostFrameCallback([this, anchor, generation](Duration) {
        // The mounted test must come first: m_generation is read through `this`, which may be gone
        // by then. If a newer request has started, its own render registers another callback.
        if (anchor.mounted() && generation == m_generation) {
            m_inspection->reanchorSelection();
            // A scene rendered again shows the time the host set.
            m_capture->applyHostSceneTime();
        }
    });
}

std::optional<QString> PreviewAppState::readSourceText(const QString& path) const
{
    // The editor's unsaved buffers first; otherwise only files inside the project, within the
    // markup size limit.
    if (const auto override = m_overrides.constFind(path); override != m_overrides.constEnd())
        return *override;
    const std::optional<QString> folder = view().props().viewFactory->documentFolder();
    // The project root is preferred; without one the document's folder is the boundary. With
    // neither, the disk is not read at all.
    const QString base = GuestFolders::current().projectRoot.isEmpty()
                             ? folder.value_or(QString())
                             : GuestFolders::current().projectRoot;
    if (base.isEmpty())
        return std::nullopt;
    // A path outside the base, a missing file and one over the limit all end in the same empty
    // result.
    const Result<QString> resolved = resolveInside(base, path);
    if (!resolved)
        return std::nullopt;
    Result<QString> text = readTextFile(*resolved, markupByteLimit());
    return text ? std::optional<QString>(*text) : std::nullopt;
}

tk::ViewPtr PreviewAppState::selectLayer()
{
    // The closures hold a raw pointer into m_inspection, which is created once and not replaced
    // while this state lives.
    PreviewInspection* inspection = m_inspection.get();
    // The opaque listener fills the whole area, so it would catch all pointer events itself; the
    // active closure ties it to select mode, asked for at the time of use.
    return tk::Positioned::fill(tk::make<PreviewPickLayer>(
        {.active = [inspection] { return inspection->selectMode(); },
         .child = tk::make<tk::Listener>(
             {.callbacks = {.onPointerDown =
                                [inspection](const tk::PointerEvent& event) {
                                    inspection->pickCommit(event.position);
                                },
                            .onPointerHover =
                                [inspection](const tk::PointerEvent& event) {
                                    inspection->pickHover(event.position);
                                }},
              .behavior = tk::HitTestBehavior::opaque,
              .child = tk::SizedBox::expand()})}));
}

// ---- Views

tk::ViewPtr PreviewAppState::buildContent()
{
    // The order matters: an error wins over everything, then a missing root, then a root without
    // renderable views.
    if (m_errorText)
        return guestMessage(*m_errorText, kErrorText, true);
    if (!m_root)
        return guestMessage(m_texts->pick(kWaitingForDocument, kWaitingForDocumentRu), kMutedText,
                            false);
    std::vector<tk::ViewPtr> views = buildRenderableViews(*m_root, *m_texts);
    if (views.empty())
        return guestMessage(m_texts->pick(kNothingToRender, kNothingToRenderRu), kMutedText, false);
    if (views.size() == 1)
        return views.front();
    // Asked only with two or more views. A returned problem text replaces all of them, and without
    // one they are shown together as examples.
    if (const std::optional<QString> problem =
            sceneRootsProblem(renderableRootNames(*m_root), *m_texts))
        return guestMessage(*problem, kErrorText, true);
    return buildExamplesView(std::move(views), m_source);
}

tk::ViewPtr PreviewAppState::contentOnPage()
{
    // A rendered document sits on its theme's page colour, as the editor's window shows it; the
    // guest's own texts keep the guest's dark ground.
    tk::ViewPtr content = buildContent();
    return m_root && !m_errorText ? quorlOnThemePage(std::move(content)) : content;
}

tk::ViewPtr PreviewAppState::warningBanner() const
{
    // No bottom is given, so the banner spans the width and grows downwards with its text, one
    // message per line.
    return tk::make<tk::Positioned>(
        {.left = 0,
         .top = 0,
         .right = 0,
         .child = tk::make<tk::ColoredBox>(
             {.color = kBannerBackground,
              .child =
                  tk::make<tk::Padding>({.padding = tk::EdgeInsets::symmetric(6, 10),
                                         .child = tk::make<tk::Text>(
                                             {.data = m_warnings.join(u'\n'),
                                              .style = tk::TextStyle{.color = kBannerText,
                                                                     .fontFamily = u"monospace"_qs,
                                                                     .fontSize = 11}})})})});
}

tk::ViewPtr PreviewAppState::build(tk::BuildContext&)
{
    const std::optional<double> designWidth = m_designWidth;
    const tk::Brightness brightness = m_brightness;
    // Built inside the media query so that the content's own views see the host's brightness.
    tk::ViewPtr content = tk::make<tk::Builder>(
        {.builder = [this, designWidth, brightness](tk::BuildContext& context) -> tk::ViewPtr {
            // The surrounding data is copied and only its brightness changed, so sizes and other
            // values pass through; without an outer media query the defaults are used.
            const tk::MediaQueryData* outer = tk::MediaQuery::maybeOf(context);
            tk::MediaQueryData data = outer ? *outer : tk::MediaQueryData{};
            data.platformBrightness = brightness;
            return tk::make<tk::MediaQuery>(
                {.data = data,
                 .child = tk::make<DesignScaleScope>(
                     {.designWidth = designWidth,
                      .child = tk::make<QuorlAmbientTheme>({.child = contentOnPage()})})});
        }});
    std::vector<tk::ViewPtr> layers;
    // The key sits on the content alone. Badges, pick layer and banner are siblings outside it, so
    // they are not part of the content root that inspection and capture receive.
    layers.push_back(tk::Positioned::fill(
        tk::make<tk::RepaintBoundary>({.key = m_contentKey, .child = std::move(content)})));
    const double badgeScale = m_inspection->badgeScale();
    // badgeOverlay returns null when there is nothing to draw, and a null layer must not enter the
    // stack. The selection comes second and so covers the hover badge.
    if (const std::optional<PreviewBadge>& hover = m_inspection->hoverBadge())
        if (tk::ViewPtr overlay = badgeOverlay(*hover, false, badgeScale))
            layers.push_back(std::move(overlay));
    if (const std::optional<PreviewBadge>& selection = m_inspection->selectionBadge())
        if (tk::ViewPtr overlay = badgeOverlay(*selection, true, badgeScale))
            layers.push_back(std::move(overlay));
    // Lies above the badges and below the banner, and is added on every build whether or not
    // select mode is on.
    layers.push_back(selectLayer());
    if (!m_warnings.isEmpty())
        layers.push_back(warningBanner());
    return tk::make<tk::ColoredBox>(
        {.color = kGuestBackground,
         .child =
             tk::make<tk::Stack>({.fit = tk::StackFit::expand, .children = std::move(layers)})});
}

} // namespace

std::unique_ptr<tk::StateBase> PreviewApp::createState() const
{
    return std::make_unique<PreviewAppState>();
}

} // namespace quorl
