#pragma once

// EditorTabsWidget: the tab strip above the code editor's text. One tab per entry of the tab
// list (a dot when dirty, else a file mark; the label; a close cross), the active one on the page
// background under a primary-coloured top edge. A primary press selects, a middle press or the
// cross asks to close, a secondary press opens the tab's menu (close, close others, all, to the
// left, to the right, saved; copy the path; show in the file manager). A tab dragged onto another
// moves to that tab's place.
//
// The tab list belongs to the code editor model, which outlives the strip. Colours come from the
// editor theme, texts from the editor localisations. Engine thread only.

#include "code_editor/editor_tabs_controller.h"

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class EditorTabsWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        EditorTabsController* tabs = nullptr;
        // Changes whenever the tab list may have changed, so that the strip builds again.
        std::uint64_t generation = 0;
        std::function<void(int index)> onSelect{};
        // The close request, with its save-failure question.
        std::function<void(int index)> onClose{};
        std::function<void(const QString& path)> onCopyPath{};
        std::function<void(const QString& path)> onReveal{};
    };
    TK_VIEW_CLASS(EditorTabsWidget)
    TK_VIEW_FACTORY(EditorTabsWidget)
    explicit EditorTabsWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The values of the tab menu's items, in their order ("" for a divider).
[[nodiscard]] QStringList editorTabMenuValues();

} // namespace quorl
