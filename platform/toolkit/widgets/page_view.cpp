/*
 * Shows pages as a list of equal extents inside a scrollable, each page taking a set fraction of
 * the viewport. The controller converts between page numbers and pixels with that page extent,
 * both to read the position and to move it. The view's state uses the given controller or its own,
 * puts physics, end padding and viewport together, and listens to the scroll notifications that
 * bubble out. Each update is rounded to a page and reported only when it differs from the last
 * one.
 */
#include "toolkit/widgets/page_view.h"

#include "toolkit/rendering/sliver_adapters.h"
#include "toolkit/widgets/sliver_views.h"

#include <cmath>

namespace tk {

// PageController

PageController::PageController(int initialPage, double viewportFraction)
    : m_initialPage(std::max(0, initialPage))
    , m_viewportFraction(viewportFraction > 0 && std::isfinite(viewportFraction) ? viewportFraction
                                                                                 : 1.0)
{}

double PageController::pageExtent(const ScrollPosition& position) const
{
    // A viewport of 400 with a fraction of 0.8 gives pages of 320.
    return position.viewportDimension() * m_viewportFraction;
}

std::optional<double> PageController::page() const
{
    const ScrollPosition* one = position();
    // A zero extent is ruled out here because it is the divisor below.
    if (!one || !one->hasViewportDimension() || pageExtent(*one) <= 0)
        return std::nullopt;
    // Fractional between pages: 480 pixels with pages of 320 is page 1.5.
    return one->pixels() / pageExtent(*one);
}

void PageController::jumpToPage(int page)
{
    // Walks a copy, so callbacks that attach or detach positions during a jump do not invalidate
    // the loop. The page number is passed on unclamped.
    for (ScrollPosition* p : std::vector<ScrollPosition*>(positions()))
        p->jumpTo(double(page) * pageExtent(*p));
}

void PageController::animateToPage(int page, Duration duration, CurvePtr curve)
{
    for (ScrollPosition* p : std::vector<ScrollPosition*>(positions()))
        p->animateTo(double(page) * pageExtent(*p), duration, curve);
}

double PageController::initialPixelsFor(double viewportDimension) const
{
    // Takes the dimension as an argument, so it needs no attached position. Page 2 at 400 and 0.8
    // starts at 640.
    return double(m_initialPage) * viewportDimension * m_viewportFraction;
}

namespace {

// Centres the first and last pages when pages are narrower than the viewport.
class RenderPageEndsPadding final : public RenderSliverPadding {
public:
    void setFraction(double fraction)
    {
        if (m_fraction == fraction)
            return;
        m_fraction = fraction;
        markNeedsLayout();
    }
    QString typeName() const override { return QStringLiteral("RenderPageEndsPadding"); }

protected:
    EdgeInsets resolvePadding() const override
    {
        // Half of what one page leaves free: 400 at 0.8 gives 40 on each side. A fraction above 1
        // would come out negative, hence the floor of 0.
        const double pad =
            std::max(0.0, constraints().viewportMainAxisExtent * (1 - m_fraction) / 2);
        return constraints().axis() == Axis::vertical ? EdgeInsets::only(0, pad, 0, pad)
                                                      : EdgeInsets::only(pad, 0, pad, 0);
    }

private:
    double m_fraction = 1;
};

class PageEndsPadding final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double fraction = 1;
        ViewPtr child{};
    };
    TK_SLIVER_VIEW(PageEndsPadding)
};

TK_DEFINE_VIEW_FACTORY(PageEndsPadding)

std::unique_ptr<RenderObject> PageEndsPadding::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderPageEndsPadding>(*this, context);
}

void PageEndsPadding::updateRenderObject(BuildContext&, RenderObject& object) const
{
    static_cast<RenderPageEndsPadding&>(object).setFraction(m_props.fraction);
}

class PageViewState final : public State<PageView> {
public:
    void initState() override
    {
        const PageController* controller = view().props().controller;
        // Starts from the initial page, so that resting there is not reported as a change.
        m_lastReported = controller ? controller->initialPage() : 0;
    }

    ViewPtr build(BuildContext& context) override
    {
        const PageView::Props& p = view().props();
        PageController& controller = p.controller ? *p.controller : m_ownController;
        const double fraction = controller.viewportFraction();
        ScrollPhysics physics = p.physics.value_or(ScrollPhysics());
        // Paging gets the same fraction that sizes the pages, so that both use one page extent.
        if (p.pageSnapping)
            physics = physics.withPaging(fraction);
        const AxisDirection direction = scrollAxisDirection(context, p.scrollDirection, p.reverse);
        SliverChildDelegate delegate = p.delegate;
        ViewPtr pages = make<SliverFixedExtentList>(
            {.viewportFraction = fraction, .delegate = std::move(delegate)});
        // With 40 of padding before pages of 320, offset 0 shows page 0 from 40 to 360 in a
        // viewport of 400, and each further 320 centres the next page.
        if (p.padEnds && fraction < 1)
            pages = make<PageEndsPadding>({.fraction = fraction, .child = std::move(pages)});
        ViewPtr scrollable =
            make<Scrollable>({.axisDirection = direction,
                              .controller = &controller,
                              .physics = physics,
                              .viewportBuilder = [direction, pages, clip = p.clipBehavior](
                                                     BuildContext&, ViewportOffset& offset) {
                                  return make<Viewport>({.axisDirection = direction,
                                                         .offset = &offset,
                                                         .cacheExtent = 0,
                                                         .clipBehavior = clip,
                                                         .children = {pages}});
                              }});
        return make<NotificationListener>(
            {.onNotification =
                 [this, &controller](const Notification& n) {
                     const auto* s = dynamic_cast<const ScrollNotification*>(&n);
                     // Scrollables inside a page send their notifications through here too; the
                     // depth check keeps them from being taken for page changes.
                     if (!s || s->depth != 0 || s->kind != ScrollNotification::Kind::update)
                         return false;
                     reportPage(controller);
                     // Returning false lets listeners further up hear the scroll as well.
                     return false;
                 },
             .child = std::move(scrollable)});
    }

private:
    void reportPage(const PageController& controller)
    {
        const std::optional<double> page = controller.page();
        if (!page)
            return;
        // The page changes at the halfway point: 1.49 counts as page 1 and 1.5 as page 2.
        const int current = int(std::lround(*page));
        if (current == m_lastReported)
            return;
        // Stored before the callback runs, so a scroll started from inside it is compared with the
        // new page.
        m_lastReported = current;
        if (view().props().onPageChanged)
            view().props().onPageChanged(current);
    }

    // Used when the props give no controller; kept in the state so that it lasts across rebuilds.
    PageController m_ownController;
    int m_lastReported = 0;
};

} // namespace

std::unique_ptr<StateBase> PageView::createState() const
{
    return std::make_unique<PageViewState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::PageView)
