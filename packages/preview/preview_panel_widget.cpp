/*
 * Puts the preview core on screen and connects it to the code editor. One state object owns the
 * core, completes the services it needs, hands it new inputs and rebuilds when it reports a
 * change; each build picks what the preview area shows from the core's current state. User actions
 * go from the toolbar into the core and come back as such a change. A second state follows the
 * editor's active document and passes its text and path down as inputs. The buffer services read
 * and write open documents through a weak reference to the editor model. The core has to exist
 * before the first build, and whatever refers to it is let go before it is disposed.
 */
#include "preview/preview_panel_widget.h"

#include "preview/web_page_view.h"
#include "preview/web_preview_frame.h"

#include "preview/custom_size_row.h"
#include "preview/preview_frame.h"
#include "preview/preview_route_cover.h"
#include "preview/preview_toolbar.h"
#include "preview/preview_visual_editing.h"

#include "code_editor/code_editor_model.h"
#include "code_editor/editor_document.h"
#include "code_editor/open_documents.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "project/build_configuration.h"
#include "render/components/toast.h"
#include "guest_view/guest_view_view.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/images/image_cache.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/images/precache_image.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;

namespace {

// How many of the status log's newest lines show under the preview.
constexpr int kShownLogLines = 3;

// Owns the core and, where the host supplies none, the objects visual editing needs. The views
// built here hold plain pointers to the core, so it is kept until this state itself is destroyed,
// not just until dispose().
class PreviewPanelWidgetState final : public tk::State<PreviewPanelWidget> {
public:
    // The order matters: the services are completed first because they are moved into the core,
    // then come the core, the editing layer that refers to it, and last the start. The services
    // factory is called just this once, so later rebuilds keep the services made here.
    void initState() override
    {
        const auto& props = view().props();
        PreviewPanelServices services = props.services ? props.services() : PreviewPanelServices{};
        if (!services.showMessage)
            services.showMessage = [this](const QString& message) {
                // A message can arrive from a task that finishes after the view has left the tree,
                // when there is no context to show a toast in.
                if (mounted())
                    QuorlToast::show(context(), message);
            };
        // A capture freeze completes once the still picture has been painted in this window.
        if (!services.paintedFrame)
            services.paintedFrame = [] { return tk::Binding::current().scheduler().endOfFrame(); };
        // The still picture is decoded before it is shown and shown by the same bytes, so the
        // frame it first appears in already holds it.
        if (!services.decodeImage)
            services.decodeImage = [](std::shared_ptr<const QByteArray> bytes) {
                return tk::precacheImage(tk::MemoryImage::make(std::move(bytes)));
            };
        if (!services.evictImage)
            services.evictImage = [](const std::shared_ptr<const QByteArray>& bytes) {
                (void)tk::ImageCache::current().evict(tk::MemoryImage(bytes));
            };
        // Visual editing needs the guest's element tree and a selection to publish to; a window
        // without an inspector gets the panel's own.
        const bool editing = props.inputs.editingEnabled && !props.liveOverlay;
        if (editing && !services.inspectorBus) {
            // The services carry a plain pointer while ownership stays in this state. With a bus
            // or selection from the host, the member stays null and the host's object is used.
            m_ownBus = std::make_unique<GuestInspectorBus>();
            services.inspectorBus = m_ownBus.get();
        }
        if (editing && !services.selection) {
            m_ownSelection = std::make_unique<EditSelectionController>();
            services.selection = m_ownSelection.get();
        }
        // The editing layer hears of a change before the rebuild is requested, so the build sees
        // both in step. m_editing is still null while the core is being constructed, and stays
        // null without visual editing, hence the test.
        m_core = std::make_unique<PreviewPanelCore>(std::move(services), props.inputs, [this] {
            if (m_editing)
                m_editing->coreChanged();
            if (mounted())
                setState();
        });
        // Both pointers can be dereferenced here because the steps above filled in whichever one
        // the host left empty.
        if (editing)
            m_editing = std::make_unique<PreviewVisualEditing>(
                *m_core, *m_core->services().inspectorBus, *m_core->services().selection, [this] {
                    if (mounted())
                        setState();
                });
        // Started only now, so that a change reported during the start already reaches the editing
        // layer.
        m_core->start();
        // A dialog or page over the panel's route: the still picture stands in for the live view.
        m_routeCoverListener = m_routeCover.addListener(
            [this] { m_core->coverSnapshot().onCoverChanged(m_routeCover.value()); });
        if (props.onStarted)
            props.onStarted(*m_core);
    }

