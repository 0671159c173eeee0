/*
 * Finds where a piece of text comes from in a project and answers with ranked places, translation
 * key and theme token sections, or near misses. A call reads the project's files once into a
 * snapshot, then runs a pass over sources, string catalogues, theme layers and data, first with
 * the exact scanner and, if that finds nothing, with the relaxed one. Records and the running
 * preview are asked only when both passes come back empty, and suggestions are worked out only
 * when those add nothing either. The matches share one list, which is sorted, cut to a cap and put
 * into a result map for render.
 */
#include "mcp_tools/locate_tool.h"

#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/source_scan.h"
#include "mcp_tools/strings_catalog.h"
#include "mcp_tools/text_match.h"
#include "mcp_tools/theme_catalog.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/value_build.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

using value_build::object;
using value_build::optionalText;
using value_build::textList;

// The order of this list is the ranking of the reply: a kind's index is its rank, so moving an
// entry changes which matches come first and which survive the cut. A new kind has to be added
// here as well.
const QStringList& kindRanks()
{
    static const QStringList kinds{u"declaration"_qs, u"code"_qs,      u"string-use"_qs,
                                   u"string"_qs,      u"theme-use"_qs, u"theme"_qs,
                                   u"data"_qs,        u"runtime"_qs,   u"record"_qs};
    return kinds;
}

// One found place, in one shape for every kind. The optional fields stay unset unless the kind has
// them: a string match has key and locale, a record match has collection and field.
struct Match {
    QString file;
    // Stays 0 for matches with no source position, such as records.
    int line = 0;
    int column = 0;
    QString kind;
    QString text;
    QString lineText;
    std::optional<QString> valueText, key, locale, value, token, layer, collection, recordId, field,
        elementId;

    // Gives 1 for "code" and 5 for "theme". A kind not in the list gives -1 and would sort ahead
    // of everything.
    [[nodiscard]] int rank() const { return int(kindRanks().indexOf(kind)); }

    // These names are the contract with render, which looks the fields up by the same text.
    [[nodiscard]] Value toJson() const
    {
        return object({{u"file"_qs, file},
                       {u"line"_qs, line},
                       {u"column"_qs, column},
                       {u"kind"_qs, kind},
                       {u"text"_qs, text},
                       {u"lineText"_qs, lineText},
                       {u"valueText"_qs, optionalText(valueText)},
                       {u"key"_qs, optionalText(key)},
                       {u"locale"_qs, optionalText(locale)},
                       {u"value"_qs, optionalText(value)},
                       {u"token"_qs, optionalText(token)},
                       {u"layer"_qs, optionalText(layer)},
                       {u"collection"_qs, optionalText(collection)},
                       {u"recordId"_qs, optionalText(recordId)},
                       {u"field"_qs, optionalText(field)},
                       {u"elementId"_qs, optionalText(elementId)}});
    }
};

// Copies what every scanner hit has; the caller adds the fields particular to its kind.
Match matchOf(const SourceHit& hit, const QString& kind)
{
    Match match;
    match.file = hit.file;
    match.line = hit.line;
    match.column = hit.column;
    match.kind = kind;
    match.text = hit.matchedText;
    match.lineText = hit.lineText;
    return match;
}

// One entry of a section's `uses` list. The reply builds its "read at" places from `file` and
// `line`.
Value useJson(const QString& file, int line, int column, const QString& text)
{
    return object(
        {{u"file"_qs, file}, {u"line"_qs, line}, {u"column"_qs, column}, {u"text"_qs, text}});
}

// One pass's findings.
struct PassResult {
    // Goes into the ranked table, while the two lists below become sections with one entry for
    // each key or token found.
    std::vector<Match> matches;
    ValueList strings;
    ValueList theme;
};

