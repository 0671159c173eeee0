/*
 * Joins the edit host's artboards, the selection and the visual-edit actions into one board view.
 * Host data is copied into the view when it is built, so later host changes show only after
 * another call. From then on the board calls back for imports, overlays and key presses, and the
 * last two lead to the actions.
 */
#include "visual_edit/edit_board_view.h"

#include "fs/files.h"
#include "visual_edit/edit_board.h"
#include "visual_edit/layout_overlay_view.h"
#include "visual_edit/preview_edit_host.h"
#include "visual_edit/visual_edit_actions.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/focus_views.h"

#include <algorithm>

namespace quorl {

using tk::make;

namespace {

Task<std::optional<QString>> readBoardFile(QString path)
{
    // A read error becomes an empty optional, which makes loadBoardImport go on to its next path.
    Result<QString> text = readTextFile(path);
    if (!text)
        co_return std::nullopt;
    co_return *text;
}

} // namespace

bool boardHasScreens(const PreviewEditHost& host)
{
    // A missing list and an empty one both count as having no screens.
    const std::optional<std::vector<ArtboardSpec>>& specs = host.boardSpecs();
    // The previewed file alone is one artboard named by its own path; routes are named by theirs.
    return specs && std::any_of(specs->begin(), specs->end(), [](const ArtboardSpec& spec) {
               return spec.id != spec.path;
           });
}

tk::ViewPtr editBoardView(const EditBoardViewConfig& config)
{
    PreviewEditHost* host = config.host;
    if (!host || !config.actions || !host->boardSpecs())
        return nullptr;
    VisualEditActions* actions = config.actions;
    EditSelectionController* selection = config.selection;
    // Copied, because the overlay builder runs later, when config may be gone.
    const OverlayPalette palette = config.palette;
    return make<tk::Focus>(
        {.child = make<EditBoard>(
             {.artboards = *host->boardSpecs(),
              .transientId = host->boardTransientId(),
              .transientSource = host->boardTransientText(),
              .artboardSize = config.artboardSize,
              .brightness = config.brightness,
              .locale = config.locale,
              .fileReader = readBoardFile,
              .overlayBuilder = [actions, selection, palette](const QString& id,
                                                              std::vector<InspectorTreeNode> nodes,
                                                              QSizeF screen, QSizeF shown) {
                  // The id goes into both the surface and the callbacks, so an intent from this
                  // overlay reaches the actions with the artboard it belongs to.
                  LayoutOverlayConfig overlay;
                  // Shared const storage lets copies of the overlay config use one node list.
                  overlay.nodes =
                      std::make_shared<const std::vector<InspectorTreeNode>>(std::move(nodes));
                  overlay.guestSize = screen;
                  overlay.viewSize = shown;
                  overlay.surfaceId = id;
                  overlay.editSelection = selection;
                  overlay.callbacks = actions->overlayCallbacks(id);
                  return make<LayoutOverlay>({.config = std::move(overlay), .palette = palette});
              }}),
         .autofocus = true,
         .onKeyEvent = [actions](tk::FocusNode&, const tk::KeyEvent& event) {
             // Acting on the press alone keeps one keystroke from running undo twice, on press and
             // on release.
             if (event.kind != tk::KeyEventKind::down)
                 return tk::KeyEventResult::ignored;
             const OverlayModifiers modifiers{
                 .control = (event.modifiers & tk::kControlModifier) != 0,
                 .meta = (event.modifiers & tk::kMetaModifier) != 0,
                 .shift = (event.modifiers & tk::kShiftModifier) != 0};
             const OverlayKey key = event.logical == tk::LogicalKeyboardKey::letter(u'z')
                                        ? OverlayKey::z
                                        : OverlayKey::other;
             // Only a key the actions accept is reported as handled.
             return actions->onBoardKey(key, modifiers) ? tk::KeyEventResult::handled
                                                        : tk::KeyEventResult::ignored;
         }});
}

} // namespace quorl
