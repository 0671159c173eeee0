/*
 * Joins visual editing to the preview panel. It owns the edit host, the edit controller and the
 * edit actions, and gives them the panel's core, files and messages through callbacks that capture
 * this object. The parent's inputs are kept unchanged, and renderedInputs lays the host's unsaved
 * text over them before they go to the core. Listeners on the inspector bus and the selection
 * controller keep the overlay, the guest and the code editor in step. In edit mode a board of
 * screens can take the place of the main preview, which is paused for that time.
 */
#include "preview/preview_visual_editing.h"

#include "code_editor/editor_tool_slots.h"
#include "editing/edit_controller.h"
#include "editing/edit_selection_controller.h"
#include "editing/edit_session_controller.h"
#include "editing/guest_inspector_bus.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "guest_view/guest_view_bridge.h"
#include "visual_edit/edit_board_view.h"
#include "visual_edit/layout_overlay_view.h"
#include "visual_edit/preview_edit_host.h"
#include "visual_edit/visual_edit_actions.h"

#include "guest_view/guest_fields.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace quorl {

using guest_fields::mapOf;

namespace {

// The overlay's surface on the selection controller.
const QString kLiveSurface = QStringLiteral("live");

} // namespace

// The order of construction matters: the controller takes a reference to the host, and the actions
// take a pointer to the controller. The listeners come last, so no notification arrives before all
// three exist.
PreviewVisualEditing::PreviewVisualEditing(PreviewPanelCore& core, GuestInspectorBus& bus,
                                           EditSelectionController& selection,
                                           std::function<void()> changed)
    : m_core(core)
    , m_bus(bus)
    , m_selection(selection)
    , m_changed(std::move(changed))
    , m_parentInputs(core.inputs())
    , m_nodes(std::make_shared<const std::vector<InspectorTreeNode>>(bus.nodes()))
{
    PreviewEditHostHooks hooks;
    hooks.projectRoot = [this] { return m_core.projectRoot(); };
    hooks.previewedPath = [this] { return m_parentInputs.filePath.value_or(QString()); };
    // Gives the parent's text and not the rendered one, so the host can tell the panel's source
    // from its own unsaved changes.
    hooks.inputText = [this] { return m_parentInputs.sourceText; };
    hooks.mounted = [] { return true; };
    hooks.editMode = [this] { return m_core.editMode(); };
    // The core must get the new inputs before it renders, or it would draw the previous text.
    hooks.requestRender = [this] {
        m_core.update(renderedInputs(m_parentInputs));
        m_core.renderPreview();
    };
    // Passes on the inputs and tells the owner, but asks for no render; a change that must be
    // drawn uses requestRender.
    hooks.stateChanged = [this] {
        m_core.update(renderedInputs(m_parentInputs));
        if (m_changed)
            m_changed();
    };
    hooks.readFile = [this](QString path) { return readSource(std::move(path)); };
    hooks.writeFile = [this](QString path, QString text) {
        return writeSource(std::move(path), std::move(text));
    };
    hooks.boardEntryPath = [this] { return m_core.boardEntryPath(); };
    m_host = std::make_unique<PreviewEditHost>(std::move(hooks));
    m_controller = std::make_unique<EditController>(*m_host);

    VisualEditServices services;
    services.controller = m_controller.get();
    services.baseContent = [this](QString path) { return m_host->baseContent(std::move(path)); };
    services.projectRoot = [this] { return m_core.projectRoot(); };
    services.effectiveLocale = [this] { return m_core.effectiveLocale().value_or(QString()); };
    // The actions only need to know whether there is text, so a read error becomes an empty
    // optional and its reason is dropped.
    services.readTranslation = [this](QString path) -> Task<std::optional<QString>> {
        auto reading = readSource(std::move(path));
        Result<QString> text = co_await std::move(reading);
        if (!text)
            co_return std::nullopt;
        co_return *text;
    };
    services.writeTranslation = [this](QString path, QString text) {
        return writeSource(std::move(path), std::move(text));
    };
    // The guest reads the project's translation files again, then renders with them.
    services.refreshLocaleSources = [this] {
        // The bridge can be missing when no guest is running. The refresh is requested before the
        // render, so that the guest is told to read the files first.
        if (const std::shared_ptr<GuestViewBridge>& bridge = m_core.bridge())
            (void)bridge->refreshAmbient();
        (void)m_core.refreshAvailableLocales();
        m_core.renderPreview(true);
    };
    services.clearTransient = [this](std::optional<QString> artboardId) {
        m_host->clearTransient(artboardId);
    };
    // Undo and redo are started and not awaited; reportHistory shows the error if one comes back.
    services.undo = [this] { (void)reportHistory(m_controller->undo()); };
    services.redo = [this] { (void)reportHistory(m_controller->redo()); };
    services.openSource = [this](QString file, int line) { openSource(file, line, 0); };
    services.reportFailure = [this](QString english, QString russian) {
        reportFailure(english, russian);
    };
    m_actions = std::make_unique<VisualEditActions>(std::move(services));

    if (EditSessionController* session = m_core.services().editSession) {
        // Lets the shared edit session run commands and read files through this panel. The session
        // keeps these callbacks until detach(), which the destructor calls.
        session->attach(
            [this](std::shared_ptr<const EditCommand> command, bool commit) {
                return m_controller->run(std::move(command), commit);
            },
            [this](QString path) { return readForInspector(std::move(path)); });
    }
    // The main preview rests while the board shows the app's screens instead.
    m_core.setRenderPaused([this] { return showsBoard(); });
    m_busListener = m_bus.addListener([this] { onBusChanged(); });
    m_selectionListener = m_selection.addListener([this] { onSelectionChanged(); });
}

