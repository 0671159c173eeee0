#include "pane_layout.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quorl {

namespace {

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

double fixedWidth(StudioPane pane)
{
    switch (pane) {
    case StudioPane::Tree:
        return StudioPaneWidths::kTree;
    case StudioPane::Chat:
        return StudioPaneWidths::kChat;
    case StudioPane::Right:
        return StudioPaneWidths::kRight;
    case StudioPane::Preview:
        break;
    }
    return 0;
}

bool contains(const std::vector<StudioPane>& panes, StudioPane pane)
{
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

double totalFixedWidth(const std::vector<StudioPane>& panes)
{
    double total = 0;
    for (StudioPane pane : panes)
        total += fixedWidth(pane);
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
    for (StudioPane narrowFirst : {StudioPane::Chat, StudioPane::Tree}) {
        if (totalFixedWidth(shown) + StudioPaneWidths::kPreviewMinimum <= window)
            break;
        remove(shown, narrowFirst);
    }

    const double fixed = totalFixedWidth(shown);
    std::vector<PlacedPane> placed;
    for (StudioPane pane : shown) {
        double width = fixedWidth(pane);
        if (pane == StudioPane::Preview)
            width = std::max(0.0, window - fixed);
        else if (pane == StudioPane::Right && fixed > window)
            width = std::max(0.0, window - (fixed - width));
        placed.push_back({pane, width});
    }
    return placed;
}

double clampProblemsHeight(double stored, double available)
{
    const double ceiling = std::isfinite(available) ? std::max(0.0, available) * 2.0 / 3.0 : 0;
    const double height = std::isfinite(stored) ? stored : kProblemsMinimum;
    return std::min(std::max(height, kProblemsMinimum), ceiling);
}

} // namespace quorl
