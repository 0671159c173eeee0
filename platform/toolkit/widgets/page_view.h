#pragma once

// PageView: pages that each fill the viewport (or a fraction of it), snapping to whole pages
// after a drag or fling, and reporting the page that became current. A PageController moves it
// by page (the tab views use one).

#include "toolkit/widgets/scroll_views.h"

namespace tk {

class PageController final : public ScrollController {
public:
    explicit PageController(int initialPage = 0, double viewportFraction = 1.0);

    int initialPage() const { return m_initialPage; }
    double viewportFraction() const { return m_viewportFraction; }
    // The current page, fractional while moving; none before the first layout or without one
    // position.
    std::optional<double> page() const;
    void jumpToPage(int page);
    void animateToPage(int page, Duration duration, CurvePtr curve);
    double initialPixelsFor(double viewportDimension) const override;

private:
    double pageExtent(const ScrollPosition& position) const;

    int m_initialPage;
    double m_viewportFraction;
};

class PageView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        Axis scrollDirection = Axis::horizontal;
        bool reverse = false;
        PageController* controller = nullptr;
        std::optional<ScrollPhysics> physics{};
        bool pageSnapping = true;
        // With a fraction below 1: the first and last pages are centred, not at the edges.
        bool padEnds = true;
        Clip clipBehavior = Clip::hardEdge;
        // Called with the index of the page that became current.
        std::function<void(int page)> onPageChanged{};
        SliverChildDelegate delegate{};
    };
    TK_VIEW_CLASS(PageView)
    TK_VIEW_FACTORY(PageView)
    explicit PageView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
