/*
 * Arranges cells, held as a flat row-by-row list of children, into columns and rows. Column widths
 * are settled first, from the column specs, the cells' intrinsic widths and the incoming
 * constraints; each row is then measured with those widths, and its height places the cells
 * vertically. Real and dry layout share both steps and differ in the callbacks that size a cell
 * and read its baseline. Layout stores the column widths, row tops and row heights, which painting
 * reuses for row colours and border lines.
 */
#include "toolkit/rendering/table_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tk {

namespace {

// Widths that differ by less than this count as equal when shrinking columns.
constexpr double kWidthEpsilon = 1e-9;

bool validLength(double v)
{
    // Rejects NaN and infinity as well as negative numbers; zero is a valid length.
    return std::isfinite(v) && v >= 0;
}

double sum(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Takes up to `deficit` off the columns that may shrink, in proportion to how far each can
// still give way, without going below a column's minimum.
void shrinkColumns(std::vector<double>& widths, const std::vector<double>& minWidths,
                   double deficit)
{
    // Room is the total distance of the columns from their minimums. A column already at or below
    // its minimum adds nothing and is left alone.
    double room = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        room += std::max(0.0, widths[i] - minWidths[i]);
    // Also keeps the division below away from a zero room.
    if (room <= kWidthEpsilon)
        return;
    // The cap at 1 stops columns at their minimums even if the deficit is larger. Widths 100 and
    // 200 with minimums of 50 and a deficit of 50 have a room of 200, so each gives up a quarter
    // of its slack: 87.5 and 162.5 remain.
    const double share = std::min(1.0, deficit / room);
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] -= std::max(0.0, widths[i] - minWidths[i]) * share;
}

} // namespace

// ---- TableBorder -------------------------------------------------------------------------------

TableBorder TableBorder::all(Color color, double width)
{
    const BorderSide side{.color = color, .width = width};
    return {side, side, side, side, side, side};
}

TableBorder TableBorder::symmetric(BorderSide inside, BorderSide outside)
{
    // The values are positional: the four outer sides come first, then the horizontal and vertical
    // inner lines.
    return {outside, outside, outside, outside, inside, inside};
}

bool TableBorder::isNone() const
{
    return top.isNone() && right.isNone() && bottom.isNone() && left.isNone() &&
           horizontalInside.isNone() && verticalInside.isNone();
}

// ---- Configuration -----------------------------------------------------------------------------

void RenderTable::setConfig(const Config& config)
{
    // Works on a copy, so that m_config only receives lengths that passed the check or were set to
    // 0. Intrinsic columns are exempt because their value is not used as a width.
    Config repaired = config;
    QStringList problems;
    auto repair = [&](TableColumnWidth& width, const QString& where) {
        if (width.kind == TableColumnWidth::Kind::intrinsic || validLength(width.value))
            return;
        problems << where + u" width " + QString::number(width.value);
        width.value = 0;
    };
    repair(repaired.defaultColumnWidth, QStringLiteral("default column"));
    for (auto& [column, width] : repaired.columnWidths)
        repair(width, u"column " + QString::number(column));
    // Bad widths are reported once in the lifetime of this object, though they are repaired on
    // every call.
    if (!problems.isEmpty() && !m_widthsReported) {
        m_widthsReported = true;
        reportIssue(IssueKind::Layout,
                    u"Table: " + problems.join(u", ") + u" is not a length; using 0");
    }
    // The comparison uses the repaired copy. A NaN width would differ from itself and make every
    // call look like a change; as 0 it compares equal.
    if (repaired == m_config)
        return;
    // This must be worked out before m_config is overwritten. The inputProblem text counts as a
    // layout change because it is reported from performLayout.
    const bool layoutChanged =
        repaired.columns != m_config.columns || repaired.columnWidths != m_config.columnWidths ||
        repaired.defaultColumnWidth != m_config.defaultColumnWidth ||
        repaired.defaultVerticalAlignment != m_config.defaultVerticalAlignment ||
        repaired.textBaseline != m_config.textBaseline ||
        repaired.textDirection != m_config.textDirection ||
        repaired.inputProblem != m_config.inputProblem;
    m_config = std::move(repaired);
    // Borders and row colours only change the picture.
    if (layoutChanged)
        markNeedsLayout();
    else
        markNeedsPaint();
}

