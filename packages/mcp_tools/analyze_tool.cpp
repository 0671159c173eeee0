/*
 * Parses one markup source and condenses it into a short Markdown report. `collect` fills one
 * Stats in a fixed order: the reactive variables, then a walk over the elements, then a pattern
 * search of the raw text whose macro counts overwrite those of the walk. `analyse` renders the
 * result together with an outline built from the document symbols, while `call` only chooses the
 * source text. The element walk and the outline both keep an explicit stack and push children in
 * reverse, so that popping from the back yields document order.
 */
#include "mcp_tools/analyze_tool.h"

#include "analyzer/analysis_result.h"
#include "analyzer/symbols/document_symbols_provider.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/root_element.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace quorl {

namespace {

// Names in the order they were first entered; entering a name again keeps its place.
class OrderedCounts {
public:
    void enter(const QString& name, int count)
    {
        if (!m_counts.contains(name))
            m_order.append(name);
        // The count is replaced, not added to; callers that tally pass the old count plus one.
        m_counts.insert(name, count);
    }
    // Leaves an existing count alone. A macro defined after two calls keeps its 2, while one that
    // is only defined stays at 0.
    void enterIfAbsent(const QString& name)
    {
        if (!m_counts.contains(name))
            enter(name, 0);
    }
    [[nodiscard]] int count(const QString& name) const { return m_counts.value(name, 0); }
    [[nodiscard]] const QStringList& names() const { return m_order; }

private:
    QStringList m_order;
    QHash<QString, int> m_counts;
};

// Depth is zero-based, so a source with only top-level elements has a `maxDepth` of 0, the same as
// an empty one.
struct Stats {
    int elements = 0;
    int maxDepth = 0;
    OrderedCounts variables;
    OrderedCounts macros;
    QStringList imports;
};

void countElement(const QuorlElement& element, int depth, Stats& stats)
{
    // The negative depth keeps the root out of the figures. An unnamed element is not counted
    // either, but `walk` still visits its children, and the level it occupies still adds to their
    // depth.
    if (!element.hasName() || depth < 0)
        return;
    ++stats.elements;
    stats.maxDepth = std::max(stats.maxDepth, depth);
    const QString& name = element.name();
    if (name == u"import") {
        // Only string parameters are taken as paths, and a file imported twice is listed twice.
        for (const Value& value : element.positionalParams()) {
            if (value.isString())
                stats.imports.append(value.toString());
        }
    } else if (name.startsWith(u'@')) {
        // The leading sign is cut off here and for calls below, so a definition `@Card` and a call
        // `$Card` share the entry `Card`.
        stats.macros.enterIfAbsent(name.mid(1));
    } else if (name.startsWith(u'$')) {
        const QString called = name.mid(1);
        stats.macros.enter(called, stats.macros.count(called) + 1);
    }
}

// Depth first in document order, without recursion: a deeply nested source must not exhaust the
// stack. The root enters at depth -1, so its children are level 0.
void walk(const QuorlElement& root, Stats& stats)
{
    std::vector<std::pair<QuorlElementRef, int>> pending;
    countElement(root, -1, stats);
    const auto pushChildren = [&pending](const QuorlElement& element, int depth) {
        const std::vector<QuorlElementRef> children = element.childElements();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (*it)
                pending.emplace_back(*it, depth);
        }
    };
    pushChildren(root, 0);
    while (!pending.empty()) {
        // The entry is moved out before it is popped, because the pushes that follow may
        // reallocate the vector and would invalidate a reference into it.
        auto [element, depth] = std::move(pending.back());
        pending.pop_back();
        countElement(*element, depth, stats);
        pushChildren(*element, depth + 1);
    }
}

// A line whose first non-blank character is "$" and an upper-case letter calls a macro; the
// source's own count replaces what the walk saw, since macro expansion may have renamed uses.
void countMacroUsesInSource(const QString& source, Stats& stats)
{
    // The multiline option lets `^` match at the start of every line. An indented `$Card` counts;
    // `$card` does not, nor does a `$Card` that follows other text on its line.
    static const QRegularExpression usePattern(u"^\\s*\\$([A-Z]\\w*)"_qs,
                                               QRegularExpression::MultilineOption);
    OrderedCounts uses;
    QRegularExpressionMatchIterator matches = usePattern.globalMatch(source);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        uses.enter(name, uses.count(name) + 1);
    }
    // Must run after the walk to have the last word. Names the pattern did not find keep the count
    // the walk gave them.
    for (const QString& name : uses.names())
        stats.macros.enter(name, uses.count(name));
}

