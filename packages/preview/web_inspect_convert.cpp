/*
 * Converts loosely typed page messages into inspector records. Small readers at the top turn
 * missing or wrongly typed fields into empty values, so a malformed message yields less output
 * instead of a failure. Source stamps take one path: they are split from the right, the file's
 * text is fetched through the reader, and the offsets become lines and columns. The tree
 * conversion shares one line cache over all its nodes, whereas the selection resolves each stamp
 * by itself and rewrites its path relative to the project. The contrast check is separate and
 * writes its marks into the facts it is given.
 */
#include "preview/web_inspect_convert.h"

#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// A page's source file is markup: far smaller than this.
constexpr qint64 kMaxPageSourceBytes = qint64(16) << 20;
// The contrast the text of a node needs at least.
constexpr double kMinContrast = 4.5;

// Whole numbers are handled apart from doubles because QString::number keeps only six significant
// digits of a double: an id of 1234567 would become "1.23457e+06". Other types give an empty
// string.
QString pageText(const Value& value)
{
    if (value.isString())
        return value.toString();
    if (value.isInt())
        return QString::number(value.toInt());
    if (value.isDouble())
        return QString::number(value.toNumber());
    return QString();
}

// A box side that is missing or no number becomes 0, so a node is kept even when its geometry is
// incomplete.
double pageNumber(const Value& value)
{
    return value.isNumber() ? value.toNumber() : 0;
}

// A value that is no map gives a null Value, which lets callers look up fields before they have
// checked the message's shape.
Value pageField(const Value& map, QStringView key)
{
    return map.isMap() ? map.toMap()->value(Value(key.toString())) : Value();
}

struct SourceStamp {
    QString path;
    qsizetype start = 0;
    std::optional<qsizetype> end;
};

// Splitting from the right lets the path itself contain colons: "C:/site/a.quorl:12:40" gives the
// path "C:/site/a.quorl", start 12 and end 40. A bad start rejects the stamp, a bad end only
// leaves the end unset.
std::optional<SourceStamp> parseSourceStamp(const QString& stamp)
{
    const qsizetype last = stamp.lastIndexOf(u':');
    // Position 0 has to stop here too: the next search would start from -1, which Qt takes as the
    // last character, and would find the same colon again.
    if (last <= 0)
        return std::nullopt;
    const qsizetype before = stamp.lastIndexOf(u':', last - 1);
    // A colon at position 0 would leave an empty path.
    if (before <= 0)
        return std::nullopt;
    bool startOk = false;
    const qlonglong start = stamp.mid(before + 1, last - before - 1).toLongLong(&startOk);
    if (!startOk)
        return std::nullopt;
    bool endOk = false;
    const qlonglong end = stamp.mid(last + 1).toLongLong(&endOk);
    return SourceStamp{stamp.left(before), qsizetype(start),
                 endOk ? std::optional<qsizetype>(qsizetype(end)) : std::nullopt};
}

// The returned number only says that the colour had the right form; the channels leave through the
// references, scaled to 0..1. "#ff8000" gives r = 1, g = 128/255 = 0.502 and b = 0. On failure the
// references are left untouched.
std::optional<double> hexChannels(const Value& colour, double& r, double& g, double& b)
{
    if (!colour.isString())
        return std::nullopt;
    const QString text = colour.toString();
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    r = ((rgb >> 16) & 0xFF) / 255.0;
    g = ((rgb >> 8) & 0xFF) / 255.0;
    b = (rgb & 0xFF) / 255.0;
    return 1.0;
}

// Undoes the sRGB curve of each channel, then weighs the channels by how bright they look. The
// weights add up to 1, so black gives 0 and white gives 1; the grey "#808080" gives about 0.216,
// not 0.5.
double wcagLuminance(double r, double g, double b)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

std::optional<InspectorNodeSource> locatedSource(const Value& src, const PageSourceReader& readSource,
                                           const QString& projectRoot)
{
    if (!src.isString())
        return std::nullopt;
    std::optional<InspectorNodeSource> source = sourceFromDataQuorlSrc(src.toString(), readSource);
    if (!source)
        return std::nullopt;
    // Stamps may hold relative or absolute paths. Making both absolute, cleaning them and taking
    // them relative to the root gives one spelling: with root "/p", both "docs/../a.quorl" and
    // "/p/a.quorl" become "a.quorl". This comes after the read, which uses the path as stamped.
    const QDir root(projectRoot);
    const QString absolute = QDir::cleanPath(root.absoluteFilePath(source->file));
    source->file = QDir::fromNativeSeparators(root.relativeFilePath(absolute));
    return source;
}