    // Ties the cover to the route around this context; changes then reach the core's snapshot
    // through the listener set in initState().
    void didChangeDependencies() override { m_routeCover.syncTo(context()); }

    // Brings new inputs to the core. Without visual editing they go straight through; with it, the
    // editing layer sees them first.
    void didUpdateView(const tk::View&) override
    {
        const PreviewPanelInputs& inputs = view().props().inputs;
        if (!m_editing) {
            m_core->update(inputs);
            return;
        }
        // Must come before the next line: renderedInputs() answers from the editing layer's state,
        // which has to know the new inputs by then. The core gets that answer, not the raw inputs.
        m_editing->inputsChanged(inputs);
        m_core->update(m_editing->renderedInputs(inputs));
    }

    // Taken down in reverse: the cover's listener calls into the core and the editing layer holds
    // references to it, so both go before the core is disposed.
    void dispose() override
    {
        m_routeCoverListener.cancel();
        m_routeCover.dispose();
        m_editing.reset();
        m_core->dispose();
    }

    // Stacks the toolbar, the custom size row when that preset is chosen, the preview area and the
    // log lines. The core's state is read afresh each time, so a rebuild is enough to show any
    // change.
    ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<ViewPtr> children{focusableToolbar(), divider(colors)};
        if (presetByName(m_core->settings().preset).custom) {
            children.push_back(customSize());
            children.push_back(divider(colors));
        }
        // Takes the height the other rows leave, and clips so that the preview cannot paint over
        // the toolbar or the log.
        children.push_back(make<tk::Expanded>({.child = make<tk::ClipRect>({.child = area()})}));
        // A null view means the log is empty; it is left out rather than added as an empty row.
        if (ViewPtr log = statusLog(colors))
            children.push_back(std::move(log));
        // Offers the facts to the views below it, the toolbar included, beside the copy the
        // toolbar gets directly as input.
        return make<PreviewToolbarScope>(
            {.facts = m_core->toolbarFacts(),
             .child = make<tk::ColoredBox>(
                 {.color = colors.backgroundPage,
                  .child = make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                             .children = std::move(children)})})});
    }

