// The locate tool's reply: heading, ranked table, translation key and theme token sections, near
// misses, what was searched, and the result map as JSON.

#include "mcp_tools/locate_tool.h"

#include "base/json.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

namespace {

using tool_args::field;
using tool_args::fieldList;
using tool_args::fieldText;

// The texts of a list value joined with `separator`; a value that is not a list gives an empty
// string. Items that are not strings go through valueToText, so ["quorl", 3] still yields one
// entry for each item.
QString joinedTexts(const Value& list, const QString& separator)
{
    QStringList texts;
    if (list.isList()) {
        for (const Value& item : *list.toList())
            texts.append(item.isString() ? item.toString() : valueToText(item));
    }
    return texts.join(separator);
}

QString loc(const Value& entry)
{
    return fieldText(entry, u"file") + u':' + fieldText(entry, u"line");
}

// One bullet for all the uses of a key or token. `none` is the whole sentence to show when the
// list is empty, because the two callers word that case differently.
QString readAt(const ValueList& uses, const QString& none)
{
    if (uses.empty())
        return none;
    QStringList places;
    for (const Value& use : uses)
        places.append(mdCodeSpan(loc(use)));
    return u"read at "_qs + places.join(u", ");
}

// The section for one key in the result's `strings` list: a bullet for each locale's text, then
// the catalogue lines, then the uses.
QString stringSection(const Value& section)
{
    QStringList bullets;
    // Gathered as plain strings first, so that each locale in `values` can be looked up by name.
    // `values` holds every locale that has the key, and only those the query hit get the matched
    // mark.
    QStringList matchedLocales;
    for (const Value& locale : fieldList(section, u"matchedLocales"))
        matchedLocales.append(locale.toString());
    const Value values = field(section, u"values");
    if (values.isMap()) {
        for (const auto& [locale, text] : *values.toMap()) {
            QString bullet = locale.toString() + u" — " + mdCodeSpan(text.toString());
            if (matchedLocales.contains(locale.toString()))
                bullet += u" _(matched)_";
            bullets.append(bullet);
        }
    }
    for (const Value& entry : fieldList(section, u"catalog"))
        bullets.append(u"catalog "_qs + mdCodeSpan(loc(entry)));
    // readAt gives a bullet even when there are no uses, so the list handed to mdBullets is never
    // empty.
    bullets.append(readAt(fieldList(section, u"uses"),
                          u"read by nothing — the key is declared but no screen shows it"_qs));
    return mdH(u"Translation key "_qs + mdCodeSpan(fieldText(section, u"key")), 3) + u"\n\n" +
           mdBullets(bullets);
}

// The section for one token in the result's `theme` list: a bullet for each file that defines it,
// then the advice on several definitions, then the uses.
QString themeSection(const Value& section)
{
    QStringList bullets;
    const ValueList layers = fieldList(section, u"layers");
    for (const Value& layer : layers) {
        const QString kind = fieldText(layer, u"layer");
        QString bullet = kind + u" layer — " + mdCodeSpan(loc(layer)) + u" = " +
                         mdCodeSpan(fieldText(layer, u"value"));
        // Needs a boolean true; a layer that merely defines the token, without a hit on its line,
        // is listed unmarked.
        if (field(layer, u"matched") == Value(true))
            bullet += u" _(matched)_";
        if (kind == u"kit")
            bullet += u" _(baseline of an applied kit — override it in the project)_";
        bullets.append(bullet);
    }
    // Two layers are enough for the advice, for example a light and a dark file that both define
    // the token.
    if (layers.size() > 1) {
        bullets.append(u"the token is defined in more than one file — a theme has one per mode, "
                       u"so change them together"_qs);
    }
    bullets.append(readAt(fieldList(section, u"uses"), u"read by nothing"_qs));
    return mdH(u"Theme token "_qs + mdCodeSpan(fieldText(section, u"token")), 3) + u"\n\n" +
           mdBullets(bullets);
}

// The near misses, in the order they arrive, which is best score first.
QString suggestionsSection(const ValueList& suggestions)
{
    QStringList bullets;
    for (const Value& suggestion : suggestions) {
        // A catalogue entry may have no known line, and then the file alone is shown instead of a
        // place ending in a bare colon.
        const QString where = tool_args::hasField(suggestion, u"line")
                                  ? loc(suggestion)
                                  : fieldText(suggestion, u"file");
        QString bullet = mdCodeSpan(where) + u" — " + mdCodeSpan(fieldText(suggestion, u"text"));
        // Suggestions taken from a catalogue carry a key; those taken from a source line do not.
        if (tool_args::hasField(suggestion, u"key"))
            bullet += u" (key " + mdCodeSpan(fieldText(suggestion, u"key")) + u')';
        bullets.append(bullet);
    }
    return mdH(u"Nothing matched — did you mean"_qs, 3) + u"\n\n" + mdBullets(bullets) +
           u"\n\n_These are near misses, not edit targets._";
}

} // namespace

