/*
 * Builds display lists, compares them, and reads them back as text or by position. A list is fixed
 * at construction: the constructor takes a number from a process-wide counter and makes sure there
 * is one bounds entry for each op, so the two vectors can be walked with the same index.
 * Comparison relies on the operators of the op structs, two of which are written out here because
 * a filter compares by value and an image by its key. The dump walks the ops in order and descends
 * into the pictures of the layers it meets.
 */
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/overloaded.h"

#include "toolkit/foundation/dump_format.h"

#include <QStringList>

#include <atomic>

namespace tk {

namespace {

// The counter is atomic so that lists built on different threads still get different ids. Relaxed
// order is enough because only uniqueness matters: no other data is published through the counter.
// Counting starts at 1, so the first list does not get 0.
std::uint64_t nextListId()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

bool operator==(const SaveLayerOp& a, const SaveLayerOp& b)
{
    // The pointer test comes first and also covers two absent backdrops. If only one side has a
    // filter, the null checks make the result false before anything is dereferenced.
    const bool sameBackdrop =
        a.backdrop == b.backdrop || (a.backdrop && b.backdrop && *a.backdrop == *b.backdrop);
    return a.bounds == b.bounds && a.paint == b.paint && sameBackdrop;
}

bool operator==(const DrawImageRectOp& a, const DrawImageRectOp& b)
{
    // Copies of a QImage share a cache key until one of them is modified, so this test is cheap
    // however large the image. Two images loaded separately with the same pixels count as
    // different.
    return a.image.cacheKey() == b.image.cacheKey() && a.src == b.src && a.dst == b.dst &&
           a.paint == b.paint;
}

// Afterwards opBounds() has as many entries as ops(), whatever was passed in. Only the count is
// checked, and a mismatch discards all the given bounds: 5 ops with 3 rectangles end up with 5
// copies of Rect::largest(), as there is no telling which op each rectangle belonged to.
DisplayList::DisplayList(std::vector<DisplayOp> ops, std::vector<Rect> opBounds, Rect bounds,
                         Traits traits)
    : m_ops(std::move(ops))
    , m_opBounds(std::move(opBounds))
    , m_bounds(bounds)
    , m_traits(traits)
    , m_id(nextListId())
{
    // Without bounds for each op, each may draw anywhere.
    if (m_opBounds.size() != m_ops.size())
        m_opBounds.assign(m_ops.size(), Rect::largest());
}

// The empty vector triggers the fallback in the main constructor. Both traits are set because
// nothing is known about the ops here, so the list has to be taken as reading its destination and
// drawing layers.
DisplayList::DisplayList(std::vector<DisplayOp> ops, Rect bounds)
    : DisplayList(std::move(ops), {}, bounds, Traits{true, true})
{}

namespace {

QString num(double v)
{
    return dumpNumber(v);
}

QString rectText(const Rect& r)
{
    return num(r.left) + u',' + num(r.top) + u',' + num(r.right) + u',' + num(r.bottom);
}

// A circular corner prints as one number, an elliptical one as x/y.
QString radiusText(Radius r)
{
    return r.x == r.y ? num(r.x) : num(r.x) + u'/' + num(r.y);
}

QString rrectText(const RRect& r)
{
    QString out = rectText(r.rect);
    // Four equal corners shorten to one radius. Otherwise the corners follow clockwise from the
    // top left, so their order in the text carries meaning.
    if (r.topLeft == r.topRight && r.topLeft == r.bottomRight && r.topLeft == r.bottomLeft)
        return out + u" r=" + radiusText(r.topLeft);
    return out + u" r=" + radiusText(r.topLeft) + u' ' + radiusText(r.topRight) + u' ' +
           radiusText(r.bottomRight) + u' ' + radiusText(r.bottomLeft);
}

QString aaText(bool antiAlias)
{
    return antiAlias ? QStringLiteral(" aa") : QStringLiteral(" hard");
}

QString matrixText(const Matrix4& m)
{
    QStringList parts;
    for (double v : m.storage())
        parts << num(v);
    return parts.join(u',');
}

// Appends to the caller's `lines`, so the ops of a nested picture land directly below the line of
// the layer that draws them. The indent is passed by value down the recursion and grows by two
// spaces a level.
void dumpInto(const DisplayList& list, const QString& indent, QStringList& lines)
{
    for (const DisplayOp& op : list.ops()) {
        // There is no catch-all lambda, so a new alternative in DisplayOp does not compile until
        // it gets a line here.
        std::visit(
            Overloaded{
                [&](const SaveOp&) { lines << indent + u"save"; },
                [&](const SaveLayerOp& o) {
                    lines << indent + u"saveLayer " +
                                 (o.bounds ? rectText(*o.bounds) : QStringLiteral("unbounded")) +
                                 u' ' + o.paint.describe() +
                                 (o.backdrop ? u" backdrop(" + o.backdrop->describe() + u')'
                                             : QString());
                },
                [&](const SaveBackfaceCullOp&) { lines << indent + u"saveBackfaceCull"; },
                [&](const RestoreOp&) { lines << indent + u"restore"; },
                [&](const TranslateOp& o) {
                    lines << indent + u"translate " + num(o.dx) + u' ' + num(o.dy);
                },
                [&](const TransformOp& o) {
                    lines << indent + u"transform " + matrixText(o.matrix);
                },
                [&](const ClipRectOp& o) {
                    lines << indent + u"clipRect " + rectText(o.rect) + aaText(o.antiAlias);
                },
                [&](const ClipRRectOp& o) {
                    lines << indent + u"clipRRect " + rrectText(o.rrect) + aaText(o.antiAlias);
                },
                [&](const ClipPathOp& o) {
                    // A path is represented by its bounding box alone, so two different paths with
                    // the same box give the same text. Equal dumps therefore do not prove equal
                    // lists; drawsSameAs() compares the paths themselves.
                    const QRectF b = o.path.boundingRect();
                    lines << indent + u"clipPath bounds=" +
                                 rectText(
                                     Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom())) +
                                 aaText(o.antiAlias);
                },
                [&](const DrawRectOp& o) {
                    lines << indent + u"drawRect " + rectText(o.rect) + u' ' + o.paint.describe();
                },
                [&](const DrawRRectOp& o) {
                    lines << indent + u"drawRRect " + rrectText(o.rrect) + u' ' +
                                 o.paint.describe();
                },
                [&](const DrawDRRectOp& o) {
                    lines << indent + u"drawDRRect " + rrectText(o.outer) + u" inner " +
                                 rrectText(o.inner) + u' ' + o.paint.describe();
                },
                [&](const DrawOvalOp& o) {
                    lines << indent + u"drawOval " + rectText(o.rect) + u' ' + o.paint.describe();
                },
                [&](const DrawArcOp& o) {
                    lines << indent + u"drawArc " + rectText(o.rect) + u" start=" +
                                 num(o.startAngle) + u" sweep=" + num(o.sweepAngle) +
                                 (o.useCenter ? QStringLiteral(" center ") : QStringLiteral(" ")) +
                                 o.paint.describe();
                },
                [&](const DrawLineOp& o) {
                    lines << indent + u"drawLine " + num(o.p1.dx) + u',' + num(o.p1.dy) + u" -> " +
                                 num(o.p2.dx) + u',' + num(o.p2.dy) + u' ' + o.paint.describe();
                },
                [&](const DrawPathOp& o) {
                    const QRectF b = o.path.boundingRect();
                    lines << indent + u"drawPath bounds=" +
                                 rectText(
                                     Rect::fromLTRB(b.left(), b.top(), b.right(), b.bottom())) +
                                 u' ' + o.paint.describe();
                },
                [&](const DrawImageRectOp& o) {
                    // Only the size stands for the pixels, so a dump stays the same when another
                    // image of equal size is drawn.
                    lines << indent + u"drawImageRect " + QString::number(o.image.width()) + u'x' +
                                 QString::number(o.image.height()) + u" src=" + rectText(o.src) +
                                 u" dst=" + rectText(o.dst);
                },
                [&](const DrawTextRunOp& o) {
                    lines << indent + u"drawTextRun \"" + o.text + u"\" at " + num(o.origin.dx) +
                                 u',' + num(o.origin.dy) + u" size=" + num(o.fontSize);
                },
                [&](const DrawGlyphRunOp& o) {
                    // Glyphs are counted, not listed. The colour is wrapped in a fill paint so
                    // that it is written in the same form as the paints of other ops, and the blur
                    // appears only when there is one.
                    lines << indent + u"drawGlyphRun glyphs=" +
                                 QString::number(o.run.glyphIndexes().size()) + u" at " +
                                 num(o.origin.dx) + u',' + num(o.origin.dy) + u" size=" +
                                 num(o.run.rawFont().pixelSize()) + u' ' +
                                 Paint::fill(o.color).describe() +
                                 (o.blurSigma > 0 ? u" blur=" + num(o.blurSigma) : QString());
                },
                [&](const DrawColorOp& o) {
                    lines << indent + u"drawColor " + Paint::fill(o.color).describe() + u' ' +
                                 blendModeName(o.blendMode);
                },
                [&](const DrawLayerOp& o) {
                    lines << indent + u"layer at " + num(o.offset.dx) + u',' + num(o.offset.dy);
                    // A layer may be absent or have no picture yet; then its own line is all that
                    // is printed. The picture is fetched at the time of the dump, and its
                    // coordinates are printed as recorded, without adding the offset above.
                    if (o.layer && o.layer->picture())
                        dumpInto(*o.layer->picture(), indent + u"  ", lines);
                },
            },
            op);
    }
}

} // namespace

// The identity test saves comparing a list with itself op by op. The id is left out on purpose of
// the comparison, since two lists constructed separately differ in it even when they draw the
// same.
bool DisplayList::drawsSameAs(const DisplayList& other) const
{
    // The bounds of each op count: the rasteriser leaves out an op outside them, and a layer's
    // draw records the bounds its picture had when this list was painted.
    return this == &other ||
           (m_bounds == other.m_bounds && m_ops == other.m_ops && m_opBounds == other.m_opBounds);
}

// Counts nesting from `saveIndex`, which must point at a save-like op so that the count starts at
// 1. With save, drawRect, saveLayer, restore, restore, drawOval, starting at 0 gives depths 1, 1,
// 2, 1, 0 and returns 5, while starting at 2 gives 1, 0 and returns 4.
std::size_t indexAfterRestore(const DisplayList& list, std::size_t saveIndex)
{
    int depth = 0;
    const std::vector<DisplayOp>& ops = list.ops();
    for (std::size_t i = saveIndex; i < ops.size(); ++i) {
        const DisplayOp& op = ops[i];
        // All three save-like ops must be listed here, because each is closed by the same
        // RestoreOp; one left out would let an inner restore end the outer save too early. The
        // depth is lowered only when the op is a restore, thanks to the short-circuiting &&.
        if (std::holds_alternative<SaveOp>(op) || std::holds_alternative<SaveLayerOp>(op) ||
            std::holds_alternative<SaveBackfaceCullOp>(op))
            ++depth;
        else if (std::holds_alternative<RestoreOp>(op) && --depth == 0)
            return i + 1;
    }
    // Also the result for a `saveIndex` past the end, so the caller gets an index it can use as a
    // loop limit.
    return ops.size();
}

// Lines are joined without a trailing newline, and a list without ops gives an empty string.
QString DisplayList::dump() const
{
    QStringList lines;
    dumpInto(*this, {}, lines);
    return lines.join(u'\n');
}

} // namespace tk