// First cuts every path by which others could call in: the session, the pause check and the two
// listeners. Then the owned objects go in the reverse of their creation, since the actions point
// to the controller and the controller to the host.
PreviewVisualEditing::~PreviewVisualEditing()
{
    if (EditSessionController* session = m_core.services().editSession)
        session->detach();
    m_core.setRenderPaused({});
    m_busListener.cancel();
    m_selectionListener.cancel();
    m_actions.reset();
    m_controller.reset();
    m_host.reset();
}

// The transient text wins over the pending write, and that over the parent's text. With parent
// "A", pending "B" and transient "C" the result is "C", and "B" once the transient is cleared. An
// empty string that is present still counts as text.
PreviewPanelInputs PreviewVisualEditing::renderedInputs(PreviewPanelInputs parentInputs) const
{
    if (const std::optional<QString>& transient = m_host->transientContent())
        parentInputs.sourceText = *transient;
    else if (const std::optional<QString>& pending = m_host->pendingWrite())
        parentInputs.sourceText = *pending;
    return parentInputs;
}

void PreviewVisualEditing::inputsChanged(const PreviewPanelInputs& parentInputs)
{
    // Compared before the stored inputs are replaced. The new inputs must then be in place before
    // the host is told, because its hooks read m_parentInputs. Changes to other inputs do not
    // concern the host.
    const bool textChanged = parentInputs.sourceText != m_parentInputs.sourceText ||
                             parentInputs.filePath != m_parentInputs.filePath;
    m_parentInputs = parentInputs;
    if (textChanged)
        m_host->inputTextChanged();
}

// The guest's own root size is preferred for placing nodes, then the shown size; a size that is
// zero or negative is not used. The view size is always the shown one, so the two differ when the
// guest is drawn scaled.
tk::ViewPtr PreviewVisualEditing::liveOverlay(PreviewSize shown, const OverlayPalette& palette)
{
    LayoutOverlayConfig config;
    config.nodes = m_nodes;
    if (const std::optional<InspectorSize>& root = m_bus.rootSize();
        root && root->width > 0 && root->height > 0)
        config.guestSize = QSizeF(root->width, root->height);
    else if (shown.width > 0 && shown.height > 0)
        config.guestSize = QSizeF(shown.width, shown.height);
    config.viewSize = QSizeF(shown.width, shown.height);
    config.highlightedId = m_bus.selectedId();
    config.surfaceId = kLiveSurface;
    config.editSelection = &m_selection;
    config.callbacks = m_actions->overlayCallbacks(std::nullopt);
    return tk::make<LayoutOverlay>({.key = tk::valueKey(Value(u"preview:edit-overlay"_qs)),
                                    .config = std::move(config),
                                    .palette = palette});
}

// Both the render pause and board() ask this, so the preview rests exactly when the board can
// replace it. In edit mode without screens the main preview goes on rendering.
bool PreviewVisualEditing::showsBoard() const
{
    return m_core.editMode() && boardHasScreens(*m_host);
}

// Null tells the caller to show the main preview instead. The configuration holds plain pointers
// to the host, the actions and the selection, so the view must not outlive this object.
tk::ViewPtr PreviewVisualEditing::board(const OverlayPalette& palette)
{
    if (!showsBoard())
        return nullptr;
    EditBoardViewConfig config{.host = m_host.get(),
                               .actions = m_actions.get(),
                               .selection = &m_selection,
                               .palette = palette,
                               .brightness = m_core.settings().brightness,
                               .locale = m_core.effectiveLocale()};
    if (const std::optional<PreviewSize> size = m_core.effectiveSize();
        size && size->width > 0 && size->height > 0)
        config.artboardSize = QSizeF(size->width, size->height);
    return editBoardView(config);
}

// May be called on any change of the core and acts only when edit mode has flipped. The flag is
// stored before the work, so a nested call finds nothing to do.
void PreviewVisualEditing::coreChanged()
{
    const bool editing = m_core.editMode();
    if (editing == m_boardEntered)
        return;
    m_boardEntered = editing;
    if (editing) {
        (void)m_host->buildBoardSpecs();
        return;
    }
    // The host leaves the board before renderedInputs asks it for text, so the render uses the
    // state it has after leaving.
    m_host->leaveBoard();
    // Back from the board: the main preview shows the source as it is now.
    m_core.update(renderedInputs(m_parentInputs));
    m_core.renderPreview(true);
}