// Turns the finished result map into the reply. It reads nothing but that map, so the field names
// used here must stay the same as those written by run and Match::toJson.
QString LocateTool::render(const Value& result)
{
    QStringList parts;
    parts.append(mdH(u"`quorl_locate` — \""_qs + fieldText(result, u"query") + u'"'));
    const ValueList matches = fieldList(result, u"matches");
    // The relaxed warning is tied to having matches, since it tells the reader to check the exact
    // line before an edit.
    if (matches.empty())
        parts.append(u"No match."_qs);
    else if (fieldText(result, u"matchMode") == u"relaxed")
        parts.append(u"_Relaxed match_ — nothing matched exactly, so case, spacing, quotes, dashes "
                     u"and emoji were ignored. Re-read the line before editing it."_qs);
    // The flag is set only when the match list was cut. `count` is the number left and `total` the
    // number before the cut, so 40 and 95 read "Showing 40 of 95."
    if (field(result, u"truncated") == Value(true)) {
        parts.append(u"Showing "_qs + fieldText(result, u"count") + u" of " +
                     fieldText(result, u"total") + u'.');
    }
    if (!matches.empty()) {
        QList<QStringList> rows;
        // Rows keep the order of the list, which run has already ranked. The line text is trimmed
        // so that source indentation does not end up inside the code span.
        for (const Value& match : matches) {
            rows.append({mdCodeSpan(fieldText(match, u"file") + u':' + fieldText(match, u"line") +
                                    u':' + fieldText(match, u"column")),
                         fieldText(match, u"kind"),
                         mdCodeSpan(fieldText(match, u"lineText").trimmed())});
        }
        parts.append(mdTable({u"Where"_qs, u"Kind"_qs, u"Line"_qs}, rows));
    }
    for (const Value& section : fieldList(result, u"strings"))
        parts.append(stringSection(section));
    for (const Value& section : fieldList(result, u"theme"))
        parts.append(themeSection(section));
    const ValueList suggestions = fieldList(result, u"suggestions");
    if (!suggestions.empty())
        parts.append(suggestionsSection(suggestions));
    QString searched = u"Searched: "_qs + joinedTexts(field(result, u"scanned"), u", "_qs) + u'.';
    // The field is written only when some place could not be searched, so a full search ends after
    // the first sentence.
    if (tool_args::hasField(result, u"notScanned")) {
        searched += u" Not searched: "_qs + joinedTexts(field(result, u"notScanned"), u", "_qs) +
                    u" (no live preview).";
    }
    parts.append(searched);
    // Example calls help only after a miss; with matches they would just lengthen the reply.
    if (matches.empty()) {
        parts.append(mdUsage(u"quorl_locate"_qs, {u"{query:\"the text you see\"}"_qs,
                                                  u"{query:\"@city:\", path:\"quorl/home\"}"_qs}));
    }
    // The same map again as JSON, for callers that want exact fields. If encoding fails the block
    // shows {} and the Markdown above it still stands.
    parts.append(mdCode(encodeJson(result).value_or(u"{}"_qs), u"json"_qs));
    return mdSections(parts);
}

} // namespace quorl
