#pragma once

// The studio's right panel: the tabs Inspector, App state, Design system and Code over the chosen
// tab. Inspector shows, while the preview edits, the layers of the previewed screen
// ("chrome/layers"), else the running app's element tree (GuestTreeView), over the selected
// element's properties ("chrome/inspector") and, when the selection's ancestor chain has at least
// four links, the chain as a 28 pixel breadcrumb ("chrome/selection_chain") between them. The
// layers document's actions go to the shell's layers action; the inspector's and the chain's
// through the editing core's inspector actions, with the studio's selection and session. App
// state shows the running app's variables and saved data (GuestInspectorPanel). Design
// system shows "chrome/design_system" (the project's tokens), the native DesignSystemPanel while
// it cannot show. Code shows the code pane the shell gives.
//
// The panel follows the selection controller: a new chain or node list rebuilds it.
//
// Engine thread only.

#include "studio_views.h"

#include "editing/inspector_actions.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/focus_manager.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditSelectionController;
class EditSessionController;
class GuestInspectorBus;

enum class RightPanelTab { inspector, appState, designSystem, code };

// "inspector", "app-state", "design-system" or "code".
[[nodiscard]] QString rightPanelTabName(RightPanelTab tab);

// The chain shows from this many links on; fewer say nothing a parent row would not.
inline constexpr int kSelectionChainMinimumLinks = 4;
inline constexpr double kSelectionChainHeight = 28;

// The shell's layers action ("layers:<verb>:<id>"): without a previewed document nothing
// happens; "select" asks the selection controller to select the id in that document; any other
// verb opens the source file of the first node with that id (no line) through `openFile`, given
// the path the node names. Texts that are not of that form do nothing.
void runLayersAction(const QString& action, EditSelectionController& selection,
                     const std::function<void(const QString& file)>& openFile);

class StudioRightPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        RightPanelTab tab = RightPanelTab::code;
        std::function<void(RightPanelTab)> onTab{};
        // The code tab's content.
        tk::ViewPtr code{};
        std::shared_ptr<EditSelectionController> selection{};
        EditSessionController* session = nullptr;
        BuilderRegistryProvider registry{};
        StudioChromeFactory chromeDocument{};
        // The window's inspector bus, which the preview fills; none: the tree and the app state
        // say there is nothing to show.
        std::shared_ptr<GuestInspectorBus> inspectorBus{};
        // The preview is in edit mode: the inspector tab lists the layers instead of the tree.
        bool previewEditing = false;
        std::function<void(const QString& action)> layersAction{};
        // The design system screen's "design:" actions; answers whether it took one.
        std::function<bool(const QString& action)> designSystemAction{};
        // The tab bar's views sit under this node when given: the window's pane ring moves the
        // focus to the tabs as to a pane of their own.
        tk::FocusNodePtr tabsFocus{};
    };
    TK_VIEW_CLASS(StudioRightPanel)
    TK_VIEW_FACTORY(StudioRightPanel)
    explicit StudioRightPanel(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