void RenderTable::setupParentData(RenderObject& child)
{
    // Existing cell data is kept, and with it any vertical alignment set for that cell.
    if (!dynamic_cast<TableCellParentData*>(child.parentData()))
        setParentData(child, std::make_unique<TableCellParentData>());
}

int RenderTable::rowCount() const
{
    const int columns = columnCount();
    if (columns == 0)
        return 0;
    // Rounds up so that an incomplete last row still counts: 7 children in 3 columns give (7 + 2)
    // / 3 = 3 rows.
    return (int(children().size()) + columns - 1) / columns;
}

// Returns null for the empty places at the end of an incomplete last row, so callers must check.
// With 7 children in 3 columns, row 2 column 0 is index 6 and exists, while row 2 column 1 is
// index 7 and does not.
RenderBox* RenderTable::cell(int row, int column) const
{
    const std::size_t index = std::size_t(row) * std::size_t(columnCount()) + std::size_t(column);
    return index < children().size() ? children()[index] : nullptr;
}

TableColumnWidth RenderTable::widthSpecOf(int column) const
{
    const auto it = m_config.columnWidths.find(column);
    // A column without an entry of its own takes the default width.
    return it != m_config.columnWidths.end() ? it->second : m_config.defaultColumnWidth;
}

TableCellVerticalAlignment RenderTable::alignmentOf(const RenderBox& cell) const
{
    const auto* data = dynamic_cast<const TableCellParentData*>(cell.parentData());
    if (data && data->verticalAlignment)
        return *data->verticalAlignment;
    return m_config.defaultVerticalAlignment;
}

// ---- Column widths -----------------------------------------------------------------------------

bool RenderTable::clearLayoutCaches()
{
    // The cached extents come from the cells' intrinsic widths, so they must go whenever the base
    // class drops its layout caches.
    m_columnExtents.clear();
    return ContainerRenderBox::clearLayoutCaches();
}

// Finds the largest minimum or maximum intrinsic width in a column, measured with unbounded
// height. The two results are cached separately and filled on first use, because asking every cell
// is costly and layout may ask more than once.
double RenderTable::widestCell(int column, bool minimum)
{
    // A changed column count puts the cells into different columns, so all cached extents are
    // dropped.
    if (m_columnExtents.size() != std::size_t(columnCount()))
        m_columnExtents.assign(std::size_t(columnCount()), {});
    ColumnExtent& extent = m_columnExtents[std::size_t(column)];
    std::optional<double>& widest = minimum ? extent.widestMin : extent.widestMax;
    if (!widest) {
        double value = 0;
        for (int r = 0; r < rowCount(); ++r) {
            if (RenderBox* box = cell(r, column))
                value = std::max(value, minimum ? box->minIntrinsicWidth(kInfinity)
                                                : box->maxIntrinsicWidth(kInfinity));
        }
        widest = value;
    }
    return *widest;
}

