/*
 * Answers which icon names a project offers, from its icon manifest and the font files that
 * manifest names. IconsTool::call loads the sets anew, then gives one of three replies: a search
 * over all sets, a listing of one set, or a summary. loadSets does the reading and drops entries
 * it cannot use, so the text builders work on sets that have at least one name. Styled sets are
 * first reduced to base names, and the builders add the font or style notation an agent has to
 * write.
 */
#include "mcp_tools/icons_tool.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "icon_font/icon_font_glyphs.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// Applies to a search or a set listing when the call gives no whole-number `limit`; the summary
// ignores the limit.
constexpr int kIconsDefaultLimit = 60;
// An icon font is a few megabytes; anything far above is not read.
constexpr qint64 kMaxFontBytes = qint64(64) << 20;
// One MiB; a manifest that cannot be read within this bound leaves the project without sets.
constexpr qint64 kMaxManifestBytes = qint64(1) << 20;
constexpr QStringView kStyleSuffixes[] = {u"baseline", u"outlined", u"rounded", u"sharp"};
const QString kQuote = u"\""_qs;

// The material set is the one written without a font; a set with the slug cupertino gives "Icon
// <name> font:cupertino". The search applies the same rule to its hits, so the two must change
// together.
QString usageOf(const IconsTool::IconSet& set)
{
    return set.slug == u"material" ? u"Icon <name>"_qs : u"Icon <name> font:"_qs + set.slug;
}

QStringList codeSpans(const QStringList& names)
{
    QStringList spans;
    spans.reserve(names.size());
    for (const QString& name : names)
        spans.append(mdCodeSpan(name));
    return spans;
}

// Takes a copy, so the set keeps the font's own order, in which the search walks it.
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

QString noSetsAnswer()
{
    return mdH(u"Icons"_qs) +
           u"\nNo icon sets found — this project has no `data/icons/icons.json` (create/open a "
           u"project; the `material` and `cupertino` sets are seeded on creation)."_qs;
}

QString summary(const std::vector<IconsTool::IconSet>& sets)
{
    QStringList bullets;
    for (const IconsTool::IconSet& set : sets) {
        // The six examples are the first in sorted order, not the first in the font; a smaller set
        // shows all it has.
        const QStringList examples = codeSpans(sorted(set.names).mid(0, 6));
        bullets.append(u"**"_qs + set.slug + u"** ("_qs + set.family + u") — "_qs +
                       QString::number(set.names.size()) + u" icons"_qs +
                       (set.styled ? u", styled"_qs : QString()) + u". Write `"_qs + usageOf(set) +
                       u"`. e.g. "_qs + examples.join(u", "_qs));
    }
    return mdH(u"Icon sets"_qs) + u'\n' + mdBullets(bullets) + u"\n\nSearch a name with `{query:"_qs +
           kQuote + u"..."_qs + kQuote + u"}`, or list a set with `{set:"_qs + kQuote +
           u"<slug>"_qs + kQuote + u"}`."_qs;
}

// The slug must match exactly, capitals included; an unknown one is answered with the known slugs
// so that the agent can correct itself. For a set of 200 names and limit 60, the reply lists the
// first 60 in sorted order and says 140 more.
QString listSet(const std::vector<IconsTool::IconSet>& sets, const QString& slug,
                std::int64_t limit)
{
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [&](const IconsTool::IconSet& set) { return set.slug == slug; });
    if (found == sets.end()) {
        QStringList slugs;
        for (const IconsTool::IconSet& set : sets)
            slugs.append(mdCodeSpan(set.slug));
        return mdH(u"Icons"_qs) + u"\nUnknown set `"_qs + slug + u"`. Known sets: "_qs +
               slugs.join(u", "_qs) + u"."_qs;
    }
    // A negative limit lists nothing.
    const qsizetype shown = qsizetype(std::clamp<std::int64_t>(limit, 0, found->names.size()));
    const QStringList listed = sorted(found->names).mid(0, shown);
    QString heading = u"Icons — set `"_qs + found->slug + u"` ("_qs +
                      QString::number(found->names.size()) + u")"_qs;
    if (found->styled)
        heading += u" — styled: append `style:baseline|outlined|rounded|sharp` (default baseline)"_qs;
    QString out = mdH(heading) + u'\n' + mdBullets(codeSpans(listed));
    if (listed.size() < found->names.size())
        out += u"\n\n…and "_qs + QString::number(found->names.size() - listed.size()) +
               u" more (use `{query:"_qs + kQuote + u"..."_qs + kQuote + u"}`)."_qs;
    return out;
}

