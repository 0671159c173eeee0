/*
 * Turns an order text and a window width into a row of panes with widths, and keeps dragged sizes
 * within bounds. Text becomes a full pane order first; the layout then takes out the panes the
 * mode hides, drops more while the preview lacks room, and gives widths last. Nothing is kept
 * between calls, so the caller holds the sizes and passes them in again.
 */
#include "pane_layout.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quorl {

namespace {

// Serves both as the first order and as the list of known panes: a pane missing here could be
// neither named in an order text nor appended to one.
constexpr std::array kFirstOrder{StudioPane::Tree, StudioPane::Chat, StudioPane::Preview,
                                 StudioPane::Right};

constexpr double kProblemsMinimum = 120;

std::optional<StudioPane> paneNamed(QStringView name)
{
    for (StudioPane pane : kFirstOrder) {
        if (name == studioPaneName(pane))
            return pane;
    }
    return std::nullopt;
}

// The preview counts as 0 here, so sums over the shown panes leave out the pane that takes the
// rest.
double fixedWidth(const StudioPaneSizes& sizes, StudioPane pane)
{
    return paneSize(sizes, pane).value_or(0);
}

bool contains(const std::vector<StudioPane>& panes, StudioPane pane)
{
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

double totalFixedWidth(const StudioPaneSizes& sizes, const std::vector<StudioPane>& panes)
{
    double total = 0;
    for (StudioPane pane : panes)
        total += fixedWidth(sizes, pane);
    return total;
}

void remove(std::vector<StudioPane>& panes, StudioPane pane)
{
    panes.erase(std::remove(panes.begin(), panes.end(), pane), panes.end());
}

} // namespace

QString studioPaneName(StudioPane pane)
{
    switch (pane) {
    case StudioPane::Tree:
        return QStringLiteral("tree");
    case StudioPane::Chat:
        return QStringLiteral("chat");
    case StudioPane::Preview:
        return QStringLiteral("preview");
    case StudioPane::Right:
        return QStringLiteral("right");
    }
    return {};
}

// "chat, tree,chat,x" gives chat and tree from the text, then preview and right from the first
// order.
std::vector<StudioPane> parsePaneOrder(QStringView text)
{
    std::vector<StudioPane> order;
    for (QStringView name : text.split(u',')) {
        const std::optional<StudioPane> pane = paneNamed(name.trimmed());
        if (pane && !contains(order, *pane))
            order.push_back(*pane);
    }
    for (StudioPane pane : kFirstOrder) {
        if (!contains(order, pane))
            order.push_back(pane);
    }
    return order;
}

// With the first sizes, 1400 is the least width that shows four panes (240 + 360 + 480 + 320). At
// 1200 the chat goes and the preview gets 480; at 900 the tree goes too and the preview gets 420;
// at 400 the preview gets 0 and the right panel 400.
std::vector<PlacedPane> layoutPanes(const PaneLayoutInput& input)
{
    const double window = std::isfinite(input.windowWidth) ? std::max(0.0, input.windowWidth) : 0;
    std::vector<StudioPane> shown = parsePaneOrder(QString());
    if (!input.order.empty()) {
        shown.clear();
        for (StudioPane pane : input.order) {
            if (!contains(shown, pane))
                shown.push_back(pane);
        }
        for (StudioPane pane : kFirstOrder) {
            if (!contains(shown, pane))
                shown.push_back(pane);
        }
    }
    if (input.designerMode)
        remove(shown, StudioPane::Tree);
    if (input.rightPanelCollapsed)
        remove(shown, StudioPane::Right);
    if (input.chatHidden)
        remove(shown, StudioPane::Chat);
    // The room is measured again before each removal, so the tree stays if hiding the chat was
    // enough.
    for (StudioPane narrowFirst : {StudioPane::Chat, StudioPane::Tree}) {
        if (totalFixedWidth(input.sizes, shown) + StudioPaneWidths::kPreviewMinimum <= window)
            break;
        remove(shown, narrowFirst);
    }

    const double fixed = totalFixedWidth(input.sizes, shown);
    std::vector<PlacedPane> placed;
    for (StudioPane pane : shown) {
        double width = fixedWidth(input.sizes, pane);
        if (pane == StudioPane::Preview)
            width = std::max(0.0, window - fixed);
        else if (pane == StudioPane::Right && fixed > window)
            width = std::max(0.0, window - (fixed - width));
        placed.push_back({pane, width});
    }
    return placed;
}

std::optional<double> paneSize(const StudioPaneSizes& sizes, StudioPane pane)
{
    switch (pane) {
    case StudioPane::Tree:
        return sizes.tree;
    case StudioPane::Chat:
        return sizes.chat;
    case StudioPane::Right:
        return sizes.right;
    case StudioPane::Preview:
        break;
    }
    return std::nullopt;
}

StudioPaneSizes withPaneSize(StudioPaneSizes sizes, StudioPane pane, double width)
{
    // The finite check comes first because std::max would hand a NaN width straight back.
    const double kept = std::isfinite(width) ? std::max(width, StudioPaneSizes::kMinimum)
                                             : StudioPaneSizes::kMinimum;
    switch (pane) {
    case StudioPane::Tree:
        sizes.tree = kept;
        break;
    case StudioPane::Chat:
        sizes.chat = kept;
        break;
    case StudioPane::Right:
        sizes.right = kept;
        break;
    case StudioPane::Preview:
        break;
    }
    return sizes;
}

double clampProblemsHeight(double stored, double available)
{
    const double ceiling = std::isfinite(available) ? std::max(0.0, available) * 2.0 / 3.0 : 0;
    const double height = std::isfinite(stored) ? stored : kProblemsMinimum;
    // The ceiling is applied last and so wins over the minimum: 50 stored with 600 available gives
    // 120, but with 150 available gives 100.
    return std::min(std::max(height, kProblemsMinimum), ceiling);
}

} // namespace quorl
