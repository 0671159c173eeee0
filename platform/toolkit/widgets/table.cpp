/*
 * Turns the caller's rows into one flat list of cells, row by row, with exactly one cell per
 * column, and hands the render table a configuration built from the same properties. The
 * constructor does the filling and cutting and keeps a text that describes it. config() adds what
 * needs a context, the ambient text direction, and both creating and updating the render object go
 * through it. TableCell wraps one cell and writes its own vertical alignment into that cell's
 * parent data.
 */
#include "toolkit/widgets/table.h"

#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

// The base class is initialised before the members, so props.key is read before props is moved
// from.
Table::Table(Props props)
    : MultiChildRenderObjectView(props.key)
    , m_props(std::move(props))
{
    if (m_props.columns) {
        // A negative count becomes 0, which leaves no cells and makes every non-empty row too
        // long.
        m_columns = std::max(0, *m_props.columns);
    } else {
        for (const TableRow& row : m_props.rows)
            m_columns = std::max(m_columns, int(row.children.size()));
    }
    QStringList shortRows;
    QStringList longRows;
    for (std::size_t r = 0; r < m_props.rows.size(); ++r) {
        const std::vector<ViewPtr>& cells = m_props.rows[r].children;
        // Runs to m_columns, not to the row's length, so cell c of row r sits at r * m_columns +
        // c. With rows of 3 and 1 cells and no given count, the second row gets two empty boxes.
        for (int c = 0; c < m_columns; ++c) {
            const ViewPtr& cell = c < int(cells.size()) ? cells[std::size_t(c)] : nullptr;
            // A null cell is replaced as well, but only a wrong row length is reported.
            m_cells.push_back(cell ? cell : SizedBox::shrink());
        }
        if (int(cells.size()) < m_columns)
            shortRows << QString::number(r);
        else if (int(cells.size()) > m_columns)
            longRows << QString::number(r);
    }
    const QString columns = QString::number(m_columns);
    QStringList problems;
    if (!shortRows.isEmpty())
        problems << u"rows " + shortRows.join(u", ") + u" have fewer than " + columns +
                        u" cells; empty cells fill them";
    if (!longRows.isEmpty())
        problems << u"rows " + longRows.join(u", ") + u" have more than " + columns +
                        u" cells; the rest are left out";
    m_inputProblem = problems.join(u"; ");
}

RenderTable::Config Table::config(BuildContext& context) const
{
    std::vector<std::optional<Color>> rowColors;
    // Rows without a colour get an empty entry, so an index here stays the row's index.
    for (const TableRow& row : m_props.rows)
        rowColors.push_back(row.color);
    return {.columns = m_columns,
            .columnWidths = m_props.columnWidths,
            .defaultColumnWidth = m_props.defaultColumnWidth,
            .border = m_props.border,
            .defaultVerticalAlignment = m_props.defaultVerticalAlignment,
            .textBaseline = m_props.textBaseline,
            .textDirection =
                m_props.textDirection ? *m_props.textDirection : Directionality::of(context),
            .rowColors = std::move(rowColors),
            .inputProblem = m_inputProblem};
}

std::unique_ptr<RenderObject> Table::createRenderObject(BuildContext& context) const
{
    auto table = std::make_unique<RenderTable>();
    table->setConfig(config(context));
    return table;
}

void Table::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    renderObjectAs<RenderTable>(renderObject).setConfig(config(context));
}

TableCell::TableCell(Props props)
    : ParentDataView(props.key, props.child ? props.child : SizedBox::shrink())
    , m_verticalAlignment(props.verticalAlignment)
{}

ParentDataView::ApplyResult TableCell::applyParentData(ParentData* data) const
{
    auto* cellData = dynamic_cast<TableCellParentData*>(data);
    if (!cellData)
        return ApplyResult::wrongParent;
    // An absent alignment is compared like a set one, so taking an override away counts as a
    // change.
    if (cellData->verticalAlignment == m_verticalAlignment)
        return ApplyResult::unchanged;
    cellData->verticalAlignment = m_verticalAlignment;
    return ApplyResult::changed;
}

QString TableCell::expectedParent() const
{
    return QStringLiteral("a Table");
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Table)
TK_DEFINE_VIEW_FACTORY(tk::TableCell)
