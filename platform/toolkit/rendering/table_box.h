#pragma once

// RenderTable lays its children out in a grid of rows and columns (Table). Children are given in
// row-major order, `columns` per row; the last row may be short (missing cells are empty).
//
// Column widths come from TableColumnWidth: a fixed width, a share of the table's maximum width
// (fraction), the widest cell's max intrinsic width (intrinsic), or a flex share of what the
// other columns leave over. Flex columns fill a bounded table; under an unbounded width they
// take their cells' intrinsic widths instead. A table wider than its maximum shrinks its
// intrinsic and fraction columns towards their cells' min intrinsic widths; one narrower than
// its minimum widens every column evenly.
//
// Each row is as tall as its tallest cell; a cell sits at the top, middle, bottom or on the row's
// baseline, or fills the row's height (TableCellParentData, else the table's default). Borders
// paint over the cells along every edge and between rows and columns; they take no room.
//
// Bad input carries on: zero columns give an empty table, NaN or negative widths count as 0.
// Each is reported once per table.

#include "toolkit/foundation/text_baseline.h"
#include "toolkit/foundation/text_direction.h"
#include "toolkit/painting/borders.h"
#include "toolkit/rendering/container_box.h"

#include <map>
#include <optional>
#include <vector>

namespace tk {

enum class TableCellVerticalAlignment { top, middle, bottom, baseline, fill };

// How wide one column is.
struct TableColumnWidth {
    enum class Kind { intrinsic, fixed, flex, fraction };
    Kind kind = Kind::flex;
    // Pixels for fixed, the factor for flex, the share of the maximum width for fraction; unused
    // for intrinsic.
    double value = 1;

    static constexpr TableColumnWidth intrinsic() { return {Kind::intrinsic, 0}; }
    static constexpr TableColumnWidth fixed(double width) { return {Kind::fixed, width}; }
    static constexpr TableColumnWidth flex(double factor = 1) { return {Kind::flex, factor}; }
    static constexpr TableColumnWidth fraction(double share) { return {Kind::fraction, share}; }

    friend bool operator==(const TableColumnWidth&, const TableColumnWidth&) = default;
};

// The lines of a table: its four outer edges and the lines between rows and between columns.
struct TableBorder {
    BorderSide top = BorderSide::none();
    BorderSide right = BorderSide::none();
    BorderSide bottom = BorderSide::none();
    BorderSide left = BorderSide::none();
    BorderSide horizontalInside = BorderSide::none();
    BorderSide verticalInside = BorderSide::none();

    // The same line on every edge and between every cell.
    static TableBorder all(Color color = Color(0xFF000000), double width = 1.0);
    // One line around the table and another between its cells.
    static TableBorder symmetric(BorderSide inside, BorderSide outside);

    bool isNone() const;
    friend bool operator==(const TableBorder&, const TableBorder&) = default;
};

class TableCellParentData : public BoxParentData {
public:
    // The table's default when absent.
    std::optional<TableCellVerticalAlignment> verticalAlignment;
};

class RenderTable final : public ContainerRenderBox {
public:
    struct Config {
        int columns = 0;
        // Widths of single columns by index; the others take defaultColumnWidth.
        std::map<int, TableColumnWidth> columnWidths{};
        TableColumnWidth defaultColumnWidth = TableColumnWidth::flex();
        TableBorder border{};
        TableCellVerticalAlignment defaultVerticalAlignment = TableCellVerticalAlignment::top;
        // The baseline that baseline-aligned cells share; without it they sit at the top.
        std::optional<TextBaseline> textBaseline{};
        // Right to left puts the first column on the right.
        TextDirection textDirection = TextDirection::ltr;
        // A background per row, painted under its cells.
        std::vector<std::optional<Color>> rowColors{};
        // A description of input the view had to repair (rows of the wrong length), reported
        // once when it first appears.
        QString inputProblem{};

        friend bool operator==(const Config&, const Config&) = default;
    };

    const Config& config() const { return m_config; }
    void setConfig(const Config& config);

    int columnCount() const { return std::max(m_config.columns, 0); }
    int rowCount() const;
    // After layout: each column's width (first column first) and each row's height.
    const std::vector<double>& columnWidths() const { return m_columnWidths; }
    const std::vector<double>& rowHeights() const { return m_rowHeights; }

    void paint(PaintingContext& context, Offset offset) override;
    RenderKind kind() const override { return RenderKind::custom; }
    QString typeName() const override { return QStringLiteral("RenderTable"); }

protected:
    void setupParentData(RenderObject& child) override;
    void performLayout() override;
    Size computeDryLayout(const BoxConstraints& constraints) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline) override;
    bool clearLayoutCaches() override;

private:
    struct ColumnNeeds {
        double width = 0; // what the column asks for
        // How narrow it may get when the table is too wide; measured only when asked for.
        double minWidth = 0;
        double flex = 0; // its flex factor, 0 when not flexible
        // Whether the column is as wide as its widest cell.
        bool sizedByCells = false;
    };
    // The widest max and min intrinsic widths of a column's cells, each measured when first
    // needed and kept until something in the table changes (every change to a cell lays the
    // table out again, which clears them).
    struct ColumnExtent {
        std::optional<double> widestMax;
        std::optional<double> widestMin;
    };
    using CellSizer = std::function<Size(RenderBox&, const BoxConstraints&)>;
    using CellBaseline = std::function<std::optional<double>(RenderBox&)>;

    RenderBox* cell(int row, int column) const;
    TableColumnWidth widthSpecOf(int column) const;
    TableCellVerticalAlignment alignmentOf(const RenderBox& cell) const;
    double widestCell(int column, bool minimum);
    std::vector<ColumnNeeds> columnNeeds(double maxWidth, bool withMinimums);
    std::vector<double> computeColumnWidths(const BoxConstraints& constraints);
    // Lays out (or measures) one row's cells in the given widths; returns the row's height and
    // fills each cell's size and its baseline distance.
    double measureRow(int row, const std::vector<double>& widths, const CellSizer& sizeCell,
                      const CellBaseline& baselineOf, std::vector<Size>* cellSizes,
                      double* rowBaseline) const;
    std::vector<double> columnLefts(const std::vector<double>& widths, double tableWidth) const;
    void reportInputProblems();
    void paintBorders(Canvas& canvas, Offset offset) const;

    Config m_config;
    std::vector<ColumnExtent> m_columnExtents;
    std::vector<double> m_columnWidths;
    std::vector<double> m_rowHeights;
    std::vector<double> m_rowTops;
    // The first row's baseline, for the table's own baseline.
    std::optional<double> m_firstRowBaseline;
    QString m_reportedProblem;
    bool m_widthsReported = false;
};

} // namespace tk
