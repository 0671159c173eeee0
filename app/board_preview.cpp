/*
 * Shows the edit board of one page and keeps the objects that edit it. The state makes an edit
 * host, an edit controller working on that host and the board's actions, and each build hands
 * host, actions and selection to editBoardView. A changed text goes to the host, which then builds
 * its board specs again. A failed edit, undo or redo ends up in a status text that the next build
 * shows under the board.
 */
#include "board_preview.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editing/edit_controller.h"
#include "editing/edit_selection_controller.h"
#include "visual_edit/edit_board_view.h"
#include "visual_edit/preview_edit_host.h"
#include "visual_edit/visual_edit_actions.h"

#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

using tk::make;

namespace {

class BoardPreviewState final : public tk::State<BoardPreview> {
public:
    void initState() override
    {
        // The hooks call view() when the host asks, not now, so after an update they answer with
        // the new props and need no second setup.
        PreviewEditHostHooks hooks;
        hooks.projectRoot = [this] { return view().props().projectRoot; };
        hooks.previewedPath = [this] { return view().props().path; };
        hooks.inputText = [this] { return view().props().text; };
        hooks.mounted = [this] { return mounted(); };
        hooks.editMode = [] { return true; };
        hooks.stateChanged = [this] {
            if (mounted())
                setState();
        };
        // The order matters: the controller is built on *m_host, and the services below take the
        // controller's raw pointer.
        m_host = std::make_unique<PreviewEditHost>(std::move(hooks));
        m_controller = std::make_unique<EditController>(*m_host);

        VisualEditServices services;
        services.controller = m_controller.get();
        services.baseContent = [this](QString path) { return m_host->baseContent(path); };
        services.projectRoot = [this] { return view().props().projectRoot; };
        services.clearTransient = [this](std::optional<QString> id) { m_host->clearTransient(id); };
        // The error of an undo or redo arrives later through its task, so report() waits for it
        // and the returned task is dropped here.
        services.undo = [this] { (void)report(m_controller->undo()); };
        services.redo = [this] { (void)report(m_controller->redo()); };
        services.rebuildBoard = [this] { (void)m_host->buildBoardSpecs(); };
        services.reportFailure = [this](QString english, QString) {
            if (mounted())
                setState([&] { m_status = english; });
        };
        m_actions = std::make_unique<VisualEditActions>(std::move(services));
        (void)m_host->buildBoardSpecs();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        // A parent's rebuild with an equal text stops here, which spares the host a rebuild of its
        // specs.
        if (static_cast<const BoardPreview&>(oldView).props().text == view().props().text)
            return;
        m_host->inputTextChanged();
        (void)m_host->buildBoardSpecs();
    }

    void dispose() override
    {
        // Reverse order of creation: the actions hold a pointer to the controller, and the
        // controller works on the host, so each goes before what it uses.
        m_actions.reset();
        m_controller.reset();
        m_host.reset();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        std::vector<tk::ViewPtr> parts;
        // editBoardView may give null; the column then holds the status text alone, or nothing.
        if (tk::ViewPtr board = editBoardView(
                {.host = m_host.get(),
                 .actions = m_actions.get(),
                 .selection = &m_selection,
                 .palette = OverlayPalette{colors.primary, colors.accent, colors.backgroundPage}}))
            parts.push_back(make<tk::Expanded>({.child = std::move(board)}));
        if (!m_status.isEmpty())
            parts.push_back(make<tk::Container>(
                {.padding = tk::EdgeInsets::all(6),
                 .color = colors.errorSoft,
                 .child = make<tk::Text>(
                     {.data = m_status, .style = tk::TextStyle{.color = colors.error, .fontSize = 12}})}));
        return make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                                 .children = std::move(parts)});
    }

private:
    Task<> report(Task<std::optional<QString>> running)
    {
        // Taken before the wait, because the state can be gone when the task ends; the check below
        // asks the anchor before any member is touched.
        tk::StateAnchor alive = anchor();
        std::optional<QString> error = co_await std::move(running);
        if (error && alive.mounted())
            setState([&] { m_status = *error; });
    }

    EditSelectionController m_selection;
    std::unique_ptr<PreviewEditHost> m_host;
    std::unique_ptr<EditController> m_controller;
    std::unique_ptr<VisualEditActions> m_actions;
    QString m_status;
};

} // namespace

TK_DEFINE_VIEW_FACTORY(quorl::BoardPreview)

std::unique_ptr<tk::StateBase> BoardPreview::createState() const
{
    return std::make_unique<BoardPreviewState>();
}

} // namespace quorl