// What one call reads, read once: the sources, the catalogues, the theme layers and the data.
class ProjectSnapshot {
public:
    // Reads everything up front, so the exact pass, the relaxed pass and the suggestions all work
    // on the same texts without going back to disk. A file that cannot be read is left out without
    // an error.
    ProjectSnapshot(const ProjectFiles& project, const std::optional<QString>& pathArg)
        : m_project(project)
    {
        for (const QString& file : project.quorlFiles()) {
            if (std::optional<QString> text = project.read(file))
                m_sources.push_back({project.relative(file), std::move(*text)});
        }
        // A path that does not resolve or cannot be read leaves m_target empty, and runPass then
        // scans all sources as if no path had been given.
        if (pathArg) {
            if (const std::optional<QString> target = project.resolve(*pathArg)) {
                if (std::optional<QString> text = project.read(*target))
                    m_target = std::pair{project.relative(*target), std::move(*text)};
            }
        }
        m_catalogs = loadStringsCatalogs(project);
        m_layers = loadThemeLayers(project);
        for (const QString& file : project.dataFilesDeep()) {
            // Strings and theme files have their own passes. Keeping them here as well would
            // report the same line twice, once as "string" or "theme" and once as "data".
            if (file.startsWith(u"data/strings/") || file.startsWith(u"data/theme/"))
                continue;
            const std::optional<QString> resolved = project.resolve(file);
            if (!resolved)
                continue;
            if (std::optional<QString> text = project.read(*resolved))
                m_data.push_back({file, std::move(*text)});
        }
    }

    using Source = std::pair<QString, QString>;
    // In each pair the first text is the path that matches report and the second is the whole
    // content of the file.
    [[nodiscard]] const std::vector<Source>& sources() const { return m_sources; }
    [[nodiscard]] const std::optional<Source>& target() const { return m_target; }
    [[nodiscard]] const std::vector<StringsCatalog>& catalogs() const { return m_catalogs; }
    [[nodiscard]] const std::vector<ThemeLayer>& layers() const { return m_layers; }
    [[nodiscard]] const std::vector<Source>& data() const { return m_data; }

private:
    const ProjectFiles& m_project;
    std::vector<Source> m_sources;
    std::optional<Source> m_target;
    std::vector<StringsCatalog> m_catalogs;
    std::vector<ThemeLayer> m_layers;
    std::vector<Source> m_data;
};

// Adds a match for each hit in `files`, as a "declaration" or as "code" depending on the line it
// is on.
void scanFiles(const std::vector<ProjectSnapshot::Source>& files, const QString& query,
               SourceScanner scanner, std::vector<Match>& matches)
{
    // Accepts indentation, then @ or $, a name and a colon. "  @city: 3" is a declaration, while
    // "city: 3" is code.
    static const QRegularExpression declPattern(uR"(^\s*[@$][A-Za-z_]\w*\s*:)"_qs);
    for (const auto& [file, text] : files) {
        for (const SourceHit& hit : scanner(text, query, file, false)) {
            // Judged on the whole line, so a hit inside the value of "@city: Paris" counts as a
            // declaration too.
            const bool declaration = declPattern.match(hit.lineText).hasMatch();
            Match match = matchOf(hit, declaration ? u"declaration"_qs : u"code"_qs);
            if (declaration) {
                // Cuts at the first colon only, so "@time: 10:30" gives "10:30". A declaration
                // with nothing after its colon leaves valueText unset.
                const QString after = hit.lineText.mid(hit.lineText.indexOf(u':') + 1).trimmed();
                if (!after.isEmpty())
                    match.valueText = after;
            }
            matches.push_back(std::move(match));
        }
    }
}