// Turns each column's spec into a starting width, a minimum and a flex share. Minimums of columns
// sized by their cells are measured only on request; without that, computeColumnWidths fetches
// them itself if it has to shrink.
std::vector<RenderTable::ColumnNeeds> RenderTable::columnNeeds(double maxWidth, bool withMinimums)
{
    const int columns = columnCount();
    std::vector<ColumnNeeds> needs(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const TableColumnWidth spec = widthSpecOf(c);
        ColumnNeeds& need = needs[std::size_t(c)];
        switch (spec.kind) {
        case TableColumnWidth::Kind::fixed:
            // An equal width and minimum mark the column as unable to shrink.
            need.width = need.minWidth = spec.value;
            break;
        case TableColumnWidth::Kind::fraction:
            // A fraction of an unbounded width has no meaning, so the column asks for nothing.
            need.width = std::isfinite(maxWidth) ? spec.value * maxWidth : 0;
            need.minWidth = 0;
            break;
        case TableColumnWidth::Kind::intrinsic:
            need.sizedByCells = true;
            break;
        case TableColumnWidth::Kind::flex:
            // Flex columns share a bounded width; under an unbounded one there is nothing to
            // share, so they ask for what their cells need.
            if (std::isfinite(maxWidth) && spec.value > 0)
                need.flex = spec.value;
            else
                need.sizedByCells = true;
            break;
        }
        if (need.sizedByCells) {
            need.width = widestCell(c, false);
            // The clamp keeps the minimum from exceeding the preferred width, which the shrinking
            // step relies on.
            if (withMinimums)
                need.minWidth = std::min(widestCell(c, true), need.width);
        }
    }
    return needs;
}

// Works in two stages: flex columns first share the room left by the others, then the total is
// fitted to the constraints by growing or shrinking.
std::vector<double> RenderTable::computeColumnWidths(const BoxConstraints& constraints)
{
    std::vector<ColumnNeeds> needs = columnNeeds(constraints.maxWidth, false);
    std::vector<double> widths;
    double totalFlex = 0;
    for (const ColumnNeeds& need : needs) {
        widths.push_back(need.width);
        totalFlex += need.flex;
    }
    if (widths.empty())
        return widths;

    // A positive total implies a finite maxWidth, since columnNeeds gives out flex only then. With
    // a maximum of 300, a fixed column of 100 and flex values 1 and 3, the free 200 is split into
    // 50 and 150. If nothing is free, flex columns stay at 0.
    if (totalFlex > 0) {
        const double free = constraints.maxWidth - sum(widths);
        if (free > 0) {
            for (std::size_t i = 0; i < needs.size(); ++i)
                widths[i] += free * needs[i].flex / totalFlex;
        }
    }
    const double total = sum(widths);
    if (total < constraints.minWidth) {
        // The shortfall is spread evenly over all columns, fixed ones included: three columns
        // totalling 120 under a minimum of 150 gain 10 each.
        const double extra = (constraints.minWidth - total) / double(widths.size());
        for (double& w : widths)
            w += extra;
    } else if (std::isfinite(constraints.maxWidth) && total > constraints.maxWidth) {
        // Only columns sized by their content give way; fixed widths are kept. Their minimums
        // are measured only now: a table that fits never needs them.
        std::vector<double> floors;
        // A fixed column's floor is its current width, so it has no room to give. Fraction columns
        // have a floor of 0 and therefore shrink along with those sized by their cells.
        for (std::size_t i = 0; i < needs.size(); ++i) {
            const auto kind = widthSpecOf(int(i)).kind;
            if (kind == TableColumnWidth::Kind::fixed)
                floors.push_back(widths[i]);
            else if (needs[i].sizedByCells)
                floors.push_back(std::min(widestCell(int(i), true), needs[i].width));
            else
                floors.push_back(needs[i].minWidth);
        }
        // If the floors add up to more than maxWidth, the columns stay wider than allowed;
        // performLayout then constrains only the table's own size.
        shrinkColumns(widths, floors, total - constraints.maxWidth);
    }
    return widths;
}

// ---- Rows --------------------------------------------------------------------------------------

