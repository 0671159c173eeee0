/*
 * Implements box layout, cached size queries and hit testing. layout() repairs the incoming
 * constraints, returns early when nothing changed, and otherwise stores them before
 * performResize() and performLayout() run, because setSize() corrects the chosen size against the
 * stored constraints. Intrinsic, dry layout and baseline queries share one cache object, created
 * on first use and dropped as a whole by clearLayoutCaches(). Hit tests undo a child's offset or
 * transform on the way down, while transformToRoot() combines them to map the other way.
 */
#include "toolkit/rendering/render_box.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/foundation/issues.h"

#include <cmath>

namespace tk {

// Each map is keyed by all the arguments of its query. A baseline entry may hold nullopt, so the
// answer that a box has no baseline is remembered as well.
struct RenderBox::Caches {
    std::map<std::pair<int, double>, double> intrinsics;
    std::map<std::tuple<double, double, double, double>, Size> dryLayouts;
    std::map<int, std::optional<double>> baselines;

    bool empty() const { return intrinsics.empty() && dryLayouts.empty() && baselines.empty(); }
};

// BoxHitTestResult

bool BoxHitTestResult::addWithPaintOffset(
    Offset offset, Offset position, const std::function<bool(BoxHitTestResult&, Offset)>& hitTest)
{
    // The offset is popped again whether or not the child was hit, so the next child tested starts
    // from the parent's transform. A position of (30, 20) with an offset of (10, 5) reaches the
    // child as (20, 15).
    pushOffset(offset);
    const bool hit = hitTest(*this, position - offset);
    popTransform();
    return hit;
}

namespace {

// The transform as it maps points of the plane z = 0, as painting draws them: its z row and
// column replaced by the identity's, so inverting it inverts what is seen (perspective included)
// rather than the 3D mapping.
Matrix4 planar(const Matrix4& m)
{
    Matrix4 p = m;
    for (int i = 0; i < 4; ++i) {
        p.setEntry(2, i, i == 2 ? 1 : 0);
        p.setEntry(i, 2, i == 2 ? 1 : 0);
    }
    return p;
}

} // namespace

bool BoxHitTestResult::addWithPaintTransform(
    const Matrix4& transform, Offset position,
    const std::function<bool(BoxHitTestResult&, Offset)>& hitTest)
{
    // Flattening first keeps a transform that only collapses z usable: scaling by (2, 2, 0) has no
    // 3D inverse, but its planar form does, and maps (30, 20) to (15, 10).
    const std::optional<Matrix4> inverse = planar(transform).inverted();
    if (!inverse)
        return false;
    pushTransform(*inverse);
    const bool hit = hitTest(*this, inverse->transformPoint(position));
    popTransform();
    return hit;
}

// RenderBox

RenderBox::RenderBox() = default;
// Defined here because destroying the unique_ptr needs the complete Caches type, which the header
// only declares.
RenderBox::~RenderBox() = default;

RenderBox::Caches& RenderBox::caches()
{
    if (!m_caches)
        m_caches = std::make_unique<Caches>();
    return *m_caches;
}

bool RenderBox::clearLayoutCaches()
{
    // caches() creates the object before a query has its result, so an existing but empty one
    // counts as nothing dropped.
    if (!m_caches || m_caches->empty())
        return false;
    m_caches.reset();
    return true;
}

void RenderBox::layout(const BoxConstraints& given, ParentUsesSize parentUsesSize)
{
    BoxConstraints constraints = given;
    if (!given.isNormalized() || !given.hasFiniteMinimums()) {
        // A box cannot take an infinite size: an infinite minimum becomes a free axis.
        constraints = given.sanitized();
        if (!(constraints.minWidth < kInfinity))
            constraints.minWidth = 0;
        if (!(constraints.minHeight < kInfinity))
            constraints.minHeight = 0;
        // Only the report is limited to once per box; the repair is made on every call.
        if (!m_constraintsReported) {
            m_constraintsReported = true;
            reportIssue(IssueKind::Layout, typeName() + u" was given invalid constraints " +
                                               given.toString() + u"; using " +
                                               constraints.toString());
        }
    }
    // beginLayout() may change whether this box is a relayout boundary, so the state before it is
    // kept for comparison below.
    const RenderObject* boundaryBefore = isRelayoutBoundary() ? this : nullptr;
    const bool usesSize = parentUsesSize == ParentUsesSize::Yes;
    beginLayout(usesSize, constraints.isTight(), sizedByParent());
    const bool boundaryUnchanged = (isRelayoutBoundary() ? this : nullptr) == boundaryBefore;
    // A clean box must still be laid out again when its boundary status changed, even under equal
    // constraints.
    if (!needsLayout() && m_hasSize && constraints == m_constraints && boundaryUnchanged)
        return;
    // Must be stored before the calls below: setSize() and the default performResize() and
    // performLayout() read them.
    m_constraints = constraints;
    ++workCounters().nodesLaidOut;
    if (sizedByParent())
        performResize();
    performLayout();
    endLayout();
}

void RenderBox::performResize()
{
    // Uses the same computation as dryLayout(), so a box sized by its parent needs only one
    // override for both.
    setSize(computeDryLayout(m_constraints));
}

void RenderBox::performLayout()
{
    // When the box is sized by its parent, performResize() has already set the size.
    if (!sizedByParent())
        setSize(m_constraints.smallest());
}

void RenderBox::useFailureSize()
{
    // The largest allowed size when finite, else the smallest: a visible but contained failure.
    const Size biggest = m_constraints.biggest();
    // Written directly rather than through setSize(), so the fallback does not raise a size report
    // of its own.
    m_size = biggest.isFinite() ? biggest : m_constraints.smallest();
    m_hasSize = true;
}

namespace {

// Clamps one side into its range. For 10 to 100, a value of 5 gives 10, and both 250 and infinity
// give 100; with an unbounded maximum, infinity falls back to the minimum, 10.
double correctedSide(double value, double min, double max)
{
    if (std::isnan(value) || std::isinf(value))
        return std::isfinite(max) ? max : min;
    return value < min ? min : (value > max ? max : value);
}

} // namespace

void RenderBox::setSize(Size size)
{
    const BoxConstraints& c = m_constraints;
    // std::max(0.0, NaN) yields 0.0, so an undefined side ends up at its minimum, as a negative
    // one does. nanInput looks at the original size for that reason.
    const Size corrected{correctedSide(std::max(0.0, size.width), c.minWidth, c.maxWidth),
                         correctedSide(std::max(0.0, size.height), c.minHeight, c.maxHeight)};
    const bool nanInput = std::isnan(size.width) || std::isnan(size.height);
    if ((corrected != size || nanInput) && !m_sizeReported) {
        m_sizeReported = true;
        const QString what = size.isFinite() ? QStringLiteral("a size outside its constraints")
                                             : QStringLiteral("an infinite or undefined size");
        reportIssue(IssueKind::Layout,
                    typeName() + u" chose " + what + u" (" + QString::number(size.width) + u" x " +
                        QString::number(size.height) + u") under " + c.toString() + u"; using " +
                        QString::number(corrected.width) + u" x " +
                        QString::number(corrected.height));
    }
    m_size = corrected;
    m_hasSize = true;
}

void RenderBox::setupParentData(RenderObject& child)
{
    // Data of a class derived from BoxParentData is kept. This check is what the static_cast in
    // boxParentData() relies on.
    if (!dynamic_cast<BoxParentData*>(child.parentData()))
        setParentData(child, std::make_unique<BoxParentData>());
}

BoxParentData& RenderBox::boxParentData(const RenderBox& child)
{
    return *static_cast<BoxParentData*>(child.parentData());
}

// Speculative layout

double RenderBox::cachedIntrinsic(IntrinsicKind kind, double argument)
{
    // NaN must not become part of a key, since it breaks the ordering std::map needs. Negative
    // arguments share the entry for 0.
    if (std::isnan(argument) || argument < 0)
        argument = 0;
    const auto key = std::make_pair(int(kind), argument);
    auto& cache = caches().intrinsics;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    double value = 0;
    switch (kind) {
    case IntrinsicKind::minWidth:
        value = computeMinIntrinsicWidth(argument);
        break;
    case IntrinsicKind::maxWidth:
        value = computeMaxIntrinsicWidth(argument);
        break;
    case IntrinsicKind::minHeight:
        value = computeMinIntrinsicHeight(argument);
        break;
    case IntrinsicKind::maxHeight:
        value = computeMaxIntrinsicHeight(argument);
        break;
    }
    if (!std::isfinite(value) || value < 0)
        value = 0;
    // The cache is fetched anew rather than through the reference above, which would dangle if the
    // compute call led to clearLayoutCaches().
    caches().intrinsics.emplace(key, value);
    return value;
}

double RenderBox::minIntrinsicWidth(double height)
{
    return cachedIntrinsic(IntrinsicKind::minWidth, height);
}

double RenderBox::maxIntrinsicWidth(double height)
{
    return cachedIntrinsic(IntrinsicKind::maxWidth, height);
}

double RenderBox::minIntrinsicHeight(double width)
{
    return cachedIntrinsic(IntrinsicKind::minHeight, width);
}

double RenderBox::maxIntrinsicHeight(double width)
{
    return cachedIntrinsic(IntrinsicKind::maxHeight, width);
}

Size RenderBox::dryLayout(const BoxConstraints& given)
{
    // Lookup and computation both use the repaired constraints, so the stored size belongs to
    // exactly the key it is found under.
    const BoxConstraints c = given.sanitized();
    const auto key = std::make_tuple(c.minWidth, c.maxWidth, c.minHeight, c.maxHeight);
    auto& cache = caches().dryLayouts;
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    // Unlike setSize(), this corrects a size outside the constraints without reporting it.
    const Size size = c.constrain(computeDryLayout(c));
    caches().dryLayouts.emplace(key, size);
    return size;
}

std::optional<double> RenderBox::distanceToBaseline(TextBaseline baseline)
{
    auto& cache = caches().baselines;
    if (auto it = cache.find(int(baseline)); it != cache.end())
        return it->second;
    const std::optional<double> value = computeDistanceToActualBaseline(baseline);
    caches().baselines.emplace(int(baseline), value);
    return value;
}

Size RenderBox::computeDryLayout(const BoxConstraints& constraints)
{
    return constraints.smallest();
}

double RenderBox::computeMinIntrinsicWidth(double)
{
    return 0;
}

double RenderBox::computeMaxIntrinsicWidth(double)
{
    return 0;
}

double RenderBox::computeMinIntrinsicHeight(double)
{
    return 0;
}

double RenderBox::computeMaxIntrinsicHeight(double)
{
    return 0;
}

std::optional<double> RenderBox::computeDistanceToActualBaseline(TextBaseline)
{
    return std::nullopt;
}

// Hit testing

bool RenderBox::hitTest(BoxHitTestResult& result, Offset position)
{
    // A box that has no size yet cannot be hit, and a position outside the size ends the search
    // before the children are asked.
    if (!m_hasSize || !m_size.contains(position))
        return false;
    // hitTestSelf() is only asked when no child was hit. Either way this box is added after its
    // children, so entries run from the deepest box outwards.
    if (hitTestChildren(result, position) || hitTestSelf(position)) {
        result.add(*this);
        return true;
    }
    return false;
}

bool RenderBox::hitTestSelf(Offset)
{
    return false;
}

bool RenderBox::hitTestChildren(BoxHitTestResult&, Offset)
{
    return false;
}

void RenderBox::applyPaintTransform(const RenderBox& child, Matrix4& transform) const
{
    const Offset o = boxParentData(child).offset;
    transform.translate(o.dx, o.dy);
}

void RenderBox::applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const
{
    // A child that is not a box has no box offset to read, so it leaves the transform as it is.
    if (const RenderBox* box = child.asRenderBox())
        applyPaintTransform(*box, transform);
}

Matrix4 RenderBox::transformToRoot() const
{
    // Walk up collecting each parent's child transform, applied from the root down.
    std::vector<const RenderObject*> chain;
    for (const RenderObject* node = this; node; node = node->parent())
        chain.push_back(node);
    Matrix4 transform;
    // The chain runs from this box to the root, so it is read backwards in parent and child pairs.
    // With three nodes, i is 2 and then 1: the root places the middle node, which then places this
    // box. A lone root applies nothing.
    for (std::size_t i = chain.size(); i-- > 1;)
        chain[i]->applyChildPaintTransform(*chain[i - 1], transform);
    return transform;
}

} // namespace tk