// Works in three steps: find the keys whose catalogue lines match, find where the sources read
// those keys, then build one section for each key. This leads from a text on screen to its
// translation and on to the code that shows it.
void locateInStrings(const ProjectSnapshot& snapshot, const QString& query, SourceScanner scanner,
                     PassResult& pass)
{
    QStringList foundKeys;
    QHash<QString, QStringList> matchedLocales;
    for (const StringsCatalog& catalog : snapshot.catalogs()) {
        // The catalogue maps keys to lines, but a hit knows only its line, so the map is turned
        // round for each catalogue.
        QHash<int, QString> keyOfLine;
        for (auto it = catalog.keyLines.constBegin(); it != catalog.keyLines.constEnd(); ++it)
            keyOfLine.insert(it.value(), it.key());
        // The raw catalogue text is scanned, so a query can hit the key itself as well as its
        // translation. Hits on lines that hold no key are dropped below.
        for (const SourceHit& hit : scanner(catalog.source, query, catalog.file, true)) {
            const auto key = keyOfLine.constFind(hit.line);
            if (key == keyOfLine.constEnd())
                continue;
            if (!foundKeys.contains(*key))
                foundKeys.append(*key);
            // One key may be hit in several catalogues, or several times in one; each locale is
            // noted once.
            QStringList& locales = matchedLocales[*key];
            if (!locales.contains(catalog.locale))
                locales.append(catalog.locale);
            Match match = matchOf(hit, u"string"_qs);
            match.key = *key;
            match.locale = catalog.locale;
            if (const QString* text = catalog.textOf(*key))
                match.value = *text;
            pass.matches.push_back(std::move(match));
        }
    }
    // Without a key there is nothing to trace, and the scan of all sources for uses is saved.
    if (foundKeys.isEmpty())
        return;
    // Taken from all sources even when the call named a path, since a key may be read in any of
    // them.
    std::vector<StringKeyUse> uses;
    for (const auto& [file, text] : snapshot.sources()) {
        for (StringKeyUse& use : scanStringKeyUses(text, file)) {
            if (foundKeys.contains(use.key))
                uses.push_back(std::move(use));
        }
    }
    // Groups the uses by key in order of first appearance: uses of a, b, a come out as a, a, b.
    // The final sort is stable, so this order still decides between matches on the same line.
    QStringList keysByFirstUse;
    for (const StringKeyUse& use : uses) {
        if (!keysByFirstUse.contains(use.key))
            keysByFirstUse.append(use.key);
    }
    for (const QString& key : keysByFirstUse) {
        for (const StringKeyUse& use : uses) {
            if (use.key != key)
                continue;
            Match match;
            match.file = use.file;
            match.line = use.line;
            match.column = use.column;
            match.kind = u"string-use"_qs;
            // The line in the source holds the key and not the text that was looked for, so the
            // key is reported as the matched text.
            match.text = key;
            match.lineText = use.text;
            match.key = key;
            pass.matches.push_back(std::move(match));
        }
    }
    // Sorted so that the sections come out in the same order whichever catalogue was hit first.
    QStringList sorted = foundKeys;
    std::sort(sorted.begin(), sorted.end());
    for (const QString& key : sorted) {
        Value values = Value::map();
        ValueList catalogLines;
        // Goes through all catalogues, not just those that matched, so the section shows every
        // locale that has the key and its text there.
        for (const StringsCatalog& catalog : snapshot.catalogs()) {
            if (const QString* text = catalog.textOf(key))
                value_build::put(values, catalog.locale, *text);
            // Checked apart from the text: a catalogue without a recorded line for the key can
            // still give its value but gets no place in the list.
            if (catalog.keyLines.contains(key)) {
                catalogLines.push_back(object({{u"locale"_qs, catalog.locale},
                                               {u"file"_qs, catalog.file},
                                               {u"line"_qs, catalog.keyLines.value(key)}}));
            }
        }
        ValueList keyUses;
        for (const StringKeyUse& use : uses) {
            if (use.key == key)
                keyUses.push_back(useJson(use.file, use.line, use.column, use.text));
        }
        pass.strings.push_back(object({{u"key"_qs, key},
                                       {u"matchedLocales"_qs, textList(matchedLocales.value(key))},
                                       {u"values"_qs, values},
                                       {u"catalog"_qs, Value::list(std::move(catalogLines))},
                                       {u"uses"_qs, Value::list(std::move(keyUses))}}));
    }
}