Stats collect(const AnalysisResult& analysis, const QString& source)
{
    Stats stats;
    const QuorlRootElement& root = *analysis.root();
    for (const QString& name : root.reactiveVariableNames())
        stats.variables.enterIfAbsent(name);
    // The same variable may be reported by the root and by several elements; it is kept once, at
    // its first place.
    analysis.forEachElement([&stats](const QuorlElementRef& element, const SourceRange&) {
        for (const QString& name : element->reactiveVariableNames())
            stats.variables.enterIfAbsent(name);
    });
    walk(root, stats);
    countMacroUsesInSource(source, stats);
    return stats;
}

QString numberField(const Value& map, QStringView key)
{
    const Value value = tool_args::field(map, key);
    // A missing or non-numeric field reads as 0, and a fraction is cut off.
    return QString::number(value.isNumber() ? std::int64_t(value.toNumber()) : 0);
}

// The symbol kinds as the outline names them.
QString kindLabel(const Value& symbol)
{
    QString kind = tool_args::fieldText(symbol, u"kind");
    // One trailing underscore is dropped, so a kind spelt `class_` is shown as `class`.
    if (kind.endsWith(u'_'))
        kind.chop(1);
    return kind;
}

// One line per symbol, children indented two spaces a level below it; walked without recursion.
QString outlineOf(const Value& topSymbol)
{
    QStringList lines;
    std::vector<std::pair<Value, int>> pending{{topSymbol, 0}};
    while (!pending.empty()) {
        auto [symbol, level] = std::move(pending.back());
        pending.pop_back();
        QString line = QString(level * 2, u' ') + u"- `" + tool_args::fieldText(symbol, u"name") +
                       u"` (" + kindLabel(symbol) + u")";
        const Value start = tool_args::field(tool_args::field(symbol, u"range"), u"start");
        // Without a start position the symbol is still listed, only without its location.
        if (start.isMap())
            line += u" — " + mdLoc(std::nullopt, numberField(start, u"line"),
                                   numberField(start, u"column"));
        lines.append(line);
        const ValueList children = tool_args::fieldList(symbol, u"children");
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, level + 1);
    }
    return lines.join(u'\n');
}

QString labelled(const QString& label, const QStringList& bullets)
{
    // An empty string keeps the heading from standing over an empty list.
    if (bullets.isEmpty())
        return QString();
    return u"**"_qs + label + u"**\n" + mdBullets(bullets);
}

} // namespace

QString AnalyzeTool::analyse(const QString& source)
{
    const AnalysisResult analysis = AnalyzingParser::parse(source);
    const Stats stats = collect(analysis, source);

    QStringList variables;
    for (const QString& name : stats.variables.names())
        variables.append(mdCodeSpan(name) + u" (reactive)");
    QStringList macros;
    for (const QString& name : stats.macros.names()) {
        const int count = stats.macros.count(name);
        // A count of 0 means defined but not seen called, and shows the bare name; three calls
        // show ×3.
        macros.append(mdCodeSpan(name) + (count > 0 ? u" ×" + QString::number(count) : QString()));
    }
    QStringList imports;
    for (const QString& path : stats.imports)
        imports.append(mdCodeSpan(path));
    QStringList outline;
    for (const DocumentSymbol& symbol : DocumentSymbolsProvider::instance().getSymbols(analysis))
        outline.append(outlineOf(symbol.toJson()));

    return mdSections({
        mdH(u"Analysis"_qs),
        mdBullets({u"Elements: "_qs + QString::number(stats.elements),
                   u"Max depth: "_qs + QString::number(stats.maxDepth)}),
        labelled(u"Variables"_qs, variables),
        labelled(u"Macros"_qs, macros),
        labelled(u"Imports"_qs, imports),
        outline.isEmpty() ? QString() : u"**Outline**\n"_qs + outline.join(u'\n'),
    });
}

Value AnalyzeTool::call(const Value& args) const
{
    const std::optional<QString> content = tool_args::text(args, u"content");
    // Empty `content` falls through to `path`, but `content` made only of blanks is not empty and
    // is analysed as it stands.
    if (content && !content->isEmpty())
        return mdResult(analyse(*content));
    const QString path = tool_args::text(args, u"path").value_or(QString()).trimmed();
    if (path.isEmpty())
        return mdErrorResult(u"quorl_analyze: pass `path` (a project .quorl file) or `content`."_qs);
    const ProjectFiles project = m_settings.project();
    const std::optional<QString> file = project.resolve(path);
    // A path that does not resolve and a file that cannot be read end in the same answer.
    const std::optional<QString> source = file ? project.read(*file) : std::nullopt;
    if (!source)
        return mdErrorResult(u"quorl_analyze: file not found: "_qs + path);
    return mdResult(analyse(*source));
}

} // namespace quorl
