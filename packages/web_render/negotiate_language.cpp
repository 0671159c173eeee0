/*
 * Parses an Accept-Language header into ranges sorted by quality, then walks them until one yields
 * a supported code. Quality 0 ranges never select anything; they are gathered first and veto codes
 * throughout the walk. Codes are compared in normalized form, but the caller's own spelling is
 * returned.
 */
#include "web_render/negotiate_language.h"

#include "base/number_text.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// Header ranges past this count are ignored: a header is a client's input.
constexpr qsizetype kMaxRanges = 64;

struct LanguageRange {
    QString tag;
    double quality = 1;
    qsizetype order = 0;
};

QString normalized(QStringView code)
{
    return code.trimmed().toString().replace(u'_', u'-').toLower();
}

QString primaryOf(const QString& normalizedCode)
{
    return normalizedCode.section(u'-', 0, 0);
}

std::vector<LanguageRange> rangesOf(const QString& header)
{
    std::vector<LanguageRange> ranges;
    const QStringList parts = header.split(u',', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size() && i < kMaxRanges; ++i) {
        const QStringList fields = parts[i].split(u';');
        LanguageRange range;
        range.tag = normalized(fields.front());
        range.order = i;
        if (range.tag.isEmpty())
            continue;
        for (qsizetype f = 1; f < fields.size(); ++f) {
            const QString parameter = fields[f].trimmed();
            if (!parameter.startsWith(QLatin1String("q="), Qt::CaseInsensitive))
                continue;
            // A malformed quality counts as the default.
            if (const std::optional<double> quality = parseDouble(QStringView(parameter).mid(2));
                quality && *quality >= 0 && *quality <= 1)
                range.quality = *quality;
        }
        ranges.push_back(range);
    }
    // The stable sort keeps header order among equal qualities: "fr;q=0.5, en, de" becomes en, de,
    // fr.
    std::stable_sort(
        ranges.begin(), ranges.end(),
        [](const LanguageRange& a, const LanguageRange& b) { return a.quality > b.quality; });
    return ranges;
}

} // namespace

std::optional<QString> negotiateLanguage(const std::optional<QString>& acceptLanguage,
                                         const QStringList& supported,
                                         const std::optional<QString>& wildcard)
{
    if (!acceptLanguage || supported.isEmpty())
        return std::nullopt;
    const std::vector<LanguageRange> ranges = rangesOf(*acceptLanguage);

    // Exclusions are collected before any choice because the sort puts quality 0 last, after the
    // ranges they must restrict.
    QStringList excluded;
    for (const LanguageRange& range : ranges) {
        if (range.quality == 0)
            excluded.append(range.tag);
    }
    auto isExcluded = [&excluded](const QString& code) {
        const QString normal = normalized(code);
        // The test runs one way: "en;q=0" excludes en-GB as well, while "en-GB;q=0" leaves en
        // available.
        return excluded.contains(normal) || excluded.contains(primaryOf(normal));
    };

    for (const LanguageRange& range : ranges) {
        if (range.quality == 0)
            continue;
        if (range.tag == u"*") {
            // When the wildcard can't be used, the walk goes on to ranges of lower quality.
            if (wildcard && supported.contains(*wildcard) && !isExcluded(*wildcard))
                return wildcard;
            continue;
        }
        const QString primary = primaryOf(range.tag);
        // Both fallbacks wait until every supported code has been tried, since an exact match may
        // come later. For en-GB against en-US, en, the first becomes sameLanguage and the second
        // primaryMatch, so en wins.
        std::optional<QString> primaryMatch;
        std::optional<QString> sameLanguage;
        for (const QString& code : supported) {
            if (isExcluded(code))
                continue;
            const QString normal = normalized(code);
            if (normal == range.tag)
                return code;
            if (!primaryMatch && normal == primary)
                primaryMatch = code;
            if (!sameLanguage && primaryOf(normal) == primary)
                sameLanguage = code;
        }
        // A fallback for this range beats an exact match for a later one.
        if (primaryMatch)
            return primaryMatch;
        if (sameLanguage)
            return sameLanguage;
    }
    return std::nullopt;
}

} // namespace quorl