// The same three steps as for strings, with theme layers in place of catalogues and tokens in
// place of keys.
void locateInTheme(const ProjectSnapshot& snapshot, const QString& query, SourceScanner scanner,
                   PassResult& pass)
{
    QStringList foundTokens;
    QHash<QString, QSet<QString>> matchedFiles;
    for (const ThemeLayer& layer : snapshot.layers()) {
        QHash<int, QString> tokenOfLine;
        for (const auto& [token, value] : layer.tokens) {
            const auto line = layer.lines.constFind(token);
            // If several tokens share a line, the first in the layer's order keeps it, and a hit
            // on that line is credited to that token alone.
            if (line != layer.lines.constEnd() && !tokenOfLine.contains(*line))
                tokenOfLine.insert(*line, token);
        }
        for (const SourceHit& hit : scanner(layer.text, query, layer.file, true)) {
            const auto token = tokenOfLine.constFind(hit.line);
            if (token == tokenOfLine.constEnd())
                continue;
            if (!foundTokens.contains(*token))
                foundTokens.append(*token);
            // Remembers the file and not the layer name, so two files with the same layer name are
            // marked as matched separately.
            matchedFiles[*token].insert(layer.file);
            Match match = matchOf(hit, u"theme"_qs);
            match.value = layer.valueOf(*token);
            match.token = *token;
            match.layer = layer.layer;
            pass.matches.push_back(std::move(match));
        }
    }
    if (foundTokens.isEmpty())
        return;
    std::vector<ThemeTokenUse> uses;
    for (const auto& [file, text] : snapshot.sources()) {
        for (ThemeTokenUse& use : scanThemeTokenUses(text, file)) {
            // Sources may write a token under another name than the layers do. Each use is put
            // through hoistThemeToken before it is compared; comparing the raw name could miss
            // such uses.
            if (foundTokens.contains(hoistThemeToken(use.name)))
                uses.push_back(std::move(use));
        }
    }
    // Groups uses by the converted name, so different spellings of one token stay together.
    QStringList tokensByFirstUse;
    for (const ThemeTokenUse& use : uses) {
        const QString looked = hoistThemeToken(use.name);
        if (!tokensByFirstUse.contains(looked))
            tokensByFirstUse.append(looked);
    }
    for (const QString& token : tokensByFirstUse) {
        for (const ThemeTokenUse& use : uses) {
            if (hoistThemeToken(use.name) != token)
                continue;
            Match match;
            match.file = use.file;
            match.line = use.line;
            match.column = use.column;
            match.kind = u"theme-use"_qs;
            match.text = use.name;
            match.lineText = use.text;
            // Keeps the name as written in the source, which is what a reader will find on that
            // line; the section below goes by the converted name.
            match.token = use.name;
            pass.matches.push_back(std::move(match));
        }
    }
    QStringList sorted = foundTokens;
    std::sort(sorted.begin(), sorted.end());
    for (const QString& token : sorted) {
        ValueList layers;
        // Lists each layer that defines the token, whether or not the query hit it, so that a
        // change can take in all its definitions.
        for (const ThemeLayer& layer : snapshot.layers()) {
            const std::optional<QString> value = layer.valueOf(token);
            if (!value)
                continue;
            const std::optional<int> line = layer.lineOf(token);
            layers.push_back(
                object({{u"layer"_qs, layer.layer},
                        {u"file"_qs, layer.file},
                        {u"line"_qs, line ? Value(*line) : Value()},
                        {u"value"_qs, *value},
                        {u"matched"_qs, matchedFiles.value(token).contains(layer.file)}}));
        }
        ValueList tokenUses;
        for (const ThemeTokenUse& use : uses) {
            if (hoistThemeToken(use.name) == token)
                tokenUses.push_back(useJson(use.file, use.line, use.column, use.text));
        }
        pass.theme.push_back(object({{u"token"_qs, token},
                                     {u"layers"_qs, Value::list(std::move(layers))},
                                     {u"uses"_qs, Value::list(std::move(tokenUses))}}));
    }
}

// Scans the remaining data files line by line; there is no tracing from here back to the sources.
void locateInData(const ProjectSnapshot& snapshot, const QString& query, SourceScanner scanner,
                  PassResult& pass)
{
    for (const auto& [file, text] : snapshot.data()) {
        for (const SourceHit& hit : scanner(text, query, file, true)) {
            Match match = matchOf(hit, u"data"_qs);
            // Worked out from the text of the hit's line alone, so it does not tell how deeply the
            // key is nested.
            match.key = firstJsonKey(hit.lineText);
            pass.matches.push_back(std::move(match));
        }
    }
}

// One full search of the snapshot with the given scanner, called once for exact and perhaps once
// more for relaxed matching.
PassResult runPass(const ProjectSnapshot& snapshot, const QString& query, SourceScanner scanner)
{
    PassResult pass;
    if (snapshot.target())
        scanFiles({*snapshot.target()}, query, scanner, pass.matches);
    // Falls back to all sources when there is no target or the target has no hit. This has to come
    // before the other passes, because they add to the same list and would make it look as if the
    // target had matched.
    if (pass.matches.empty())
        scanFiles(snapshot.sources(), query, scanner, pass.matches);
    // These three take no notice of the path, so a text that lives in a catalogue is found even
    // when the call named a source file.
    locateInStrings(snapshot, query, scanner, pass);
    locateInTheme(snapshot, query, scanner, pass);
    locateInData(snapshot, query, scanner, pass);
    return pass;
}

