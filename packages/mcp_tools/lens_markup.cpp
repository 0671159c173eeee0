// The lenses that read the sources through the positioned parse: text-style, navigation, data.

#include "analyzer/analysis_result.h"
#include "analyzer/param_locator.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/markup/element.h"
#include "mcp_tools/lens_tool.h"
#include "mcp_tools/md.h"
#include "mcp_tools/strings_catalog.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorl::lenses {

namespace {

using value_build::object;
using value_build::put;
using value_build::textList;

// One source in the forms the lenses need: its relative path, its text, its lines and its parse.
// The parse is optional only while the value is being built; parseSources returns entries that
// have it, so navigation and data dereference it without a test.
struct ParsedSource {
    QString file;
    QString text;
    QStringList lines;
    std::optional<AnalysisResult> parse;
};

// The readable sources that the parser reads; a source it cannot read is left out.
std::vector<ParsedSource> parseSources(const ProjectFiles& project)
{
    std::vector<ParsedSource> parsed;
    for (const QString& file : project.quorlFiles()) {
        std::optional<QString> text = project.read(file);
        if (!text)
            continue;
        // Splitting at the line feed keeps empty lines, so index i is line i + 1 and the parser's
        // zero-based line numbers can be used as indexes.
        ParsedSource source{project.relative(file), *text, text->split(u'\n'), std::nullopt};
        AnalysisResult result = AnalyzingParser::parse(source.text);
        // Without a root there is nothing to walk. Such a file is also missing from the line scans
        // of navigation and data, not just from their element passes.
        if (!result.root())
            continue;
        source.parse = std::move(result);
        parsed.push_back(std::move(source));
    }
    return parsed;
}

// Takes a zero-based line number and returns an empty string when it is out of range, so a caller
// need not check a position first.
QString lineAt(const QStringList& lines, int zeroBased)
{
    return zeroBased >= 0 && zeroBased < lines.size() ? lines[zeroBased].trimmed() : QString();
}

// True only when the first characters after the indentation are two slashes. A line with code
// before its comment is still scanned.
bool isCommentLine(QStringView line)
{
    return line.trimmed().startsWith(u"//");
}

// A string is returned as it is; only other values go through valueToText.
QString asText(const Value& value)
{
    return value.isString() ? value.toString() : valueToText(value);
}

// What a text element shows: its first non-empty positional text (a "$" binding included), else
// its first named literal text that is no binding.
std::optional<QString> textContent(const QuorlElement& owner)
{
    const ValueList& positional = owner.positionalParams();
    for (std::size_t i = 0; i < positional.size(); ++i) {
        Value value = positional[i];
        // When the positional list holds no usable string, the same position is looked up in the
        // mount-time parameters, where the key is the index as a 64-bit integer. Bound texts can
        // be found this way.
        if (!value.isString() || value.toString().isEmpty())
            value = owner.mountInitializeParams().value(Value(std::int64_t(i)));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    for (const auto& [key, value] : owner.params()) {
        if (!value.isString())
            continue;
        const QString& text = value.toString();
        // Bindings are passed over here because a named parameter that starts with "$" or "@" need
        // not be the text shown.
        if (!text.isEmpty() && !text.startsWith(u'$') && !text.startsWith(u'@'))
            return text;
    }
    return std::nullopt;
}

// The value of a named parameter as written: a literal, or the raw "$"/"@" text.
Value namedParam(const QuorlElement& element, const QString& name)
{
    // A null held value counts as absent, so the mount-time parameters, with the raw binding text,
    // are tried next.
    const Value held = element.params().value(Value(name));
    if (!held.isNull())
        return held;
    return element.mountInitializeParams().value(Value(name));
}

} // namespace

// Lists the text elements that have a #style block, with the exact source position of each style
// value, so that a value can be edited in place.
Value textStyle(const ProjectFiles& project, const Value& args)
{
    std::optional<QString> source;
    // Non-empty content wins over path. Empty content falls through to path, and a path that does
    // not resolve or cannot be read ends in the same error as no input at all.
    if (std::optional<QString> content = tool_args::text(args, u"content");
        content && !content->isEmpty()) {
        source = *content;
    } else if (std::optional<QString> path = tool_args::nonBlankText(args, u"path")) {
        if (const std::optional<QString> resolved = project.resolve(*path))
            source = project.read(*resolved);
    }
    if (!source) {
        return mdErrorResult(
            u"quorl_lens text-style: pass `path` (a project .quorl file) or `content`."_qs);
    }
    const QString locale = tool_args::text(args, u"locale").value_or(u"en"_qs).trimmed();
    std::vector<std::pair<QString, QString>> strings;
    // Takes the first catalogue of the wanted locale. Its entries are moved out, which is fine
    // because the loaded list is a temporary. If no catalogue matches, strings stays empty and
    // catalogue keys remain unresolved.
    for (StringsCatalog& catalog : loadStringsCatalogs(project)) {
        if (catalog.locale == locale) {
            strings = std::move(catalog.entries);
            break;
        }
    }
    const auto stringOf = [&](const QString& key) -> std::optional<QString> {
        for (const auto& [name, text] : strings) {
            if (name == key)
                return text;
        }
        return std::nullopt;
    };
    // The params of a node come out in this order, not in the order of the source.
    static const QStringList styleKeys{u"fontSize"_qs,  u"color"_qs,         u"fontWeight"_qs,
                                       u"fontStyle"_qs, u"letterSpacing"_qs, u"height"_qs};
    const AnalysisResult parse = AnalyzingParser::parse(*source);
    ValueList nodes;
    parse.forEachElement([&](const std::shared_ptr<QuorlElement>& element,
                             const SourceRange& range) {
        // The walk looks for the style block and then goes up to its parent, as the text belongs
        // to the parent.
        if (element->name() != u"#style")
            return;
        const QuorlElement* owner = element->parent();
        if (!owner)
            return;
        const std::optional<QString> text = textContent(*owner);
        if (!text)
            return;
        ValueList params;
        const std::vector<int> offsets = parse.paramLineOffsetsOf(element.get());
        for (const QString& key : styleKeys) {
            // A style value may be held in either map, a literal in one and a binding in the
            // other, so a key is skipped only when both lack it.
            if (!element->params().contains(Value(key)) &&
                !element->mountInitializeParams().contains(Value(key)))
                continue;
            const std::optional<ParamValueSpan> span =
                locateParamValueDeep(parse.sourceMap(), *source, offsets, range, key);
            // A value whose place in the source is not found is left out, since the node has no
            // position to give for it.
            if (!span)
                continue;
            // The value is cut from the source as written, not rebuilt from the parse. Positions
            // are zero-based and the end lies just past the value: a value spanning columns 10 to
            // 12 has the text of two characters and is reported as column 11 and endColumn 13.
            const SourceRange& value = span->valueRange;
            params.push_back(
                object({{u"key"_qs, key},
                        {u"value"_qs,
                         source->mid(value.start.offset, value.end.offset - value.start.offset)},
                        {u"line"_qs, value.start.line + 1},
                        {u"column"_qs, value.start.column + 1},
                        {u"endColumn"_qs, value.end.column + 1}}));
        }
        // An element with no located style value gives no node.
        if (params.empty())
            return;
        // Points at the element that owns the text. If its range is not known, the start of the
        // style block stands in.
        const SourceLocation at = parse.rangeOfElement(owner).value_or(range).start;
        QString contentKind = u"literal"_qs;
        std::optional<QString> resolved = *text;
        // Tested before the general "$" case, which would otherwise claim catalogue keys as
        // bindings. The prefix has 9 characters, so "$strings.title" is looked up as "title"; a
        // key the locale lacks leaves resolved empty.
        if (text->startsWith(u"$strings.")) {
            contentKind = u"i18n"_qs;
            resolved = stringOf(text->mid(9));
        } else if (text->startsWith(u'$') || text->startsWith(u'@') || text->contains(u'{')) {
            contentKind = u"binding"_qs;
            resolved.reset();
        }
        nodes.push_back(object({{u"kind"_qs, u"text"_qs},
                                {u"name"_qs, u"Text"_qs},
                                {u"text"_qs, *text},
                                {u"contentKind"_qs, contentKind},
                                {u"resolved"_qs, value_build::optionalText(resolved)},
                                {u"line"_qs, at.line + 1},
                                {u"column"_qs, at.column + 1},
                                {u"params"_qs, Value::list(std::move(params))}}));
    });
    return LensTool::answer(u"text-style"_qs, std::move(nodes));
}

// Goes over each source twice, first through its elements and then through its lines, and reports
// a line at most once.
Value navigation(const ProjectFiles& project)
{
    static const QStringList navElements{u"AppMainBuilder"_qs,
                                         u"AppRoute"_qs,
                                         u"NavigationBar"_qs,
                                         u"NavigationRail"_qs,
                                         u"NavigationDestination"_qs,
                                         u"BottomNavigationBar"_qs,
                                         u"AppNavBar"_qs,
                                         u"RouteData"_qs,
                                         u"TabBar"_qs,
                                         u"Tab"_qs};
    // These find navigation in plain text, where no listed element starts, such as a
    // navigator.show( call or a map entry from a quoted route to a tab number.
    static const std::vector<QRegularExpression> navTokens{
        QRegularExpression(uR"(\bnavigator\.show\s*\()"_qs),
        QRegularExpression(uR"(\broutePath\b)"_qs),
        QRegularExpression(uR"(\$AppNavBar\b)"_qs),
        QRegularExpression(uR"(@AppNavBar\b)"_qs),
        QRegularExpression(uR"(label:\$strings\.nav)"_qs),
        QRegularExpression(uR"("/\w+"\s*:\s*\d)"_qs)};
    ValueList nodes;
    for (const ParsedSource& source : parseSources(project)) {
        // Holds one-based line numbers and starts empty for each source, since the numbers mean
        // something only within one file.
        QSet<int> reported;
        const auto report = [&](int line, const QString& note) {
            reported.insert(line);
            nodes.push_back(object({{u"file"_qs, source.file},
                                    {u"line"_qs, line},
                                    {u"kind"_qs, u"nav"_qs},
                                    {u"text"_qs, lineAt(source.lines, line - 1)},
                                    {u"note"_qs, note}}));
        };
        source.parse->forEachElement(
            [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
                const int line = range.start.line + 1;
                // Two navigation elements that start on the same line give one node, for the one
                // met first.
                if (navElements.contains(element->name()) && !reported.contains(line))
                    report(line, u"nav-element"_qs);
            });
        for (qsizetype i = 0; i < source.lines.size(); ++i) {
            const QString& line = source.lines[i];
            // Lines already reported by the element pass are skipped, so the note nav-element
            // takes precedence over nav-token. The comment test applies only to this pass.
            if (isCommentLine(line) || reported.contains(int(i + 1)))
                continue;
            const bool token = std::any_of(
                navTokens.begin(), navTokens.end(),
                [&](const QRegularExpression& pattern) { return pattern.match(line).hasMatch(); });
            if (token)
                report(int(i + 1), u"nav-token"_qs);
        }
    }
    sortByFileAndLine(nodes);
    return LensTool::answer(u"navigation"_qs, std::move(nodes));
}

// Works in two rounds over the same parsed sources. The first finds the data elements and the
// variables they publish; the second looks for reads and writes line by line. The rounds cannot be
// merged, because a variable published in one file may be read in a file that comes earlier.
Value data(const ProjectFiles& project)
{
    // Pairs each data element with the parameter that tells where its data comes from. An empty
    // name, as for TimeData, means there is none to report.
    static const std::vector<std::pair<QString, QString>> dataSources{
        {u"Records"_qs, u"collection"_qs}, {u"JsonData"_qs, u"src"_qs},
        {u"Storage"_qs, u"key"_qs},        {u"HttpData"_qs, u"url"_qs},
        {u"FileUpload"_qs, u"url"_qs},     {u"FilterData"_qs, u"from"_qs},
        {u"TimeData"_qs, QString()}};
    // Matches a method call on records or storage, for example "storage.set(". The word boundary
    // keeps out longer names such as "myrecords.set(".
    static const QRegularExpression writePattern(uR"(\b(records|storage)\.\w+\s*\()"_qs);
    const std::vector<ParsedSource> sources = parseSources(project);
    ValueList nodes;
    QStringList variables;
    QHash<QString, QString> publisherOf;
    for (const ParsedSource& source : sources) {
        source.parse->forEachElement(
            [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
                const auto entry =
                    std::find_if(dataSources.begin(), dataSources.end(),
                                 [&](const auto& e) { return e.first == element->name(); });
                if (entry == dataSources.end())
                    return;
                QStringList outputs = element->boundVariableNames();
                std::sort(outputs.begin(), outputs.end());
                for (const QString& output : outputs) {
                    // Each name is kept once. A second copy would add a second reader pattern and
                    // report every read twice.
                    if (!variables.contains(output))
                        variables.append(output);
                    // When several elements publish the same name, the last one visited replaces
                    // the earlier ones and is named as the origin of its reads.
                    publisherOf.insert(output, element->name());
                }
                // Stays null when the element has no source parameter in the table or does not set
                // it.
                Value sourceParam;
                if (!entry->second.isEmpty()) {
                    const Value held = namedParam(*element, entry->second);
                    if (!held.isNull())
                        sourceParam = asText(held);
                }
                nodes.push_back(object({{u"file"_qs, source.file},
                                        {u"line"_qs, range.start.line + 1},
                                        {u"kind"_qs, u"source"_qs},
                                        {u"name"_qs, element->name()},
                                        {u"source"_qs, sourceParam},
                                        {u"outputs"_qs, textList(outputs)},
                                        {u"text"_qs, lineAt(source.lines, range.start.line)}}));
            });
    }
    std::vector<std::pair<QString, std::pair<QRegularExpression, QRegularExpression>>> readers;
    for (const QString& variable : variables) {
        // Escaped so that the name is matched literally, whatever characters it holds.
        const QString name = QRegularExpression::escape(variable);
        // The first pattern wants a dollar sign, brace, blank, parenthesis or bracket right before
        // the name and a word boundary after it: for items, "$items" and "(items" match, "myitems"
        // and "itemsCount" do not. The second finds the name after "@", which marks the line as
        // one that binds the variable.
        readers.push_back({variable,
                           {QRegularExpression(uR"([$\{\s(\[])"_qs + name + uR"(\b)"_qs),
                            QRegularExpression(u"@"_qs + name + uR"(\b)"_qs)}});
    }
    for (const ParsedSource& source : sources) {
        for (qsizetype i = 0; i < source.lines.size(); ++i) {
            const QString& line = source.lines[i];
            if (isCommentLine(line))
                continue;
            const int number = int(i + 1);
            // A write does not end the work on the line; the same line may also give a read node
            // for each variable it mentions.
            if (writePattern.match(line).hasMatch()) {
                nodes.push_back(object({{u"file"_qs, source.file},
                                        {u"line"_qs, number},
                                        {u"kind"_qs, u"write"_qs},
                                        {u"text"_qs, line.trimmed()}}));
            }
            for (const auto& [variable, patterns] : readers) {
                // A line with the "@" form of a variable is not listed as a read of that variable,
                // but it can still be a read of another one.
                if (!patterns.first.match(line).hasMatch() ||
                    patterns.second.match(line).hasMatch())
                    continue;
                nodes.push_back(object({{u"file"_qs, source.file},
                                        {u"line"_qs, number},
                                        {u"kind"_qs, u"read"_qs},
                                        {u"name"_qs, variable},
                                        {u"from"_qs, publisherOf.value(variable)},
                                        {u"text"_qs, line.trimmed()}}));
            }
        }
    }
    // Needed because the nodes were added by round, all sources before the reads and writes;
    // sorting brings them together by file and line.
    sortByFileAndLine(nodes);
    Value extra = Value::map();
    const std::optional<QString> schema = project.inside(u"data/records/schema.quorl"_qs);
    // The path is named only if it lies inside the project and the file can be read. An empty but
    // readable schema still counts; otherwise the value is null.
    put(extra, u"schema"_qs,
        schema && project.read(*schema) ? Value(u"data/records/schema.quorl"_qs) : Value());
    return LensTool::answer(u"data"_qs, std::move(nodes), extra);
}

} // namespace quorl::lenses
