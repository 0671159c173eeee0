#pragma once

// Table: children in rows and columns, with fixed, fractional, intrinsic or flex column widths,
// borders along every edge and per-cell vertical alignment (TableCell). See
// toolkit/rendering/table_box.h for the layout rules.
//
// Every row should hold one cell per column. The table has `columns` columns, or as many as its
// longest row when that is absent; shorter rows are filled with empty cells and longer ones cut,
// and the repair is reported once.

#include "toolkit/rendering/table_box.h"
#include "toolkit/widgets/parent_data_view.h"
#include "toolkit/widgets/render_object_view.h"

#include <vector>

namespace tk {

struct TableRow {
    KeyPtr key{};
    // Painted under the row's cells.
    std::optional<Color> color{};
    std::vector<ViewPtr> children{};
};

class Table final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<TableRow> rows{};
        // The longest row's length when absent.
        std::optional<int> columns{};
        std::map<int, TableColumnWidth> columnWidths{};
        TableColumnWidth defaultColumnWidth = TableColumnWidth::flex();
        TableBorder border{};
        TableCellVerticalAlignment defaultVerticalAlignment = TableCellVerticalAlignment::top;
        std::optional<TextBaseline> textBaseline{};
        // The ambient Directionality when absent.
        std::optional<TextDirection> textDirection{};
    };
    TK_VIEW_CLASS(Table)
    TK_VIEW_FACTORY(Table)
    explicit Table(Props props);
    const Props& props() const { return m_props; }
    int columnCount() const { return m_columns; }
    // The cells row by row, short rows filled with empty cells.
    const std::vector<ViewPtr>& children() const override { return m_cells; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

private:
    RenderTable::Config config(BuildContext& context) const;

    Props m_props;
    int m_columns = 0;
    std::vector<ViewPtr> m_cells;
    QString m_inputProblem;
};

// A cell of a Table that sits differently in its row than the table's default.
class TableCell final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<TableCellVerticalAlignment> verticalAlignment{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(TableCell)
    TK_VIEW_FACTORY(TableCell)
    explicit TableCell(Props props);
    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    std::optional<TableCellVerticalAlignment> m_verticalAlignment;
};

} // namespace tk