double RenderTable::measureRow(int row, const std::vector<double>& widths,
                               const CellSizer& sizeCell, const CellBaseline& baselineOf,
                               std::vector<Size>* cellSizes, double* rowBaseline) const
{
    // Sizes the cells of one row and returns its height, in two passes because filling cells need
    // the height that the others determine. The output pointers may be null. Within a cell the
    // order is fixed too: sizeCell runs before baselineOf, as a real baseline can be read only
    // after layout.
    const int columns = columnCount();
    double height = 0;
    double beforeBaseline = 0;
    double afterBaseline = 0;
    bool anyBaseline = false;
    for (int c = 0; c < columns; ++c) {
        RenderBox* box = cell(row, c);
        if (!box)
            continue;
        const TableCellVerticalAlignment alignment = alignmentOf(*box);
        // Filling cells do not add to the height, so a row made up of them alone is 0 high.
        if (alignment == TableCellVerticalAlignment::fill)
            continue;
        const double w = widths[std::size_t(c)];
        // The width is tight and the height unbounded, so the cell alone decides how tall it is.
        const Size s = sizeCell(*box, BoxConstraints{w, w, 0, kInfinity});
        if (cellSizes)
            (*cellSizes)[std::size_t(c)] = s;
        std::optional<double> baseline;
        if (alignment == TableCellVerticalAlignment::baseline && m_config.textBaseline)
            baseline = baselineOf(*box);
        // Cells lined up by baseline are tracked as a part above and a part below it, as their sum
        // can exceed the tallest cell. Heights 20 and 30 with baselines at 15 and 10 give 15 above
        // and 20 below, so the row needs 35. A cell that reports no baseline counts by its plain
        // height.
        if (baseline) {
            anyBaseline = true;
            beforeBaseline = std::max(beforeBaseline, *baseline);
            afterBaseline = std::max(afterBaseline, s.height - *baseline);
        } else {
            height = std::max(height, s.height);
        }
    }
    if (anyBaseline)
        height = std::max(height, beforeBaseline + afterBaseline);
    // A value of -1 tells the caller that no cell in the row supplied a baseline.
    if (rowBaseline)
        *rowBaseline = anyBaseline ? beforeBaseline : -1;
    // Filling cells take the row's height once it is known.
    for (int c = 0; c < columns; ++c) {
        RenderBox* box = cell(row, c);
        if (!box || alignmentOf(*box) != TableCellVerticalAlignment::fill)
            continue;
        const double w = widths[std::size_t(c)];
        const Size s = sizeCell(*box, BoxConstraints::tightFor(w, height));
        if (cellSizes)
            (*cellSizes)[std::size_t(c)] = s;
    }
    return height;
}

std::vector<double> RenderTable::columnLefts(const std::vector<double>& widths,
                                             double tableWidth) const
{
    std::vector<double> lefts(widths.size());
    double x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // From right to left, the first column ends at the table's right edge. Widths 100 and 50
        // in a table of 150 give lefts of 50 and 0, where left to right gives 0 and 100.
        lefts[i] = m_config.textDirection == TextDirection::rtl ? tableWidth - x - widths[i] : x;
        x += widths[i];
    }
    return lefts;
}

void RenderTable::reportInputProblems()
{
    // The same text is reported once rather than on every layout; a different problem is reported
    // again.
    if (m_config.inputProblem.isEmpty() || m_config.inputProblem == m_reportedProblem)
        return;
    m_reportedProblem = m_config.inputProblem;
    reportIssue(IssueKind::Layout, u"Table: " + m_config.inputProblem);
}

