#pragma once

// LayersPanelWidget: the element tree of whatever surface published last (the live preview or an
// artboard of the edit board) as a dense list of 22 px rows, each indented by its depth with an
// indent rail per level. A row's tap selects its element on the surface that published the list;
// with the list focused (Tab reaches it), the arrow keys, Home and End select the row above,
// below, the first and the last. The panel holds no state of its own beyond its focus and scroll
// position: it rebuilds whenever the selection controller notifies.
//
//   make<LayersPanelWidget>({.editSelection = selection, .emptyText = u"Select ..."_qs})
//
// TreeDepthRail: one level of depth in front of a tree row, a 14 x 22 box with a 1 px line at its
// left edge in the border colour (the guest tree view and the layers rows use it).
//
// The controller belongs to the window and outlives the view. Engine thread only.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorl {

class EditSelectionController;

inline constexpr double kLayerRowHeight = 22;
inline constexpr double kLayerIndentStep = 14;
inline constexpr double kLayerIndentStart = 12;

// The left inset of a row's content: depth x 14 + 12.
[[nodiscard]] constexpr double layerRowIndent(int depth)
{
    return depth * kLayerIndentStep + kLayerIndentStart;
}

// A selected row's ground: the accent at 16 % opacity.
inline constexpr double kLayerSelectedOpacity = 0.16;

class LayersPanelWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<EditSelectionController> editSelection{};
        QString emptyText{};
        // Takes a row's element id instead of the selection's request (a host routing rows
        // through its own actions).
        std::function<void(const QString& id)> onSelect{};
    };
    TK_VIEW_CLASS(LayersPanelWidget)
    TK_VIEW_FACTORY(LayersPanelWidget)
    explicit LayersPanelWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

    // "layers-row:" and the node's id: the key of a row.
    [[nodiscard]] static QString rowKey(const QString& id);

private:
    Props m_props;
};

// "Select an element in the preview", or its Russian.
[[nodiscard]] QString layersEmptyText(bool russian);

class TreeDepthRail final : public tk::StatelessView {
public:
    static constexpr double kWidth = 14;
    static constexpr double kHeight = 22;

    TK_VIEW_CLASS(TreeDepthRail)
    TreeDepthRail()
        : tk::StatelessView(nullptr)
    {}
    tk::ViewPtr build(tk::BuildContext& context) const override;
};

} // namespace quorl
