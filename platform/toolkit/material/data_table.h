#pragma once

// DataTable: a Material table with a heading row and data rows, laid out by Table with every
// column as wide as its widest cell. Numeric columns align their heading and cells to the end;
// a column with a tooltip shows it over its heading; a sorted column shows an arrow. Rows take
// their own colour (or the table's data row colour; a selected row is tinted with the primary
// colour) and are separated by dividers.
//
// A checkbox column comes first only when some row can be selected (has onSelectChanged) and
// showCheckboxColumn holds. Rows with more or fewer cells than there are columns are cut or
// filled with empty cells (reported once); a table without columns is an empty box.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <optional>
#include <vector>

namespace tk {

struct DataColumn {
    ViewPtr label{};
    std::optional<QString> tooltip{};
    bool numeric = false;
    // Called with the column index and the new direction when the heading is tapped.
    std::function<void(int, bool)> onSort{};
};

struct DataCell {
    ViewPtr child{};
    std::function<void()> onTap{};
};

struct DataRow {
    KeyPtr key{};
    bool selected = false;
    // The row's colour in every state.
    std::optional<Color> color{};
    std::function<void(bool)> onSelectChanged{};
    std::vector<DataCell> cells{};
};

class DataTable final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::vector<DataColumn> columns{};
        std::vector<DataRow> rows{};
        std::optional<int> sortColumnIndex{};
        bool sortAscending = true;
        std::optional<Color> headingRowColor{};
        std::optional<Color> dataRowColor{};
        std::optional<double> dataRowMinHeight{};
        std::optional<double> dataRowMaxHeight{};
        std::optional<double> headingRowHeight{};
        std::optional<double> horizontalMargin{};
        std::optional<double> columnSpacing{};
        std::optional<double> dividerThickness{};
        bool showCheckboxColumn = true;
    };
    TK_VIEW_CLASS(DataTable)
    TK_VIEW_FACTORY(DataTable)
    explicit DataTable(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

    // Whether the table shows a checkbox column.
    bool showsCheckboxColumn() const;

private:
    Props m_props;
};

} // namespace tk