Value sourceMap(const InspectorNodeSource& source)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"file"_qs), Value(source.file));
    map->insert(Value(u"line"_qs), Value(std::int64_t(source.line)));
    map->insert(Value(u"column"_qs), Value(std::int64_t(source.column)));
    // An unknown end leaves its keys out, so readers of the map must test for them.
    if (source.endLine)
        map->insert(Value(u"endLine"_qs), Value(std::int64_t(*source.endLine)));
    if (source.endColumn)
        map->insert(Value(u"endColumn"_qs), Value(std::int64_t(*source.endColumn)));
    return Value(map);
}

} // namespace

PageSourceReader containedSourceReader(QString projectRoot)
{
    // The root is moved into the closure, so the reader can outlive the caller's string.
    return [root = std::move(projectRoot)](const QString& path) -> std::optional<QString> {
        if (root.isEmpty() || path.isEmpty())
            return std::nullopt;
        // The file opened below is the path the guard resolved, not the one passed in. A refused
        // path and a failed read look the same to the caller: no text.
        Result<QString> inside = resolveInside(root, path);
        if (!inside)
            return std::nullopt;
        Result<QString> text = readTextFile(*inside, kMaxPageSourceBytes);
        return text ? std::optional<QString>(*text) : std::nullopt;
    };
}

std::optional<InspectorNodeSource>
sourceFrom(const std::optional<QString>& stamp,
           SourceLinesCache& sources)
{
    if (!stamp)
        return std::nullopt;
    const std::optional<SourceStamp> parsed = parseSourceStamp(*stamp);
    if (!parsed)
        return std::nullopt;
    // The cache fetches the text through the reader it was built with, so a path that reader
    // refuses ends here as a missing entry.
    const SourceLines* lines = sources[parsed->path];
    if (!lines)
        return std::nullopt;
    InspectorNodeSource source;
    source.file = parsed->path;
    const SourceLines::Position start = lines->at(parsed->start);
    source.line = start.line;
    source.column = start.column;
    if (parsed->end) {
        const SourceLines::Position end = lines->at(*parsed->end);
        source.endLine = end.line;
        source.endColumn = end.column;
    }
    return source;
}

std::optional<InspectorNodeSource> sourceFromDataQuorlSrc(const std::optional<QString>& stamp,
                                                          const PageSourceReader& readSource)
{
    // This cache lives for one stamp only; to convert many stamps, share one cache through
    // sourceFrom as webNodesToInspectorTree does.
    SourceLinesCache sources(readSource);
    return sourceFrom(stamp, sources);
}

WebInspectNode WebInspectNode::fromJson(const Value& map)
{
    const Value src = pageField(map, u"src");
    // The stamp is kept as raw text and parsed only in sourceFrom; a "src" that is no string means
    // the node has no source.
    return {.id = pageText(pageField(map, u"id")),
            .name = pageText(pageField(map, u"name")),
            .source = src.isString() ? std::optional<QString>(src.toString()) : std::nullopt,
            .left = pageNumber(pageField(map, u"left")),
            .top = pageNumber(pageField(map, u"top")),
            .width = pageNumber(pageField(map, u"width")),
            .height = pageNumber(pageField(map, u"height"))};
}

WebInspectVar WebInspectVar::fromJson(const Value& map)
{
    return {.name = pageText(pageField(map, u"name")), .value = pageField(map, u"value")};
}

WebInspectAnswer WebInspectAnswer::fromMessage(const Value& message)
{
    WebInspectAnswer answer;
    if (const Value nodes = pageField(message, u"nodes"); nodes.isList())
        for (const Value& item : *nodes.toList())
            if (item.isMap())
                answer.nodes.push_back(WebInspectNode::fromJson(item));
    if (const Value vars = pageField(message, u"vars"); vars.isList())
        for (const Value& item : *vars.toList())
            if (item.isMap())
                answer.vars.push_back(WebInspectVar::fromJson(item));
    return answer;
}

std::vector<InspectorTreeNode> webNodesToInspectorTree(const std::vector<WebInspectNode>& nodes,
                                                       const PageSourceReader& readSource)
{
    // Shared by the whole loop, since many nodes of a page usually come from the same file.
    SourceLinesCache sources(readSource);
    std::vector<InspectorTreeNode> tree;
    tree.reserve(nodes.size());
    for (const WebInspectNode& node : nodes) {
        InspectorTreeNode converted;
        converted.id = node.id;
        converted.name = node.name;
        converted.depth = 0;
        converted.width = node.width;
        converted.height = node.height;
        converted.left = node.left;
        converted.top = node.top;
        // A node whose stamp cannot be resolved stays in the tree, just without a source.
        converted.source = sourceFrom(node.source, sources);
        tree.push_back(std::move(converted));
    }
    return tree;
}