private:
    // Has a height but no width: the column's stretch alignment gives it the full one.
    static ViewPtr divider(const QuorlColors& colors)
    {
        return make<tk::Container>({.color = colors.border, .height = 1});
    }

    // The toolbar, under the node the window's pane ring moves to when there is one; Tab walks
    // its controls in their order, then goes on into the preview.
    ViewPtr focusableToolbar()
    {
        ViewPtr bar = toolbar();
        // With no focus node from the host, the bar goes in without a traversal group of its own.
        if (!view().props().toolbarFocus)
            return bar;
        return make<tk::Focus>(
            {.child = make<tk::FocusTraversalGroup>(
                 {.policy = std::make_shared<tk::WidgetOrderTraversalPolicy>(),
                  .child = std::move(bar)}),
             .focusNode = view().props().toolbarFocus});
    }

    // Collects the toolbar's inputs from the core and sends its actions back. The handlers capture
    // the core pointer rather than this state, and a press that arrives after dispose is dropped
    // by the core's own check.
    ViewPtr toolbar()
    {
        PreviewPanelCore* core = m_core.get();
        const PreviewPanelServices& services = core->services();
        std::vector<std::pair<QString, QString>> configurations;
        for (const BuildConfiguration& configuration : core->configurations())
            configurations.emplace_back(configuration.name, configuration.target);
        return make<PreviewToolbar>(
            {.inputs = {.facts = core->toolbarFacts(),
                        .configurations = std::move(configurations),
                        .selectorLocale = core->selectorLocale().value_or(QString()),
                        .backendAttached = core->backend() != nullptr,
                        .editingEnabled = core->inputs().editingEnabled,
                        .diagnostics = services.diagnostics},
             .handlers = {.onAction = [core](const QString& action) {
                              core->onPreviewToolbarAction(action);
                          },
                          .onCycleSource = [core] { core->cyclePreviewSource(); },
                          .onCycleLocale = [core] { core->cyclePreviewLocale(); },
                          .onToggleBrightness = [core] { core->toggleBrightness(); },
                          .onShowProblems = services.showProblems},
             .loadChromeMarkup = services.loadChromeMarkup});
    }

    // The preview area: what there is to show, framed in the device when one is chosen.
    ViewPtr area()
    {
        // The cases are tried in a fixed order: nothing to show, an edit board, the served site,
        // then the guest. A board therefore replaces even a website while edit mode is on.
        if (m_core->nothingToShow())
            return nothingToShow();
        if (m_core->editMode()) {
            // The host's board is asked first. When it returns null, the panel's own board gets
            // its turn, and after that the normal preview.
            if (const auto& board = view().props().editBoard)
                if (ViewPtr shown = board(*m_core))
                    return shown;
            if (m_editing && m_editing->showsBoard())
                return editBoard();
        }
        if (m_core->showsWebPreview())
            return webArea();
        // Before the guest runs, content() shows a notice, which is not put inside a device frame.
        if (!m_core->engine())
            return content(std::nullopt);
        // No effective size means no device: the guest fills the whole area.
        const std::optional<PreviewSize> size = m_core->effectiveSize();
        if (!size)
            return content(std::nullopt);
        // The frame calls back with the size it settles on, and the guest and its overlay are
        // built for that size.
        return make<DeviceFrame>(
            {.device = *size,
             .editable = m_core->inputs().editingEnabled,
             .content = [this](PreviewSize shown) { return content(shown); }});
    }

    ViewPtr editBoard()
    {
        // Built through a Builder so that the theme is looked up from the context at this place in
        // the tree.
        return make<tk::Builder>({.builder = [this](tk::BuildContext& context) -> ViewPtr {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            ViewPtr board = m_editing->board(
                OverlayPalette{colors.primary, colors.accent, colors.backgroundPage});
            // The builder has to return a view, so a missing board becomes an empty box.
            return board ? board : make<tk::SizedBox>(tk::SizedBox::Props{});
        }});
    }

    // The served site, framed in the chosen device, drawn by a page view of its own.
    ViewPtr webArea()
    {
        PreviewPanelCore* core = m_core.get();
        // Copied into the page callback, so the page built there carries the same epoch as the
        // frame around it.
        const int epoch = core->webEpoch();
        return make<WebPreviewFrame>(
            {.address = core->webUrl(),
             .device = core->effectiveSize(),
             .warnings = core->webWarnings(),
             .chromeMissing = !findChrome().has_value(),
             .onDownloadChrome =
                 [core] {
                     if (core->services().openUrl)
                         core->services().openUrl(WebPreviewLauncher::chromeDownloadUrl);
                 },
             .epoch = epoch,
             .failure = core->webPageFailed() ? core->webPageFailure() : QString(),
             .page = [core, epoch](double, bool phoneSized) -> ViewPtr {
                 // No page: the surface's notice, at the panel's size rather than the page's.
                 if (!findChrome() || core->webPageFailed())
                     return nullptr;
                 // Keyed by the epoch: when the core moves from, say, epoch 3 to 4, the key no
                 // longer matches and a new page view is made instead of the old one being
                 // updated.
                 return make<WebPageView>(
                     {.key = tk::valueKey(Value(epoch)),
                      .openAddress = [core] { return core->webOpenAddress(); },
                      .mobile = phoneSized,
                      .onScreencast = [core](WebPageScreencast* screencast) {
                          core->setWebScreencast(screencast);
                      },
                      .onFailed = [core](const QString& reason) { core->setWebPageFailed(reason); }});
             }});
    }

    // The guest, with the live editing overlay over it in edit mode; the notices before it runs.
    ViewPtr content(std::optional<PreviewSize> shown)
    {
        if (!m_core->engine()) {
            // Tells "not yet" from "no longer". A restart under way, or a log with no lines,
            // counts as starting; with no engine, no restart and at least one log line, the
            // preview counts as stopped.
            if (m_core->restarting() || m_core->statusLog().isEmpty())
                return starting();
            return stopped();
        }
        // The guest takes the pointer itself: in select mode it picks the element clicked.
        ViewPtr guest = make<tk::Builder>({.builder = [this](tk::BuildContext& context) -> ViewPtr {
            // Keyed by the engine's handle, so an engine with another handle gets a view of its
            // own rather than taking over the old one's state.
            return make<GuestViewView>(
                {.key = tk::valueKey(Value(m_core->engine()->handle())),
                 .engine = m_core->engine(),
                 .focusRingColor = QuorlEditorTheme::of(context).colors().borderFocus});
        }});
        // The still picture goes on before the overlay is added, so the editing marks stay visible
        // above it during a freeze.
        guest = coveredBySnapshot(std::move(guest));
        if (!m_core->editMode() || !m_core->inputs().editingEnabled)
            return guest;
        const auto& overlay = view().props().liveOverlay;
        // Edit mode can be on with neither a host overlay nor an editing layer; the guest is then
        // shown plain.
        if (!overlay && !m_editing)
            return guest;
        if (overlay) {
            // The host's overlay receives a default-constructed size when no device is chosen,
            // unlike the panel's own overlay below, which gets the measured area.
            ViewPtr over = overlay(*m_core, shown.value_or(PreviewSize{}));
            if (!over)
                return guest;
            return make<tk::Stack>(
                {.children = {tk::Positioned::fill(std::move(guest)), tk::Positioned::fill(over)}});
        }
        // The overlay measures itself against the size it is shown at; without a device that
        // is the area's own.
        return make<tk::LayoutBuilder>(
            {.builder = [this, guest, shown](tk::BuildContext& context,
                                             const tk::BoxConstraints& constraints) -> ViewPtr {
                const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
                // With a device, its size is used. Without one, an area of 400 by 600 gives a size
                // of 400 by 600.
                const PreviewSize size =
                    shown ? *shown : PreviewSize{constraints.maxWidth, constraints.maxHeight};
                // The guest is passed as a copy of the pointer, not moved, because the layout
                // builder may run again and needs it each time.
                return make<tk::Stack>(
                    {.children = {tk::Positioned::fill(guest),
                                  tk::Positioned::fill(m_editing->liveOverlay(
                                      size, OverlayPalette{colors.primary, colors.accent,
                                                           colors.backgroundPage}))}});
            }});
    }

    // While the live view cannot be shown as it is (a capture freeze, a layout change), the
    // still picture stands over it.
    ViewPtr coveredBySnapshot(ViewPtr guest)
    {
        PreviewCoverSnapshot& cover = m_core->coverSnapshot();
        if (!cover.covered())
            return guest;
        // Lets the snapshot know that its picture is part of this build; called on each build
        // while the cover is up.
        cover.drawn();
        // The live view stays in the tree beneath the picture, so it keeps its state and is there
        // when the cover lifts. The picture is stretched to the same bounds.
        return make<tk::Stack>(
            {.children = {tk::Positioned::fill(std::move(guest)),
                          tk::Positioned::fill(make<tk::Image>(
                              {.image = tk::MemoryImage::make(cover.snapshot()),
                               .fit = tk::BoxFit::fill}))}});
    }

    ViewPtr nothingToShow()
    {
        return make<tk::Builder>({.builder = [this](tk::BuildContext& context) -> ViewPtr {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            const bool russian = EditorLocalizations::of(context).isRussian();
            std::vector<ViewPtr> lines{make<tk::Text>(
                {.data = russian
                             ? u"Показывать нечего: источник — открытая вкладка, а вкладок нет."_qs
                             : u"Nothing to preview: the source is the active tab, and no tab is open."_qs,
                 .style = tk::TextStyle{.color = colors.textMuted},
                 .textAlign = tk::TextAlign::center})};
            // The button is offered only when the project has a configuration to switch to;
            // otherwise the message stands alone.
            const std::vector<BuildConfiguration> configurations = m_core->configurations();
            if (!configurations.empty()) {
                PreviewPanelCore* core = m_core.get();
                // Copied out because the list is local to this builder, while the button's handler
                // runs later.
                const QString first = configurations.front().name;
                lines.push_back(make<tk::TextButton>(
                    {.key = tk::valueKey(Value(u"preview:show-entry"_qs)),
                     .onPressed = [core, first] { core->selectPreviewConfig(first); },
                     .child = make<tk::Text>(
                         {.data = russian ? u"Показать точку входа"_qs
                                          : u"Show the entry point"_qs})}));
            }
            return make<tk::Center>(
                {.child = make<tk::Padding>(
                     {.padding = tk::EdgeInsets::all(16),
                      .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                                 .spacing = 8,
                                                 .children = std::move(lines)})})});
        }});
    }

    // Needs nothing from the state, so it is static and its builder captures nothing.
    static ViewPtr starting()
    {
        return make<tk::Builder>({.builder = [](tk::BuildContext& context) -> ViewPtr {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            const bool russian = EditorLocalizations::of(context).isRussian();
            return make<tk::Center>(
                {.child = make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .spacing = 12,
                      .children = {make<tk::SizedBox>(
                                       {.width = 20,
                                        .height = 20,
                                        .child = make<tk::CircularProgressIndicator>(
                                            {.color = colors.textMuted, .strokeWidth = 2})}),
                                   make<tk::Text>(
                                       {.data = russian ? u"Запуск preview engine…"_qs
                                                        : u"Starting preview engine…"_qs,
                                        .style = tk::TextStyle{.color = colors.textMuted}})}})});
        }});
    }

    // The guest could not start, or was lost too often: say so, and offer to start it again.
    ViewPtr stopped()
    {
        // The button asks the core for a restart and does not wait for it. Once the core reports
        // itself as restarting, content() switches to the starting notice.
        return make<tk::Builder>({.builder = [this](tk::BuildContext& context) -> ViewPtr {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            return make<tk::Center>(
                {.child = make<tk::Column>(
                     {.mainAxisSize = tk::MainAxisSize::min,
                      .spacing = 8,
                      .children = {make<tk::Text>({.data = u"The preview is not running."_qs,
                                                   .style = tk::TextStyle{.color = colors.textMuted}}),
                                   make<tk::TextButton>(
                                       {.key = tk::valueKey(Value(u"preview:restart-stopped"_qs)),
                                        .onPressed = [this] { (void)m_core->hotRestartPreview(); },
                                        .child = make<tk::Text>({.data = u"Restart preview"_qs})})}})});
        }});
    }

    // The custom device's size, under the toolbar while "Custom" is chosen.
    ViewPtr customSize()
    {
        const PreviewSettings& settings = m_core->settings();
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(8, 4),
             .child = make<tk::Align>(
                 {.alignment = tk::Alignment::centerLeft(),
                  .child = make<CustomSizeRow>({.width = settings.customWidth,
                                                .height = settings.customHeight,
                                                .onChanged = [this](double width, double height) {
                                                    // Width and height are written in one change, so the
                                                    // core does not see a new width paired with the old
                                                    // height.
                                                    m_core->changeSettings(
                                                        [width, height](PreviewSettings& changed) {
                                                            changed.customWidth = width;
                                                            changed.customHeight = height;
                                                        });
                                                }})})});
    }

    // Returns null for an empty log, which build() takes as "no row".
    ViewPtr statusLog(const QuorlColors& colors)
    {
        const QStringList& log = m_core->statusLog();
        if (log.isEmpty())
            return nullptr;
        std::vector<ViewPtr> lines;
        // Starts at the third line from the end, but not below zero: 5 lines start at index 2 and
        // show 2, 3 and 4, while 2 lines give max(0, -1) and show both. The subtraction relies on
        // the signed size type.
        for (qsizetype i = std::max<qsizetype>(0, log.size() - kShownLogLines); i < log.size(); ++i)
            lines.push_back(make<tk::Text>(
                {.data = log[i],
                 .style = tk::TextStyle{.color = log[i].startsWith(u"[error]") ? colors.error
                                                                               : colors.textMuted,
                                        .fontSize = 12},
                 .overflow = tk::TextOverflow::ellipsis,
                 .maxLines = 1}));
        return make<tk::Padding>(
            {.padding = tk::EdgeInsets::symmetric(8, 4),
             .child = make<tk::Column>({.mainAxisSize = tk::MainAxisSize::min,
                                        .crossAxisAlignment = tk::CrossAxisAlignment::start,
                                        .children = std::move(lines)})});
    }

    // Declared first: they outlive the core, which holds them.
    std::unique_ptr<GuestInspectorBus> m_ownBus;
    std::unique_ptr<EditSelectionController> m_ownSelection;
    // Created in initState() and kept after dispose(), so a pointer captured by a view still finds
    // an object.
    std::unique_ptr<PreviewPanelCore> m_core;
    // Null unless the panel does its own visual editing. Declared after the core because it refers
    // to it and has to be destroyed first.
    std::unique_ptr<PreviewVisualEditing> m_editing;
    PreviewRouteCover m_routeCover;
    Subscription m_routeCoverListener;
};