// Text of any value for comparing and showing. Null becomes the word "null", so callers that want
// to leave a null out must test for it first.
QString asText(const Value& value)
{
    if (value.isString())
        return value.toString();
    return value.isNull() ? u"null"_qs : valueToText(value);
}

// Searches the stored records through the handler and appends to `matches`. The result says
// whether the listing was answered, not whether something was found. The parameters are references
// held across suspensions, so the caller must keep them alive until the task is done.
Task<bool> locateInRecords(const ToolArgsHandler& handler, const QString& query,
                           std::vector<Match>& matches)
{
    if (!handler)
        co_return false;
    auto listing = handler(object({{u"action"_qs, u"list"_qs}}));
    const std::optional<Value> list = co_await std::move(listing);
    if (!list || tool_args::answerError(*list))
        co_return false;
    // Compares lower-case text as a plain substring, whichever scanner the file passes used last.
    const QString needle = lowerSameLength(query);
    for (const Value& collection : tool_args::fieldList(*list, u"collections")) {
        // A collection may be listed as a map with a `name` or as the bare name.
        const QString name =
            collection.isMap() ? tool_args::fieldText(collection, u"name") : asText(collection);
        auto reading = handler(object({{u"action"_qs, u"read"_qs}, {u"collection"_qs, name}}));
        const std::optional<Value> read = co_await std::move(reading);
        // One collection that cannot be read is passed over, and the others are still searched.
        if (!read)
            continue;
        for (const Value& record : tool_args::fieldList(*read, u"records")) {
            if (!record.isMap())
                continue;
            const Value id = record.toMap()->value(Value(u"id"));
            // Looks at every field, the id included, and adds one match for each that contains the
            // query: a record with the text in two fields gives two matches.
            for (const auto& [field, value] : *record.toMap()) {
                const QString text = asText(value);
                if (!lowerSameLength(text).contains(needle))
                    continue;
                Match match;
                match.file = u"records/"_qs + name;
                match.kind = u"record"_qs;
                match.text = text;
                match.lineText = text;
                match.collection = name;
                if (!id.isNull())
                    match.recordId = asText(id);
                match.field = asText(field);
                matches.push_back(std::move(match));
            }
        }
    }
    co_return true;
}

