#include "toolkit/widgets/table.h"

#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

Table::Table(Props props)
    : MultiChildRenderObjectView(props.key)
    , m_props(std::move(props))
{
    for (const TableRow& row : m_props.rows)
        m_columns = std::max(m_columns, int(row.children.size()));
    QStringList shortRows;
    for (std::size_t r = 0; r < m_props.rows.size(); ++r) {
        const std::vector<ViewPtr>& cells = m_props.rows[r].children;
        for (const ViewPtr& cell : cells)
            m_cells.push_back(cell ? cell : SizedBox::shrink());
        if (int(cells.size()) < m_columns)
            shortRows << QString::number(r);
        for (int c = int(cells.size()); c < m_columns; ++c)
            m_cells.push_back(SizedBox::shrink());
    }
    if (!shortRows.isEmpty()) {
        m_inputProblem = u"rows " + shortRows.join(u", ") + u" have fewer than " +
                         QString::number(m_columns) + u" cells; empty cells fill them";
    }
}

RenderTable::Config Table::config(BuildContext& context) const
{
    std::vector<std::optional<Color>> rowColors;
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
