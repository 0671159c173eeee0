#pragma once

// What the pages of the web preview report about themselves, turned into the inspector's terms:
// the source stamps of their elements ("path:start:end", offsets in characters of the markup),
// the flat element list of an "inspect" answer, the contrast check added to their screen facts,
// and the selection a page reports, located in the project's files.
//
// Page messages are untrusted: their paths are read only through a source reader, and
// containedSourceReader gives one that reads nothing outside the project. Pure functions apart
// from the reader's reads.

#include "editing/inspector_records.h"
#include "render/inspector/source_locations.h"

#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// A file's text by path; none when it cannot (or may not) be read.
using PageSourceReader = std::function<std::optional<QString>(const QString& path)>;

// Reads only files that resolve inside `projectRoot` (relative paths are taken from it).
[[nodiscard]] PageSourceReader containedSourceReader(QString projectRoot);

// A stamp as a source position; none without two ":" fields above position 0, without a whole
// start, or when the file's lines are unknown. An end that does not parse gives no end position.
[[nodiscard]] std::optional<InspectorNodeSource>
sourceFrom(const std::optional<QString>& stamp,
           SourceLinesCache& sources);
[[nodiscard]] std::optional<InspectorNodeSource>
sourceFromDataQuorlSrc(const std::optional<QString>& stamp, const PageSourceReader& readSource);

struct WebInspectNode {
    QString id;
    QString name;
    std::optional<QString> source;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    [[nodiscard]] static WebInspectNode fromJson(const Value& map);
};

struct WebInspectVar {
    QString name;
    Value value;
    [[nodiscard]] static WebInspectVar fromJson(const Value& map);
};

// The nodes and vars of a page's "tree" message; lists that are missing or no lists are empty.
struct WebInspectAnswer {
    std::vector<WebInspectNode> nodes;
    std::vector<WebInspectVar> vars;
    [[nodiscard]] static WebInspectAnswer fromMessage(const Value& message);
};

// One inspector node per web node, in order, at depth 0; each file is read once.
[[nodiscard]] std::vector<InspectorTreeNode>
webNodesToInspectorTree(const std::vector<WebInspectNode>& nodes, const PageSourceReader& readSource);

// The WCAG contrast ratio of two "#rrggbb" colours; none for any other form.
[[nodiscard]] std::optional<double> contrastRatio(const Value& text, const Value& background);

// Screen facts with "cr" (one decimal) on every node whose text contrast is below 4.5.
[[nodiscard]] Value withContrast(Value facts);

// The name of the component call ("$card") at a stamp's start offset; none when the text there
// is no call.
[[nodiscard]] std::optional<QString> calledAt(const Value& src, const PageSourceReader& readSource);

// The selection map of a page's "selected" message: "id", "name", "text", the box, "source"
// (the file relative to the project root) and "chain" (the located elements only).
[[nodiscard]] Value webSelection(const Value& message, const PageSourceReader& readSource,
                                 const QString& projectRoot);

} // namespace quorl
