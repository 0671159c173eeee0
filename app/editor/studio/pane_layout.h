#pragma once

// Where the studio's panes go: the order a pane order text asks for, which panes show in a mode
// and a window width, and how wide each is. Pure functions; any thread.
//
// A pane order text is a comma-separated list of "tree", "chat", "preview" and "right" (spaces
// around names ignored). Unknown and repeated names are skipped, and the panes it leaves out are
// appended in the order "tree,chat,preview,right", so every order holds each pane once.
//
// The tree is 240 wide, the chat 360 and the right panel 480 until the person drags them wider or
// narrower; the preview takes the rest. Designer mode hides the tree, a collapsed right panel
// hides that, and the chat key hides the chat. A window too narrow to leave the
// preview its minimum width hides the chat first, then the tree; should the right panel still
// not fit, it narrows to what is left.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorl {

enum class StudioPane { Tree, Chat, Preview, Right };

struct StudioPaneWidths {
    static constexpr double kTree = 240;
    static constexpr double kChat = 360;
    static constexpr double kRight = 480;
    // The narrowest preview before panes hide to make room.
    static constexpr double kPreviewMinimum = 320;
};

// The widths of the panes that have one, as the person dragged them; the first widths at first.
struct StudioPaneSizes {
    // A dragged pane keeps at least this width.
    static constexpr double kMinimum = 160;
    double tree = StudioPaneWidths::kTree;
    double chat = StudioPaneWidths::kChat;
    double right = StudioPaneWidths::kRight;
    friend bool operator==(const StudioPaneSizes&, const StudioPaneSizes&) = default;
};

struct PaneLayoutInput {
    std::vector<StudioPane> order;
    double windowWidth = 0;
    bool designerMode = false;
    bool rightPanelCollapsed = false;
    // The chat key hid the chat pane.
    bool chatHidden = false;
    StudioPaneSizes sizes{};
};

struct PlacedPane {
    StudioPane pane;
    double width = 0;
    friend bool operator==(const PlacedPane&, const PlacedPane&) = default;
};

// "tree", "chat", "preview" or "right".
[[nodiscard]] QString studioPaneName(StudioPane pane);

// The four panes in the order the text asks for; an empty or absent text gives the first order.
[[nodiscard]] std::vector<StudioPane> parsePaneOrder(QStringView text);

// The panes that show, left to right, with their widths; together they fill the window.
[[nodiscard]] std::vector<PlacedPane> layoutPanes(const PaneLayoutInput& input);

// The width of the pane in the sizes; none for the preview, which takes the rest.
[[nodiscard]] std::optional<double> paneSize(const StudioPaneSizes& sizes, StudioPane pane);
// The sizes with the pane's width set, kept at StudioPaneSizes::kMinimum at least; the preview
// has none to set.
[[nodiscard]] StudioPaneSizes withPaneSize(StudioPaneSizes sizes, StudioPane pane, double width);

// The problems strip's height: the stored height kept between 120 and two thirds of the height
// available to the code pane. A pane too low for 120 gets two thirds of itself.
[[nodiscard]] double clampProblemsHeight(double stored, double available);

} // namespace quorl