void RenderTable::performLayout()
{
    reportInputProblems();
    const BoxConstraints& c = constraints();
    // The widths come first because every row is measured with them. The row data of the previous
    // layout is cleared next, as the loop below appends to it.
    m_columnWidths = computeColumnWidths(c);
    m_rowHeights.clear();
    m_rowTops.clear();
    m_firstRowBaseline.reset();
    const int columns = columnCount();
    const int rows = rowCount();
    const double tableWidth = sum(m_columnWidths);
    const std::vector<double> lefts = columnLefts(m_columnWidths, tableWidth);

    const CellSizer layoutCell = [](RenderBox& box, const BoxConstraints& cc) {
        box.layout(cc, ParentUsesSize::Yes);
        return box.size();
    };
    const TextBaseline baselineKind = m_config.textBaseline.value_or(TextBaseline::alphabetic);
    const CellBaseline cellBaseline = [baselineKind](RenderBox& box) {
        return box.distanceToBaseline(baselineKind);
    };

    double y = 0;
    // One buffer serves all rows. measureRow overwrites the entry of each cell that exists, and
    // entries of empty places are not read.
    std::vector<Size> sizes(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        double rowBaseline = -1;
        const double height =
            measureRow(r, m_columnWidths, layoutCell, cellBaseline, &sizes, &rowBaseline);
        // The first row starts at y = 0, so its baseline within the row is also its distance from
        // the top of the table.
        if (r == 0 && rowBaseline >= 0)
            m_firstRowBaseline = rowBaseline;
        for (int col = 0; col < columns; ++col) {
            RenderBox* box = cell(r, col);
            if (!box)
                continue;
            const Size s = sizes[std::size_t(col)];
            double dy = 0;
            switch (alignmentOf(*box)) {
            case TableCellVerticalAlignment::top:
            case TableCellVerticalAlignment::fill:
                break;
            case TableCellVerticalAlignment::middle:
                dy = (height - s.height) / 2;
                break;
            case TableCellVerticalAlignment::bottom:
                dy = height - s.height;
                break;
            case TableCellVerticalAlignment::baseline:
                // Moves the cell down until its own baseline meets the row's: with a row baseline
                // of 15, a cell whose baseline is at 10 is shifted by 5. A cell without a baseline
                // stays at the top.
                if (m_config.textBaseline && rowBaseline >= 0) {
                    if (const std::optional<double> d = box->distanceToBaseline(baselineKind))
                        dy = rowBaseline - *d;
                }
                break;
            }
            setChildOffset(*box, {lefts[std::size_t(col)], y + dy});
        }
        m_rowTops.push_back(y);
        m_rowHeights.push_back(height);
        y += height;
    }
    // Cell offsets are already set and do not change if the constraints make the table larger or
    // smaller than its content.
    setSize(c.constrain({tableWidth, y}));
}

Size RenderTable::computeDryLayout(const BoxConstraints& constraints)
{
    const std::vector<double> widths = computeColumnWidths(constraints);
    const CellSizer dryCell = [](RenderBox& box, const BoxConstraints& cc) {
        return box.dryLayout(cc);
    };
    // A dry pass cannot read baselines of unlaid cells; baseline cells count by their height.
    const CellBaseline noBaseline = [](RenderBox&) { return std::optional<double>(); };
    double height = 0;
    for (int r = 0; r < rowCount(); ++r)
        height += measureRow(r, widths, dryCell, noBaseline, nullptr, nullptr);
    // Uses the same width and row routines as performLayout but stores no rows, offsets or column
    // widths, so a dry pass leaves the last layout intact.
    return constraints.constrain({sum(widths), height});
}

std::optional<double> RenderTable::computeDistanceToActualBaseline(TextBaseline)
{
    // Empty when the first row has no baseline cell or the table has no rows. The requested kind
    // is not consulted; the value was measured with the configured textBaseline.
    return m_firstRowBaseline;
}

// ---- Intrinsic sizes ---------------------------------------------------------------------------

double RenderTable::computeMinIntrinsicWidth(double)
{
    double total = 0;
    // Under an unbounded width, flex columns are sized by their cells and fraction columns count
    // as 0, while fixed columns contribute their full width.
    for (const ColumnNeeds& need : columnNeeds(kInfinity, true))
        total += need.minWidth;
    return total;
}

double RenderTable::computeMaxIntrinsicWidth(double)
{
    double total = 0;
    // Minimums are not requested here, which saves measuring every cell a second time.
    for (const ColumnNeeds& need : columnNeeds(kInfinity, false))
        total += need.width;
    return total;
}

