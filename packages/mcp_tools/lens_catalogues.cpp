// The lenses that cross the sources with the project's catalogues: strings, theme and refs.

#include "base/value_map.h"
#include "mcp_tools/lens_tool.h"
#include "mcp_tools/md.h"
#include "mcp_tools/source_scan.h"
#include "mcp_tools/strings_catalog.h"
#include "mcp_tools/theme_catalog.h"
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

using Source = std::pair<QString, QString>;

// Pairs each project-relative path with the file's text. A file that cannot be read is skipped
// without an error, so its uses are absent from the lens.
std::vector<Source> readSources(const ProjectFiles& project)
{
    std::vector<Source> sources;
    for (const QString& file : project.quorlFiles()) {
        if (std::optional<QString> text = project.read(file))
            sources.emplace_back(project.relative(file), std::move(*text));
    }
    return sources;
}

// A QSet has no dependable iteration order; sorting gives the same reply for the same project.
QStringList sorted(const QSet<QString>& names)
{
    QStringList list(names.begin(), names.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Expects a trimmed line, because two of the patterns are anchored at its start. The first match
// decides, so a line that begins with AppRoute and also calls navigator.show( is a route. A line
// such as "/create": 2, with the path in quotes, is a route-tab-map.
QString refKind(const QString& line)
{
    static const QRegularExpression route(uR"(^AppRoute\b)"_qs);
    static const QRegularExpression tabMap(uR"("/\w+"\s*:\s*\d)"_qs);
    static const QRegularExpression tabLabel(uR"(label:\$strings\.)"_qs);
    static const QRegularExpression macroOrVar(uR"(^[@$][A-Za-z_]\w*)"_qs);
    if (route.match(line).hasMatch())
        return u"route"_qs;
    if (line.contains(u"navigator.show("))
        return u"navigate"_qs;
    if (tabMap.match(line).hasMatch())
        return u"route-tab-map"_qs;
    if (tabLabel.match(line).hasMatch())
        return u"tab-label"_qs;
    if (macroOrVar.match(line).hasMatch())
        return u"macro-or-var"_qs;
    return u"other"_qs;
}

// Only the fallback kind counts as unproven. The fixed kinds that refs gives to catalogue and
// theme hits are therefore marked as proven too.
QString noteOf(const QString& kind)
{
    return kind == u"other" ? u"co-occurrence (not a proven binding)"_qs : u"proven"_qs;
}

// The kind also settles the note. The layer is given only for hits in theme layers; the other
// callers pass none.
Value refNode(const SourceHit& hit, const QString& kind, const std::optional<QString>& layer)
{
    return object({{u"file"_qs, hit.file},
                   {u"line"_qs, hit.line},
                   {u"column"_qs, hit.column},
                   {u"kind"_qs, kind},
                   {u"layer"_qs, value_build::optionalText(layer)},
                   {u"text"_qs, hit.lineText.trimmed()},
                   {u"note"_qs, noteOf(kind)}});
}

} // namespace

// Collects the keys used in the sources and the keys declared in the catalogues, then reports the
// differences between the two sets next to the list of uses.
Value strings(const ProjectFiles& project)
{
    ValueList nodes;
    QSet<QString> used;
    for (const auto& [file, text] : readSources(project)) {
        for (const StringKeyUse& use : scanStringKeyUses(text, file)) {
            used.insert(use.key);
            nodes.push_back(object({{u"file"_qs, use.file},
                                    {u"line"_qs, use.line},
                                    {u"column"_qs, use.column},
                                    {u"kind"_qs, u"use"_qs},
                                    {u"name"_qs, use.key},
                                    {u"text"_qs, use.text}}));
        }
    }
    const std::vector<StringsCatalog> catalogs = loadStringsCatalogs(project);
    QStringList locales;
    // The union of the keys of all catalogues, whatever their locale. A key counts as declared as
    // soon as one locale has it; the gaps in the others are found below.
    QSet<QString> declared;
    for (const StringsCatalog& catalog : catalogs) {
        locales.append(catalog.locale);
        for (const auto& [key, text] : catalog.entries)
            declared.insert(key);
    }
    std::vector<std::pair<QString, QString>> missing;
    // Checks every catalogue against the union. If en holds title and save while ru holds only
    // title, the result is the pair ru and save.
    for (const StringsCatalog& catalog : catalogs) {
        for (const QString& key : declared) {
            if (!catalog.textOf(key))
                missing.emplace_back(catalog.locale, key);
        }
    }
    // Sorting by locale and then key also puts equal pairs side by side, which std::unique needs.
    // Equal pairs arise when two catalogues of the same locale lack the same key.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    ValueList missingItems;
    for (const auto& [locale, key] : missing)
        missingItems.push_back(object({{u"locale"_qs, locale}, {u"key"_qs, key}}));
    sortByFileAndLine(nodes);
    Value extra = Value::map();
    put(extra, u"locales"_qs, textList(locales));
    // With title and send used, and title and save declared, send is undeclared and save is
    // orphaned.
    put(extra, u"undeclared"_qs, textList(sorted(used - declared)));
    put(extra, u"orphaned"_qs, textList(sorted(declared - used)));
    put(extra, u"missing"_qs, Value::list(std::move(missingItems)));
    return LensTool::answer(u"strings"_qs, std::move(nodes), extra);
}

// Matches the theme tokens used in the sources with the layers that define them. Each use names
// its defining files, and the totals list tokens that are undefined or unused.
Value theme(const ProjectFiles& project)
{
    const std::vector<ThemeLayer> layers = loadThemeLayers(project);
    QStringList files;
    QSet<QString> defined;
    for (const ThemeLayer& layer : layers) {
        files.append(layer.file);
        for (const auto& [token, value] : layer.tokens)
            defined.insert(token);
    }
    // Project layers first: they win over a kit and are the ones to edit.
    const auto definersOf = [&](const QString& name) {
        // The pointers refer to elements of layers, which is const and outlives each use of them
        // here.
        std::vector<const ThemeLayer*> definers;
        for (const QString& kind : {u"project"_qs, u"kit"_qs}) {
            for (const ThemeLayer& layer : layers) {
                if (layer.layer == kind && layer.defines(name))
                    definers.push_back(&layer);
            }
        }
        return definers;
    };
    ValueList nodes;
    QSet<QString> used;
    for (const auto& [file, text] : readSources(project)) {
        for (const ThemeTokenUse& use : scanThemeTokenUses(text, file)) {
            // The set keeps the hoisted form of the name for the undefined and unused lists, while
            // the node below keeps the name as the source has it.
            used.insert(hoistThemeToken(use.name));
            const std::vector<const ThemeLayer*> definers = definersOf(use.name);
            QStringList definedIn;
            for (const ThemeLayer* layer : definers)
                definedIn.append(layer->file);
            nodes.push_back(
                object({{u"file"_qs, use.file},
                        {u"line"_qs, use.line},
                        {u"column"_qs, use.column},
                        {u"kind"_qs, u"use"_qs},
                        {u"name"_qs, use.name},
                        {u"definedIn"_qs, definers.empty() ? Value() : textList(definedIn)},
                        {u"layer"_qs, definers.empty() ? Value() : Value(definers.front()->layer)},
                        {u"text"_qs, use.text}}));
        }
    }
    sortByFileAndLine(nodes);
    // Works on the set of used names, so a token used in many places is tested once and listed at
    // most once.
    QSet<QString> undefined;
    for (const QString& name : used) {
        const bool anyDefines = std::any_of(layers.begin(), layers.end(),
                                            [&](const ThemeLayer& l) { return l.defines(name); });
        if (!anyDefines)
            undefined.insert(name);
    }
    Value extra = Value::map();
    put(extra, u"layers"_qs, textList(files));
    put(extra, u"undefined"_qs, textList(sorted(undefined)));
    put(extra, u"unused"_qs, textList(sorted(defined - used)));
    return LensTool::answer(u"theme"_qs, std::move(nodes), extra);
}

// Finds the query in the sources, the string catalogues and the theme layers, and returns all hits
// as one list with the proven ones first.
Value refs(const ProjectFiles& project, const Value& args)
{
    // A missing query and one made only of blanks both end up empty here and get the same error.
    const QString query = tool_args::text(args, u"query").value_or(QString()).trimmed();
    if (query.isEmpty()) {
        return mdErrorResult(u"quorl_lens refs: `query` is required (the identifier/route/value to "
                             u"close over)."_qs);
    }
    // Counted after trimming: "id" is refused, "tab" is accepted.
    if (query.size() < 3) {
        return mdErrorResult(
            u"quorl_lens refs: `"_qs + query +
            u"` is too broad to close over. Pass the actual identifier, route or value (e.g. "
            u"`citySochi`, `/create`). To find ONE place to edit use `quorl_locate`; for the whole "
            u"navigation surface use `category: navigation`.");
    }
    const QString needle = lowerSameLength(query);
    ValueList nodes;
    for (const auto& [file, text] : readSources(project)) {
        // Trimmed before it is classified, so that an indented AppRoute line still matches the
        // pattern anchored at the line start.
        for (const SourceHit& hit : scanSource(text, needle, file, true))
            nodes.push_back(refNode(hit, refKind(hit.lineText.trimmed()), std::nullopt));
    }
    // Hits in catalogues and layers get their kind from the place where they were found, so their
    // lines do not pass through refKind.
    for (const StringsCatalog& catalog : loadStringsCatalogs(project)) {
        for (const SourceHit& hit : scanSource(catalog.source, needle, catalog.file, true))
            nodes.push_back(refNode(hit, u"string-catalog"_qs, std::nullopt));
    }
    for (const ThemeLayer& layer : loadThemeLayers(project)) {
        for (const SourceHit& hit : scanSource(layer.text, needle, layer.file, true))
            nodes.push_back(refNode(hit, u"theme-layer"_qs, layer.layer));
    }
    sortByFileAndLine(nodes);
    // Moves the unproven hits to the end while both groups keep their order by file and line. It
    // has to come after the sort and before the cut, so that the cut drops unproven hits first.
    std::stable_partition(nodes.begin(), nodes.end(), [](const Value& node) {
        return tool_args::fieldText(node, u"kind") != u"other";
    });
    // Taken before the list is cut, so the reply can state how many hits there were. The keys
    // truncated and total appear only when something was cut.
    const std::size_t total = nodes.size();
    Value extra = Value::map();
    put(extra, u"query"_qs, query);
    if (total > std::size_t(LensTool::kMaxRefs)) {
        nodes.resize(std::size_t(LensTool::kMaxRefs));
        put(extra, u"truncated"_qs, true);
        put(extra, u"total"_qs, std::int64_t(total));
    }
    return LensTool::answer(u"refs"_qs, std::move(nodes), extra);
}

} // namespace quorl::lenses