std::optional<double> contrastRatio(const Value& text, const Value& background)
{
    double r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    if (!hexChannels(text, r1, g1, b1) || !hexChannels(background, r2, g2, b2))
        return std::nullopt;
    const double a = wcagLuminance(r1, g1, b1);
    const double b = wcagLuminance(r2, g2, b2);
    // Taking the larger luminance on top makes the order of the colours irrelevant. The 0.05 keeps
    // the divisor above zero: black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Value withContrast(Value facts)
{
    const Value nodes = pageField(facts, u"n");
    if (!nodes.isList())
        return facts;
    // The marks are inserted into the node maps the facts already refer to; no copy of the nodes
    // is made.
    for (const Value& node : *nodes.toList()) {
        if (!node.isMap())
            continue;
        const Value style = pageField(node, u"ts");
        // The first style entry is read as the text colour below, so an empty list must be skipped
        // before front().
        if (!style.isList() || style.toList()->empty())
            continue;
        const std::optional<double> ratio =
            contrastRatio(style.toList()->front(), pageField(node, u"bg"));
        // The unrounded ratio decides, so 4.48 is marked although its mark then reads 4.5. Nodes
        // whose colours cannot be compared stay unmarked.
        if (!ratio || *ratio >= kMinContrast)
            continue;
        node.toMap()->insert(Value(u"cr"_qs), Value(QString::number(*ratio, 'f', 1).toDouble()));
    }
    return facts;
}

std::optional<QString> calledAt(const Value& src, const PageSourceReader& readSource)
{
    if (!src.isString())
        return std::nullopt;
    const std::optional<SourceStamp> stamp = parseSourceStamp(src.toString());
    // The reader is called directly here, and calling an empty std::function throws, hence the
    // test.
    if (!stamp || stamp->path.isEmpty() || !readSource)
        return std::nullopt;
    const std::optional<QString> text = readSource(stamp->path);
    // The start comes from the page and may be negative or, after an edit, past the end of the
    // text.
    if (!text || stamp->start < 0 || stamp->start >= text->size())
        return std::nullopt;
    static const QRegularExpression call(u"\\$[A-Za-z_]\\w*"_qs);
    // Anchored, so that only a call beginning exactly at the offset counts: in "x $card", start 2
    // gives "$card" and start 0 gives none.
    const QRegularExpressionMatch match =
        call.match(*text, stamp->start, QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

Value webSelection(const Value& message, const PageSourceReader& readSource,
                   const QString& projectRoot)
{
    auto result = std::make_shared<ValueMap>();
    const auto copy = [&](QStringView key) {
        // Fields the page left out stay absent from the result instead of appearing as nulls.
        if (const Value value = pageField(message, key); !value.isNull())
            result->insert(Value(key.toString()), value);
    };
    copy(u"id");
    copy(u"name");
    if (const Value text = pageField(message, u"text"); text.isString()) {
        const QString trimmed = text.toString().trimmed();
        // Text that is only white space is dropped, as if the page had sent none.
        if (!trimmed.isEmpty())
            result->insert(Value(u"text"_qs), Value(trimmed));
    }
    for (const QStringView key : {u"left", u"top", u"width", u"height"})
        copy(key);
    if (auto source = locatedSource(pageField(message, u"src"), readSource, projectRoot))
        result->insert(Value(u"source"_qs), sourceMap(*source));
    const Value chain = pageField(message, u"chain");
    // No list means no "chain" key at all, while a list in which nothing could be located still
    // gives an empty "chain".
    if (!chain.isList())
        return Value(result);
    ValueList links;
    for (const Value& element : *chain.toList()) {
        if (!element.isMap())
            continue;
        const std::optional<InspectorNodeSource> source =
            locatedSource(pageField(element, u"src"), readSource, projectRoot);
        if (!source)
            continue;
        auto link = std::make_shared<ValueMap>();
        if (const Value id = pageField(element, u"id"); !id.isNull())
            link->insert(Value(u"id"_qs), id);
        // The call written in the source is preferred as the name, then the name the page gives,
        // then the word "element", so a link always has a name to show.
        QString name = calledAt(pageField(element, u"src"), readSource).value_or(QString());
        if (name.isEmpty())
            name = pageText(pageField(element, u"name"));
        link->insert(Value(u"name"_qs), Value(name.isEmpty() ? u"element"_qs : name));
        link->insert(Value(u"file"_qs), Value(source->file));
        link->insert(Value(u"line"_qs), Value(std::int64_t(source->line)));
        link->insert(Value(u"column"_qs), Value(std::int64_t(source->column)));
        links.push_back(Value(link));
    }
    result->insert(Value(u"chain"_qs), Value::list(std::move(links)));
    return Value(result);
}

} // namespace quorl