void PreviewVisualEditing::onBusChanged()
{
    // The bus also reports changes that leave the nodes as they are; without this check each of
    // them would rebuild the owner.
    if (*m_nodes == m_bus.nodes())
        return;
    // A new list is made instead of changing the old one, because overlays already built share the
    // old list and must see it unchanged.
    m_nodes = std::make_shared<const std::vector<InspectorTreeNode>>(m_bus.nodes());
    if (m_changed)
        m_changed();
}

// A tap on the overlay selected an element: the guest marks it, the inspector follows and the
// code editor shows its source.
void PreviewVisualEditing::onSelectionChanged()
{
    // Selections on other surfaces are ignored, and so is a repeat of the last one, which would
    // move the code editor's cursor again for nothing.
    if (m_selection.surfaceId() != kLiveSurface || m_selection.selectedId() == m_lastLiveSelection)
        return;
    m_lastLiveSelection = m_selection.selectedId();
    m_bus.setSelectedId(m_lastLiveSelection);
    if (!m_lastLiveSelection) {
        if (m_bus.onClearHighlight)
            (void)m_bus.onClearHighlight();
        return;
    }
    if (m_bus.onHighlight)
        (void)m_bus.onHighlight(*m_lastLiveSelection);
    // Stops at the first node that has the id and a source position. When none has both, the
    // element is still highlighted but the editor stays where it is.
    for (const InspectorTreeNode& node : *m_selection.nodes())
        if (node.id == *m_lastLiveSelection && node.source) {
            openSource(node.source->file, node.source->line, node.source->column);
            break;
        }
}

// Start and end are the same position, so the editor gets a cursor place and not a range. Without
// an editor that handles navigation the request is dropped silently.
void PreviewVisualEditing::openSource(const QString& file, int line, int column)
{
    EditorToolSlots* tools = m_core.services().editorTools;
    if (!tools || !tools->editorNavHandler())
        return;
    const QString path = m_host->resolveSourcePath(file);
    (void)tools->callEditorNav(u"set_code_selection"_qs,
                               mapOf({{u"path"_qs, path},
                                      {u"startLine"_qs, line},
                                      {u"startCol"_qs, column},
                                      {u"endLine"_qs, line},
                                      {u"endCol"_qs, column}}));
}

void PreviewVisualEditing::reportFailure(const QString& english, const QString& russian)
{
    const PreviewPanelServices& services = m_core.services();
    if (services.showMessage)
        services.showMessage(services.russian ? russian : english);
}

// The watch is taken before the wait, because this object may be destroyed while the undo or redo
// runs; the error is then dropped. The controller returns a single text, so it is passed for both
// languages.
Task<> PreviewVisualEditing::reportHistory(Task<std::optional<QString>> running)
{
    LifetimeWatch alive = m_lifetime.watch();
    const std::optional<QString> error = co_await std::move(running);
    if (error && alive.alive())
        reportFailure(*error, *error);
}

// An open editor buffer comes before the file on disk, so edits that are not yet saved are seen.
// An open but empty buffer counts as the content.
Task<Result<QString>> PreviewVisualEditing::readSource(QString path)
{
    const PreviewPanelServices& services = m_core.services();
    if (services.bufferOf)
        if (std::optional<QString> buffer = services.bufferOf(path))
            co_return *buffer;
    co_return readTextFile(path);
}

Task<std::optional<QString>> PreviewVisualEditing::readForInspector(QString path)
{
    // The guest names files as the project holds them (relative to it, or in full); none that
    // leads out of the project is read.
    if (const std::optional<QString> root = m_core.projectRoot(); root && !root->isEmpty()) {
        // The path is checked first and made absolute after that: with root "/p", "lib/a" is read
        // as "/p/lib/a". A refused path and a failed read both come back as an empty optional.
        if (!resolveInside(*root, path))
            co_return std::nullopt;
        if (QFileInfo(path).isRelative())
            path = QDir(*root).filePath(path);
    }
    auto reading = readSource(std::move(path));
    Result<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    co_return *text;
}

// An open buffer takes the write first. An empty answer means that it did not handle the path, and
// only then is the file written; an error from the buffer is returned as it is and does not fall
// through to the disk. With a known project root the write is confined to it.
Task<Result<void>> PreviewVisualEditing::writeSource(QString path, QString text)
{
    const PreviewPanelServices& services = m_core.services();
    if (services.writeOpenBuffer) {
        auto writing = services.writeOpenBuffer(path, text);
        if (std::optional<Result<void>> written = co_await std::move(writing))
            co_return *written;
    }
    const std::optional<QString> root = m_core.projectRoot();
    co_return root && !root->isEmpty() ? writeTextFileAtomicallyInside(*root, path, text)
                                       : writeTextFileAtomically(path, text);
}

} // namespace quorl
