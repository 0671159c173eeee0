/*
 * Turns a flat list of artboards into rows, measures them, and derives the scale and offset that
 * first show them in the view. The steps build on each other: the content size is taken from the
 * rows, and the fit from the content size. The import loader stands apart and stops at the first
 * path that yields text.
 */
#include "visual_edit/edit_board_layout.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace quorl {

BoardRows layoutBoardRows(const std::vector<ArtboardSpec>& artboards)
{
    // The ordered map puts the rows in ascending group number, whatever the input order.
    std::map<int, std::vector<ArtboardSpec>> groups;
    for (const ArtboardSpec& spec : artboards)
        groups[spec.group].push_back(spec);
    // Specs with equal order keep their input sequence.
    for (auto& [group, specs] : groups)
        std::stable_sort(specs.begin(), specs.end(),
                         [](const ArtboardSpec& a, const ArtboardSpec& b) { return a.order < b.order; });
    // Five groups give ceil(2.24) = 3 singles per row. Groups with variants count too, and an
    // empty list still gives 1.
    const std::size_t perRow =
        std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(groups.size())))));
    BoardRows rows;
    std::vector<ArtboardSpec> current;
    for (auto& [group, specs] : groups) {
        if (specs.size() == 1) {
            current.push_back(std::move(specs.front()));
            if (current.size() >= perRow)
                rows.push_back(std::exchange(current, {}));
            continue;
        }
        // Flushing the half-filled row first keeps the groups in order when one takes a row of its
        // own.
        if (!current.empty())
            rows.push_back(std::exchange(current, {}));
        rows.push_back(std::move(specs));
    }
    if (!current.empty())
        rows.push_back(std::move(current));
    return rows;
}

QSizeF boardContentSize(const BoardRows& rows, QSizeF artboardSize)
{
    double width = 0;
    double height = 0;
    for (const std::vector<ArtboardSpec>& row : rows) {
        width = std::max(width, double(row.size()) * (artboardSize.width() + kBoardCellGap));
        height += artboardSize.height() + kBoardCaptionHeight + kBoardRowGap;
    }
    return QSizeF(width + 2 * kBoardPadding, height + 2 * kBoardPadding);
}

std::optional<BoardFit> fitBoard(QSizeF viewport, QSizeF content)
{
    // The negated comparisons also turn away NaN.
    if (!(viewport.width() > 0) || !(viewport.height() > 0) || !(content.width() > 0) ||
        !(content.height() > 0))
        return std::nullopt;
    const double fitted =
        std::min(viewport.width() / content.width(), viewport.height() / content.height()) * 0.95;
    BoardFit fit;
    fit.scale = std::clamp(fitted, 0.1, 1.0);
    // An 800x600 view over 962x1020 content gives scale 0.559, dx 131 and dy 15. Content still too
    // large at 10 % starts at 0.
    fit.dx = std::max(0.0, (viewport.width() - content.width() * fit.scale) / 2);
    fit.dy = std::max(0.0, (viewport.height() - content.height() * fit.scale) / 2);
    return fit;
}

std::size_t boardFitKey(const std::vector<ArtboardSpec>& artboards)
{
    // Only the ids and their order count, so a changed source keeps the key.
    std::size_t key = 0;
    for (const ArtboardSpec& spec : artboards)
        key = key * 1000003u ^ qHash(spec.id);
    return key ^ artboards.size();
}

QString boardDirname(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QString();
}

QStringList importLookupPaths(const QString& dir, const QString& name)
{
    const QString joined = dir + u'/' + name;
    const QString extension = QStringLiteral(".quorl");
    return {joined, joined + extension, name, name + extension};
}

Task<std::optional<QString>> loadBoardImport(QString dir, QString name, BoardFileReader readFile)
{
    if (!readFile)
        co_return std::nullopt;
    for (const QString& path : importLookupPaths(dir, name)) {
        auto reading = readFile(path);
        std::optional<QString> text = co_await std::move(reading);
        // An empty text still counts as found.
        if (text)
            co_return text;
    }
    co_return std::nullopt;
}

} // namespace quorl