double RenderTable::computeMinIntrinsicHeight(double width)
{
    // Resolves the columns as a layout with this maximum width would, so each cell is asked for
    // its height at the width it would really get.
    const std::vector<double> widths = computeColumnWidths(BoxConstraints{0, width, 0, kInfinity});
    double height = 0;
    for (int r = 0; r < rowCount(); ++r) {
        double rowHeight = 0;
        for (int c = 0; c < columnCount(); ++c) {
            if (RenderBox* box = cell(r, c))
                rowHeight = std::max(rowHeight, box->maxIntrinsicHeight(widths[std::size_t(c)]));
        }
        height += rowHeight;
    }
    return height;
}

double RenderTable::computeMaxIntrinsicHeight(double width)
{
    // Once the width is given, the table has a single natural height, so both queries share one
    // answer.
    return computeMinIntrinsicHeight(width);
}

// ---- Painting ----------------------------------------------------------------------------------

void RenderTable::paint(PaintingContext& context, Offset offset)
{
    const double width = size().width;
    // The list of colours may be shorter or longer than the rows; rows without a colour are left
    // unpainted. The backgrounds are drawn before the cells and the borders after them, so lines
    // stay visible on top.
    for (std::size_t r = 0; r < m_rowHeights.size() && r < m_config.rowColors.size(); ++r) {
        if (const std::optional<Color>& color = m_config.rowColors[r]) {
            context.canvas().drawRect(
                Rect::fromLTWH(offset.dx, offset.dy + m_rowTops[r], width, m_rowHeights[r]),
                Paint::fill(*color));
        }
    }
    ContainerRenderBox::paint(context, offset);
    if (!m_config.border.isNone())
        paintBorders(context.canvas(), offset);
}

void RenderTable::paintBorders(Canvas& canvas, Offset offset) const
{
    const double w = size().width;
    const double h = size().height;
    // Each line lies inside the table: outer edges along the edge, inner lines centred on the
    // boundary between two rows or columns.
    auto line = [&](const BorderSide& rawSide, Offset from, Offset to, Offset inward) {
        const BorderSide side = rawSide.sanitized();
        if (side.isNone())
            return;
        // Moves an outer line inwards by half its width, because a stroke is centred on its path.
        // A top side 4 wide is drawn at y = 2 and covers 0 to 4. Inner lines pass a zero direction
        // and stay centred.
        const Offset shift{inward.dx * side.width / 2, inward.dy * side.width / 2};
        canvas.drawLine(offset + from + shift, offset + to + shift, side.toPaint());
    };
    const TableBorder& b = m_config.border;
    // Starts at 1 because the top of row 0 is the outer edge, which has a side of its own.
    for (std::size_t r = 1; r < m_rowTops.size(); ++r)
        line(b.horizontalInside, {0, m_rowTops[r]}, {w, m_rowTops[r]}, {});
    // Takes the sum of the columns, as performLayout did, rather than size().width, which the
    // constraints may have changed; the lines thus match the cells.
    const std::vector<double> lefts = columnLefts(m_columnWidths, sum(m_columnWidths));
    for (std::size_t c = 1; c < lefts.size(); ++c) {
        // The boundary with the previous column is this column's right edge when columns run from
        // right to left. With widths 100 and 50, column 1 has its left at 0 and the line falls at
        // 0 + 50 = 50.
        const double x =
            m_config.textDirection == TextDirection::rtl ? lefts[c] + m_columnWidths[c] : lefts[c];
        line(b.verticalInside, {x, 0}, {x, h}, {});
    }
    // Outer sides come last and so cover the ends of the inner lines.
    line(b.top, {0, 0}, {w, 0}, {0, 1});
    line(b.bottom, {0, h}, {w, h}, {0, -1});
    line(b.left, {0, 0}, {0, h}, {1, 0});
    line(b.right, {w, 0}, {w, h}, {-1, 0});
}

} // namespace tk
