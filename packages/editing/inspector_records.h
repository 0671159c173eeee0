#pragma once

// The records that describe the live preview's element tree for the editor's panels: where an
// element is written (InspectorNodeSource), one node of the tree (InspectorTreeNode), and the rows
// of variables, saved data and record collections. Plain immutable values, plus the readers of
// the wire form in which the preview reports them.

#include "base/value.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Where an element starts (and ends) in a markup file: the line of its name (1 for the first
// line) and the number of characters before the name on that line.
struct InspectorNodeSource {
    QString file;
    int line = 0;
    int column = 0;
    std::optional<int> endLine;
    std::optional<int> endColumn;

    friend bool operator==(const InspectorNodeSource&, const InspectorNodeSource&) = default;

    // The record of a map whose "file" is text and whose "line" and "column" are numbers
    // (truncated); "endLine" and "endColumn" when they are numbers. Nothing for anything else.
    [[nodiscard]] static std::optional<InspectorNodeSource> fromMap(const Value& value);
};

struct InspectorSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const InspectorSize&, const InspectorSize&) = default;
};

struct InspectorRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const InspectorRect&, const InspectorRect&) = default;
};

// One node of the preview's element tree.
struct InspectorTreeNode {
    // The node's id in the preview ("" when the preview gave none).
    QString id;
    // The element's name ("?" when the preview gave none).
    QString name = QStringLiteral("?");
    int depth = 0;
    double width = 0;
    double height = 0;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<InspectorNodeSource> source;
    // The text the element displays, as the preview resolved it.
    std::optional<QString> resolvedText;
    // The element draws nothing itself.
    bool nonVisual = false;

    friend bool operator==(const InspectorTreeNode&, const InspectorTreeNode&) = default;

    // The node's box in the preview's coordinates; nothing without a position.
    std::optional<InspectorRect> rect() const;
};

struct InspectorVarRow {
    QString id;
    QString name;
    std::optional<QString> runtimeType;
    Value value;

    friend bool operator==(const InspectorVarRow& a, const InspectorVarRow& b)
    {
        return a.id == b.id && a.name == b.name && a.runtimeType == b.runtimeType &&
               a.value == b.value;
    }
};

struct InspectorStorageRow {
    QString key;
    QString value;
    friend bool operator==(const InspectorStorageRow&, const InspectorStorageRow&) = default;
};

struct InspectorCollectionRow {
    QString name;
    std::int64_t count = 0;
    friend bool operator==(const InspectorCollectionRow&, const InspectorCollectionRow&) = default;
};

// ---- Wire form

// What the preview reports about its tree: "tree" (node maps), "variables" (variable maps) and
// "root" (its "width" and "height").
struct InspectorTreeReport {
    std::vector<InspectorTreeNode> nodes;
    std::vector<InspectorVarRow> variables;
    std::optional<InspectorSize> rootSize;
};

[[nodiscard]] InspectorTreeReport readInspectorTreeReport(const Value& report);
[[nodiscard]] InspectorTreeNode readInspectorTreeNode(const Value& node);
// Rows of "storage" (maps with "key" and "value") and "collections" (maps with "name" and
// "count"); entries that are no maps are skipped.
[[nodiscard]] std::vector<InspectorStorageRow> readInspectorStorageRows(const Value& rows);
[[nodiscard]] std::vector<InspectorCollectionRow> readInspectorCollectionRows(const Value& rows);

// Hashes over every field.
[[nodiscard]] std::size_t hashOf(const InspectorNodeSource& source);
[[nodiscard]] std::size_t hashOf(const InspectorTreeNode& node);

} // namespace quorl

template <> struct std::hash<quorl::InspectorNodeSource> {
    std::size_t operator()(const quorl::InspectorNodeSource& source) const
    {
        return quorl::hashOf(source);
    }
};

template <> struct std::hash<quorl::InspectorTreeNode> {
    std::size_t operator()(const quorl::InspectorTreeNode& node) const
    {
        return quorl::hashOf(node);
    }
};