// Keeps a copy of the active document's path and text and rebuilds the preview panel when either
// differs. It listens at two levels: to the model for a switch of document, and to the current
// document for edits.
class EditorPreviewPanelState final : public tk::State<EditorPreviewPanel> {
public:
    void initState() override
    {
        m_modelListener = view().props().model->addListener([this] { followActiveDocument(); });
        // Called once by hand, because the listener reports later changes and not the document
        // that is already open.
        followActiveDocument();
    }

    void dispose() override
    {
        // Both callbacks capture this state, so they are cancelled before it goes away.
        m_modelListener.cancel();
        m_documentListener.cancel();
    }

    ViewPtr build(tk::BuildContext&) override
    {
        const auto& props = view().props();
        // Held by copy in the services factory below, which the preview panel calls on its own and
        // which must not depend on this state.
        std::shared_ptr<CodeEditorModel> model = props.model;
        auto services = props.services;
        return make<PreviewPanelWidget>({.inputs = {.sourceText = m_text,
                                                    .filePath = m_path,
                                                    .debounceMs = EditorPreviewPanel::kDebounceMs,
                                                    .inspectAlways = props.inspectAlways,
                                                    .editingEnabled = props.editingEnabled},
                                         .services =
                                             [model, services] {
                                                 PreviewPanelServices made =
                                                     services ? services() : PreviewPanelServices{};
                                                 // Runs after the host's factory, so the open-file,
                                                 // buffer-read and buffer-write services made here
                                                 // replace any the host had set. The host's other
                                                 // services are kept.
                                                 fillEditorBuffers(made, model);
                                                 return made;
                                             },
                                         .onStarted = props.onStarted,
                                         .liveOverlay = props.liveOverlay,
                                         .editBoard = props.editBoard,
                                         .toolbarFocus = props.toolbarFocus});
    }

private:
    // Moves the text listener when the active document is a different object, then reads it in
    // either case, so a new path on the same document is noticed too.
    void followActiveDocument()
    {
        EditorDocument* document = &view().props().model->document();
        if (document != m_document) {
            m_document = document;
            m_documentListener = document->addTextListener([this] { readActiveDocument(); });
        }
        readActiveDocument();
    }