// Expects a query already trimmed and in lower case, since the comparison is case-sensitive. Hits
// come in set order and, within a set, in the order of its names.
QString search(const std::vector<IconsTool::IconSet>& sets, const QString& query,
               std::int64_t limit)
{
    QStringList listed;
    std::int64_t matches = 0;
    for (const IconsTool::IconSet& set : sets) {
        for (const QString& name : set.names) {
            if (!name.contains(query))
                continue;
            // Counting goes on after the list is full, so the reply can tell what was cut: 75 hits
            // at limit 60 give "60/75" in the heading and "15 more" below. With a limit of 0 or
            // less no name is listed, yet the hits are still counted.
            ++matches;
            if (std::int64_t(listed.size()) < limit)
                listed.append(mdCodeSpan(name) +
                              (set.slug == u"material" ? QString() : u" font:"_qs + set.slug));
        }
    }
    if (matches == 0)
        return mdH(u"Icons — search `"_qs + query + u"`"_qs) +
               u"\nNo match. Try a shorter substring or `{set:"_qs + kQuote + u"<slug>"_qs +
               kQuote + u"}`."_qs;
    QString out = mdH(u"Icons — search `"_qs + query + u"` ("_qs + QString::number(listed.size()) +
                      u"/"_qs + QString::number(matches) + u")"_qs) +
                  u'\n' + mdBullets(listed);
    if (std::int64_t(listed.size()) < matches)
        out += u"\n\n…and "_qs + QString::number(matches - listed.size()) +
               u" more — narrow the query."_qs;
    return out;
}

} // namespace

QStringList IconsTool::baseNames(const QStringList& names)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& name : names) {
        QString base = name;
        const qsizetype underscore = name.lastIndexOf(u'_');
        // An underscore at position 0 is no style separator: cutting there would leave an empty
        // name.
        if (underscore > 0) {
            const QStringView suffix = QStringView(name).sliced(underscore + 1);
            if (std::find(std::begin(kStyleSuffixes), std::end(kStyleSuffixes), suffix) !=
                std::end(kStyleSuffixes))
                base = name.first(underscore);
        }
        // home, home_outlined and home_sharp all end as home; the first one seen fixes its place
        // in the result, and the set of seen names keeps the check cheap for large fonts.
        if (!seen.contains(base)) {
            seen.insert(base);
            out.append(base);
        }
    }
    return out;
}

// A failure before the loop, such as no root or an unreadable manifest, gives no sets at all.
// Inside the loop a faulty entry is skipped alone, so one missing font does not hide the others.
std::vector<IconsTool::IconSet> IconsTool::loadSets() const
{
    std::vector<IconSet> sets;
    const ProjectFiles project = m_settings.project();
    if (!project.hasRoot())
        return sets;
    const std::optional<QString> manifestPath = project.inside(u"data/icons/icons.json"_qs);
    if (!manifestPath)
        return sets;
    const Result<QByteArray> manifestBytes = readFileBytes(*manifestPath, kMaxManifestBytes);
    if (!manifestBytes)
        return sets;
    const Result<Value> manifest = decodeJsonUtf8(*manifestBytes);
    if (!manifest || !manifest->isMap())
        return sets;
    for (const auto& [key, entry] : *manifest->toMap()) {
        if (!key.isString() || !entry.isMap())
            continue;
        const Value path = entry.toMap()->value(Value(u"path"_qs));
        const Value family = entry.toMap()->value(Value(u"family"_qs));
        if (!path.isString() || !family.isString())
            continue;
        // A font outside the project (../../x.ttf, a link out) is not read.
        const std::optional<QString> font = project.inside(path.toString());
        if (!font || !QFileInfo(*font).isFile())
            continue;
        const Result<QByteArray> bytes = readFileBytes(*font, kMaxFontBytes);
        if (!bytes)
            continue;
        QStringList names = IconFontGlyphs::ligatureNames(*bytes);
        if (names.isEmpty())
            continue;
        const Value styled = entry.toMap()->value(Value(u"styled"_qs));
        // Only a real true counts; a text or a number in `styled` leaves the set unstyled, and its
        // names keep their suffixes.
        const bool isStyled = styled.isBool() && styled.toBool();
        sets.push_back({key.toString(), family.toString(), isStyled,
                        isStyled ? baseNames(names) : std::move(names)});
    }
    return sets;
}

// `query` wins over `set` when both are given, and then covers all sets. Either one counts as
// missing when only blanks are left after trimming.
Value IconsTool::call(const Value& args) const
{
    const std::vector<IconSet> sets = loadSets();
    if (sets.empty())
        return mdResult(noSetsAnswer());
    const std::int64_t limit = tool_args::whole(args, u"limit").value_or(kIconsDefaultLimit);
    const QString query = tool_args::text(args, u"query").value_or(QString()).trimmed().toLower();
    if (!query.isEmpty())
        return mdResult(search(sets, query, limit));
    const QString set = tool_args::text(args, u"set").value_or(QString()).trimmed();
    if (!set.isEmpty())
        return mdResult(listSet(sets, set, limit));
    return mdResult(summary(sets));
}

} // namespace quorl