// Searches the texts the running preview shows, under the same rules as locateInRecords: it
// returns whether the preview answered, and its references must outlive the task.
Task<bool> locateInRuntime(const ToolQueryHandler& handler, const QString& query,
                           std::vector<Match>& matches)
{
    if (!handler)
        co_return false;
    auto asking = handler();
    const std::optional<Value> reply = co_await std::move(asking);
    if (!reply || tool_args::answerError(*reply))
        co_return false;
    // Places already reported, as "file:line". A list that draws twenty nodes from one source line
    // then adds one match instead of twenty.
    QSet<QString> seen;
    for (const Match& match : matches)
        seen.insert(match.file + u':' + QString::number(match.line));
    const QString needle = lowerSameLength(query);
    for (const Value& node : tool_args::fieldList(*reply, u"nodes")) {
        if (!node.isMap())
            continue;
        const Value text = tool_args::field(node, u"resolvedText");
        if (!text.isString() || !lowerSameLength(text.toString()).contains(needle))
            continue;
        const Value file = tool_args::field(node, u"file");
        const Value line = tool_args::field(node, u"line");
        const Value column = tool_args::field(node, u"column");
        // Only a node with both file and line can be recognised as a repeat; those without a full
        // position are each kept.
        if (!file.isNull() && !line.isNull()) {
            const QString key = asText(file) + u':' + asText(line);
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        Match match;
        // A node without a source file still gets an entry, under the name "preview", and a
        // missing line or column becomes 0.
        match.file = file.isNull() ? u"preview"_qs : asText(file);
        match.line = line.isNumber() ? int(line.toNumber()) : 0;
        match.column = column.isNumber() ? int(column.toNumber()) : 0;
        match.kind = u"runtime"_qs;
        match.text = text.toString();
        match.lineText = text.toString();
        const Value id = tool_args::field(node, u"id");
        if (!id.isNull())
            match.elementId = asText(id);
        matches.push_back(std::move(match));
    }
    co_return true;
}

// How close the query is to a candidate: its best similarity with the whole text or a word.
// The candidate is normalised once; its words are those of the normal form, each trimmed as the
// normal form of a word alone would be.
double closeness(const TrigramSet& query, const QString& candidate, double floor)
{
    const QString normal = normalizeForMatch(candidate);
    // `floor` serves only to skip work. A result below it may be lower than the true best, so
    // callers may use it only to reject the candidate.
    double best = query.similarity(TrigramSet::ofNormal(normal));
    const double n = double(query.size());
    for (const QStringView raw : QStringView(normal).split(u' ', Qt::SkipEmptyParts)) {
        // A full score cannot be beaten, so the remaining words need no look.
        if (best >= 1)
            break;
        const QStringView word = trimEdgePunctuation(raw);
        // A word of m trigrams at most (its length + 1) shares at most m with the query; while
        // m <= n the score can reach no more than 2m / (n + m), so a short word that cannot
        // beat what is already found, or the floor, is not measured.
        const double m = double(word.size() + 1);
        // With n = 10 and a floor of 0.45, a one-letter word has m = 2 and reaches at most 4/12 =
        // 0.33, so it is skipped; a two-letter word has m = 3 and could reach 6/13 = 0.46, so it
        // is measured unless something better was already found.
        if (m <= n && 2 * m / (n + m) < std::max(best, floor))
            continue;
        best = std::max(best, query.similarity(TrigramSet::ofNormal(word)));
    }
    return best;
}

// Near misses for a query that matched nowhere: catalogue texts and source lines that score at
// least the threshold, best first and cut to kMaxSuggestions.
ValueList suggest(const ProjectSnapshot& snapshot, const QString& queryText)
{
    constexpr double kThreshold = 0.45;
    // Built once and reused for all candidates, as only the other side of the comparison changes.
    const TrigramSet query(queryText);
    std::vector<std::pair<double, Value>> kept;
    // Stores the exact score for sorting and a rounded one for the reply, so 0.4567 is shown as
    // 0.46 but still ranks above 0.4561.
    const auto keep = [&](double score, std::initializer_list<std::pair<QString, Value>> fields) {
        Value suggestion = object(fields);
        value_build::put(suggestion, u"score"_qs, std::round(score * 100) / 100);
        kept.emplace_back(score, std::move(suggestion));
    };
    for (const StringsCatalog& catalog : snapshot.catalogs()) {
        for (const auto& [key, text] : catalog.entries) {
            const double score = closeness(query, text, kThreshold);
            if (score < kThreshold)
                continue;
            const auto line = catalog.keyLines.constFind(key);
            // The line is null when the catalogue has none for the key; the reply then names the
            // file alone.
            keep(score, {{u"file"_qs, catalog.file},
                         {u"line"_qs, line == catalog.keyLines.constEnd() ? Value() : Value(*line)},
                         {u"text"_qs, text},
                         {u"key"_qs, key},
                         {u"locale"_qs, catalog.locale}});
        }
    }
    for (const auto& [file, text] : snapshot.sources()) {
        int number = 0;
        for (const QStringView raw : QStringView(text).split(u'\n')) {
            // Counted before any line is skipped, so blank lines and comments do not shift the
            // numbers, which start at 1.
            ++number;
            const QString line = raw.trimmed().toString();
            // Blank lines have nothing to compare, and a line that is only a comment is not text a
            // user would see.
            if (line.isEmpty() || line.startsWith(u"//"))
                continue;
            const double score = closeness(query, line, kThreshold);
            if (score >= kThreshold)
                keep(score, {{u"file"_qs, file}, {u"line"_qs, number}, {u"text"_qs, line}});
        }
    }
    // Stable, so with equal scores catalogue entries stay ahead of source lines, because they were
    // added first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    ValueList suggestions;
    for (std::size_t i = 0; i < kept.size() && i < std::size_t(LocateTool::kMaxSuggestions); ++i)
        suggestions.push_back(kept[i].second);
    return suggestions;
}

} // namespace