    void readActiveDocument()
    {
        if (!mounted() || !m_document)
            return;
        std::optional<QString> path = m_document->path();
        QString text = m_document->text();
        // A notification that changes neither path nor text ends here, without a rebuild or new
        // inputs for the core.
        if (path == m_path && text == m_text)
            return;
        setState([&] {
            m_path = std::move(path);
            m_text = std::move(text);
        });
    }

    Subscription m_modelListener;
    Subscription m_documentListener;
    // Does not own the document; it serves to recognise a switch and as the source for the next
    // read.
    EditorDocument* m_document = nullptr;
    std::optional<QString> m_path;
    QString m_text;
};

} // namespace

// Fills in three services over the editor's open documents. They hold the model weakly, so a
// preview that outlives the editor does not keep it alive; once it is gone, each one answers as if
// no file were open.
void fillEditorBuffers(PreviewPanelServices& services, std::shared_ptr<CodeEditorModel> model)
{
    std::weak_ptr<CodeEditorModel> weak = model;
    services.openFiles = [weak] {
        auto model = weak.lock();
        return model ? model->openDocuments().paths() : QStringList();
    };
    // Nullopt means the file has no open document, which differs from an open document whose text
    // is empty.
    services.bufferOf = [weak](const QString& path) -> std::optional<QString> {
        auto model = weak.lock();
        if (!model)
            return std::nullopt;
        const OpenDocuments::Entry entry = model->openDocuments().find(path);
        if (!entry || !entry->document)
            return std::nullopt;
        return entry->document->text();
    };
    // The answer has three forms: nullopt when the file is not open, an error when saving failed,
    // and success once it is saved. Path and text are taken by value because the coroutine goes on
    // after the caller's own strings may be gone.
    services.writeOpenBuffer = [weak](QString path,
                                      QString text) -> Task<std::optional<Result<void>>> {
        // This local lives in the coroutine, so the model stays alive across the wait even if the
        // editor lets go of it.
        auto model = weak.lock();
        if (!model)
            co_return std::nullopt;
        const OpenDocuments::Entry entry = model->openDocuments().find(path);
        if (!entry || !entry->document)
            co_return std::nullopt;
        // Held: the document may be closed while it saves.
        const OpenDocuments::Entry held = entry;
        // The open document takes the new text first and is then saved from it, so the editor and
        // the file agree. If the save fails, the document still holds the new text.
        held->document->setText(text);
        auto saving = held->document->saveFile();
        if (!co_await std::move(saving))
            co_return std::optional<Result<void>>(
                fail(u"fs.write"_qs, u"cannot save "_qs + path));
        co_return std::optional<Result<void>>(Result<void>());
    };
}

TK_DEFINE_VIEW_FACTORY(quorl::PreviewPanelWidget)
TK_DEFINE_VIEW_FACTORY(quorl::EditorPreviewPanel)

std::unique_ptr<tk::StateBase> PreviewPanelWidget::createState() const
{
    return std::make_unique<PreviewPanelWidgetState>();
}

std::unique_ptr<tk::StateBase> EditorPreviewPanel::createState() const
{
    return std::make_unique<EditorPreviewPanelState>();
}

} // namespace quorl
