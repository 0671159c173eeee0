/*
 * Builds a weighted language list from locale names and, in the other direction, picks the
 * supported language that suits such a list best. Parsing yields (quality, range) pairs sorted by
 * quality, and matching walks them in that order and returns the supported tag in the caller's own
 * spelling. Ranges and supported tags are compared in one lower-case form with dashes, so "en_US"
 * and "en-us" meet. No state is kept between calls.
 */
#include "common/accept_language.h"

#include "base/number_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// The language part of a tag: the text before the first "-", unless "-" comes first.
QString languageOf(const QString& tag)
{
    const qsizetype dash = tag.indexOf(u'-');
    return dash > 0 ? tag.left(dash) : tag;
}

QString normalised(const QString& tag)
{
    return QString(tag).replace(u'_', u'-').toLower();
}

} // namespace

QString acceptLanguageHeader(const QStringList& locales, const std::optional<QString>& preferred)
{
    QStringList tags;
    QSet<QString> seen;
    const auto add = [&](const QString& tag) {
        // Compared without case, while the spelling seen first is the one written out.
        if (tag.isEmpty() || seen.contains(tag.toLower()))
            return;
        seen.insert(tag.toLower());
        tags << tag;
    };
    const auto offer = [&](const std::optional<QString>& raw) {
        if (!raw)
            return;
        const QString tag = raw->trimmed().replace(u'_', u'-');
        if (tag.isEmpty() || tag.compare(u"system", Qt::CaseInsensitive) == 0)
            return;
        add(tag);
        // The language goes in right after its tag, not at the end: de-AT and de-DE give "de-AT",
        // "de", "de-DE".
        if (tag.indexOf(u'-') > 0)
            add(languageOf(tag));
    };
    offer(preferred);
    for (const QString& locale : locales)
        offer(locale);
    QString header;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (i == 0) {
            header = tags[0];
            continue;
        }
        // Tenths, written with one decimal: 0.9, 0.8, ... and 0.1 from the tenth tag on.
        const qsizetype tenths = std::clamp<qsizetype>(10 - i, 1, 10);
        header +=
            u',' + tags[i] + QStringLiteral(";q=") +
            (tenths == 10 ? QStringLiteral("1.0") : QStringLiteral("0.") + QString::number(tenths));
    }
    return header;
}

std::vector<std::pair<double, QString>> parseAcceptLanguage(const std::optional<QString>& header)
{
    std::vector<std::pair<double, QString>> parsed;
    if (!header || header->trimmed().isEmpty())
        return parsed;
    for (const QString& part : header->split(u',')) {
        const QStringList pieces = part.split(u';');
        const QString range = normalised(pieces.front().trimmed());
        if (range.isEmpty())
            continue;
        // A range without a q parameter counts as fully wanted.
        double quality = 1.0;
        bool dropped = false;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const qsizetype equals = pieces[i].indexOf(u'=');
            if (equals < 0 ||
                pieces[i].left(equals).trimmed().compare(u"q", Qt::CaseInsensitive) != 0)
                continue;
            const auto number = parseDouble(pieces[i].mid(equals + 1).trimmed());
            // An unreadable q drops the whole range instead of falling back to 1: "en;q=x" leaves
            // no entry.
            if (!number) {
                dropped = true;
                break;
            }
            quality = *number;
        }
        if (!dropped)
            parsed.emplace_back(quality, range);
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return parsed;
}

std::optional<QString> matchLanguage(const std::vector<std::pair<double, QString>>& parsed,
                                     const QStringList& supported,
                                     const std::optional<QString>& wildcard)
{
    QHash<QString, QString> byKey;
    QStringList keys;
    for (const QString& tag : supported) {
        const QString key = normalised(tag);
        // When two supported tags share a key, the key keeps its first place in the order but the
        // later spelling is returned.
        if (!byKey.contains(key))
            keys << key;
        byKey.insert(key, tag);
    }
    // Gathered before any matching, because refused ranges sort last and would otherwise be seen
    // too late. With "en,en-GB;q=0" and en-GB and en-US supported, the answer is en-US.
    QSet<QString> excluded;
    for (const auto& [quality, range] : parsed) {
        if (quality <= 0)
            excluded.insert(range);
    }
    const auto acceptable = [&](const QString& key) {
        // Refusing a language also refuses its regional tags: "en;q=0" rules out "en-us".
        return !excluded.contains(key) && !excluded.contains(languageOf(key));
    };
    for (const auto& [quality, range] : parsed) {
        if (quality <= 0)
            continue;
        if (range == u"*") {
            if (wildcard) {
                const QString key = wildcard->toLower();
                if (byKey.contains(key) && acceptable(key))
                    return byKey.value(key);
            }
            // A "*" that gives no answer does not end the search; ranges of lower quality still
            // get their turn.
            continue;
        }
        if (byKey.contains(range) && acceptable(range))
            return byKey.value(range);
        const QString language = languageOf(range);
        // Second choice, the plain language: "de-AT" is served by a supported "de".
        if (language != range && byKey.contains(language) && acceptable(language))
            return byKey.value(language);
        // Last choice, the first supported regional tag of a plain language: "de" takes "de-AT"
        // when that is listed before "de-DE". A range with a region never matches here, so "de-AT"
        // does not get "de-DE".
        for (const QString& key : keys) {
            if (languageOf(key) == range && acceptable(key))
                return byKey.value(key);
        }
    }
    return std::nullopt;
}

std::optional<QString> negotiateAcceptLanguage(const std::optional<QString>& header,
                                               const QStringList& supported,
                                               const std::optional<QString>& wildcard)
{
    return matchLanguage(parseAcceptLanguage(header), supported, wildcard);
}

} // namespace quorl