// Runs one call from arguments to Markdown. `tool` and `args` are taken by value so that the
// coroutine owns them while it waits for the records and the preview.
Task<Value> LocateTool::run(LocateTool tool, Value args)
{
    // Trimmed before the test, so a query of nothing but spaces is refused like a missing one.
    const QString query = tool_args::text(args, u"query").value_or(QString()).trimmed();
    const std::optional<QString> pathArg = tool_args::nonBlankText(args, u"path");
    if (query.isEmpty())
        co_return mdErrorResult(u"locate: `query` is required."_qs);

    // Must be declared before the snapshot, which keeps a reference to it, and so is also
    // destroyed after it.
    const ProjectFiles project = tool.m_settings.project();
    const ProjectSnapshot snapshot(project, pathArg);

    PassResult pass = runPass(snapshot, query, &scanSource);
    QString mode = u"exact"_qs;
    // The relaxed pass replaces the first result as a whole. Nothing is lost, since a pass with no
    // matches has no string or theme sections either.
    if (pass.matches.empty()) {
        pass = runPass(snapshot, query, &scanSourceRelaxed);
        mode = u"relaxed"_qs;
    }
    // Only the matches are moved out; the sections stay in `pass` and are added to the result
    // further down.
    std::vector<Match> matches = std::move(pass.matches);

    QStringList scanned{u"quorl"_qs, u"strings"_qs, u"theme"_qs, u"data"_qs};
    if (matches.empty()) {
        // Awaited one after the other because both append to the same list, and the preview pass
        // reads that list to see which places are already taken.
        auto records = locateInRecords(tool.m_records, query, matches);
        if (co_await std::move(records))
            scanned.append(u"records"_qs);
        auto runtime = locateInRuntime(tool.m_runtime, query, matches);
        if (co_await std::move(runtime))
            scanned.append(u"runtime"_qs);
    } else {
        if (tool.m_records)
            scanned.append(u"records"_qs);
        if (tool.m_runtime)
            scanned.append(u"runtime"_qs);
    }
    // Goes by whether a handler was given at all, as without one that place can never be searched.
    QStringList notScanned;
    if (!tool.m_records)
        notScanned.append(u"records"_qs);
    if (!tool.m_runtime)
        notScanned.append(u"runtime"_qs);

    ValueList suggestions;
    // Asked last, since it compares the query with every catalogue text and source line, and near
    // misses are of use only when there is no real match.
    if (matches.empty())
        suggestions = suggest(snapshot, query);

    // Orders by kind, then file, then line: a declaration in z comes before code in a. The column
    // is not compared; hits on one line keep the order they were found in.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.rank() != b.rank())
            return a.rank() < b.rank();
        if (a.file != b.file)
            return a.file < b.file;
        return a.line < b.line;
    });
    // Taken before the cut, so that the reply can say how many matches there were. Cutting after
    // the sort drops the lowest ranks first.
    const std::size_t total = matches.size();
    const bool truncated = total > std::size_t(kMaxMatches);
    if (truncated)
        matches.resize(std::size_t(kMaxMatches));

    Value result = Value::map();
    value_build::put(result, u"query"_qs, query);
    value_build::put(result, u"count"_qs, std::int64_t(matches.size()));
    // With no matches the mode goes back to "exact", as there is no loosely matched line to warn
    // about.
    value_build::put(result, u"matchMode"_qs, matches.empty() ? u"exact"_qs : mode);
    // Both fields appear only after a cut, so their absence means that the list is complete.
    if (truncated) {
        value_build::put(result, u"truncated"_qs, true);
        value_build::put(result, u"total"_qs, std::int64_t(total));
    }
    value_build::put(result, u"scanned"_qs, textList(scanned));
    if (!notScanned.isEmpty())
        value_build::put(result, u"notScanned"_qs, textList(notScanned));
    ValueList matchJson;
    for (const Match& match : matches)
        matchJson.push_back(match.toJson());
    value_build::put(result, u"matches"_qs, Value::list(std::move(matchJson)));
    // The optional lists are written only when they hold something. They are not subject to the
    // cap, so a section may name places that were cut from the table.
    if (!pass.strings.empty())
        value_build::put(result, u"strings"_qs, Value::list(std::move(pass.strings)));
    if (!pass.theme.empty())
        value_build::put(result, u"theme"_qs, Value::list(std::move(pass.theme)));
    if (!suggestions.empty())
        value_build::put(result, u"suggestions"_qs, Value::list(std::move(suggestions)));
    co_return mdResult(render(result));
}

} // namespace quorl
