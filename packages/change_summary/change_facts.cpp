/*
 * Builds the facts about one changed file. The path gives the category, and the two texts then
 * decide the shape: a zero character makes the change binary, two JSON objects are compared key by
 * key, and anything else goes through a line diff. The object comparison flattens both sides to
 * dotted key paths and compares the encoded values.
 */
#include "change_summary/change_facts.h"

#include "change_summary/json_object.h"
#include "change_summary/line_diff.h"
#include "change_summary/path_extension.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace quorl {

// The first match wins, so the order matters: data/theme/a.json would also fit the later "data"
// rule, and a dot segment makes a path hidden whatever else it matches. Extensions are compared in
// lower case, but the directory prefixes must match in case.
QString categoryOfPath(QStringView rawPath)
{
    QString path = rawPath.toString();
    path.replace(u'\\', u'/');
    // The segments are views into path, which must not change during the loop. "." and ".." start
    // with a dot too and count as hidden.
    for (QStringView segment : QStringView(path).split(u'/')) {
        if (segment.startsWith(u'.'))
            return u"hidden"_qs;
    }
    if (path == u"project.json")
        return u"project"_qs;
    if (path == u"brandkit.json")
        return u"brandkit"_qs;
    const QString ext = lowerExtensionOf(path);
    if (path.startsWith(u"quorl/") && ext == u".quorl")
        return u"screens"_qs;
    if (path.startsWith(u"data/strings/") && ext == u".arb")
        return u"translations"_qs;
    if (path.startsWith(u"data/theme/") && ext == u".json")
        return u"theme"_qs;
    if (path.startsWith(u"data/images/") || path.startsWith(u"data/icons/"))
        return u"assets"_qs;
    if (path.startsWith(u"data/") && ext == u".json")
        return u"data"_qs;
    if (ext == u".md")
        return u"docs"_qs;
    return u"other"_qs;
}

namespace {

using FlatEntries = std::vector<std::pair<QString, Value>>;

// Nested non-empty objects become dotted key paths; every other value is a leaf.
void flattenDotted(const ValueMap& object, const QString& prefix, FlatEntries& out)
{
    // For example, {"a":{"b":1,"c":{}}} gives a.b with 1 and a.c with {}. Keeping an empty object
    // as a leaf lets its arrival or removal show up as a change.
    for (const auto& [key, value] : object) {
        const QString path = prefix.isEmpty() ? key.toString() : prefix + u'.' + key.toString();
        if (value.isMap() && !value.toMap()->empty())
            flattenDotted(*value.toMap(), path, out);
        else
            out.emplace_back(path, value);
    }
}

// A value that cannot be encoded yields an empty text, so the comparison goes on without an error.
QString compactJson(const Value& value)
{
    Result<QString> text = encodeJson(value);
    return text ? *text : QString();
}

ChangeFacts objectShape(ChangeFacts facts, const ValueMap& oldObject, const ValueMap& newObject)
{
    FlatEntries oldEntries;
    FlatEntries newEntries;
    flattenDotted(oldObject, {}, oldEntries);
    flattenDotted(newObject, {}, newEntries);
    QHash<QString, QString> oldJson;
    for (const auto& [path, value] : oldEntries)
        oldJson.insert(path, compactJson(value));
    QSet<QString> newPaths;
    QStringList added;
    QStringList changed;
    QStringList removed;
    for (const auto& [path, value] : newEntries) {
        newPaths.insert(path);
        // Paths under a top-level key that starts with "@", which holds metadata in ARB files, are
        // neither counted nor listed. The test looks only at the start of the whole path, so a.@b
        // still counts.
        if (path.startsWith(u'@'))
            continue;
        auto old = oldJson.constFind(path);
        if (old == oldJson.constEnd())
            added << path;
        else if (*old != compactJson(value))
            changed << path;
    }
    for (const auto& entry : oldEntries) {
        if (!entry.first.startsWith(u'@') && !newPaths.contains(entry.first))
            removed << entry.first;
    }
    facts.keysAdded = int(added.size());
    facts.keysChanged = int(changed.size());
    facts.keysRemoved = int(removed.size());
    // The counts above are taken before this cut. With 6 keys added and 5 changed, the list holds
    // the 6 added and 2 changed ones, but the counts stay 6 and 5.
    facts.keys = (added + changed + removed).mid(0, kFactsMaxKeys);
    return facts;
}

// One line budget is shared by the hunks, and removed lines come first within a hunk. A first hunk
// with 12 removed lines therefore uses it up, and its added lines do not appear.
QString excerptOf(const LineDiff& diff)
{
    QString excerpt;
    int budget = kFactsExcerptLines;
    for (const DiffHunk& hunk : diff.hunks) {
        if (budget <= 0)
            break;
        for (const QString& line : hunk.removed) {
            if (budget <= 0)
                break;
            excerpt += u"- " + line + u'\n';
            --budget;
        }
        for (const QString& line : hunk.added) {
            if (budget <= 0)
                break;
            excerpt += u"+ " + line + u'\n';
            --budget;
        }
    }
    // Besides the last line feed this trims blanks of the final diff line, so an added empty line
    // at the end shrinks from "+ " to "+".
    qsizetype end = excerpt.size();
    while (end > 0 && excerpt[end - 1].isSpace())
        --end;
    excerpt.truncate(end);
    return excerpt;
}

// An absent text is not binary, so added and deleted files are judged by the one text they have.
bool looksBinary(const std::optional<QString>& text)
{
    return text && text->contains(QChar(u'\0'));
}

} // namespace

ChangeFacts describeChange(const QString& kind, const std::optional<QString>& newText,
                           const std::optional<QString>& oldText,
                           const std::optional<QString>& origPath, const QString& path)
{
    ChangeFacts facts;
    facts.path = path;
    facts.kind = kind;
    facts.category = categoryOfPath(path);
    facts.origPath = origPath;
    // This comes first, so a text with a zero character is neither decoded nor diffed, and the
    // counts stay zero.
    if (looksBinary(oldText) || looksBinary(newText)) {
        facts.binary = true;
        return facts;
    }
    // Both texts are needed here, so an added or deleted JSON file is described by its lines.
    if (hasJsonObjectExtension(path) && oldText && newText) {
        // The new text is decoded only if the old one is an object. When either fails, for
        // instance because of a syntax error, the code falls through to the line diff.
        const std::optional<MapRef> oldObject = decodeJsonObjectText(*oldText);
        const std::optional<MapRef> newObject =
            oldObject ? decodeJsonObjectText(*newText) : std::nullopt;
        if (oldObject && newObject)
            return objectShape(std::move(facts), **oldObject, **newObject);
    }
    // A missing text is treated as empty, so the diff sees one side without content.
    const LineDiff diff = diffLines(oldText.value_or(QString()), newText.value_or(QString()));
    facts.linesAdded = diff.linesAdded;
    facts.linesRemoved = diff.linesRemoved;
    facts.excerpt = excerptOf(diff);
    return facts;
}

} // namespace quorl
