/*
 * Turns the translation files into catalogues and finds where markup reads their keys. Texts come
 * from decoding the JSON, while line numbers come from a separate pass of a regular expression
 * over the raw text; loadStringsCatalogs joins the two through the list of keys it accepted. Key
 * uses go through scanKeyed, which works with whatever patterns it is handed as long as their
 * first group is the key. Apart from the patterns, compiled on first use, no state is shared.
 */
#include "mcp_tools/strings_catalog.h"

#include "base/json.h"
#include "base/value_map.h"
#include "mcp_tools/source_scan.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

const QRegularExpression& jsonKeyPattern()
{
    // A backslash takes the character after it along, so an escaped quote does not end the name.
    static const QRegularExpression pattern(uR"re("((?:[^"\\]|\\.)*)"\s*:)re"_qs);
    return pattern;
}

const std::vector<QRegularExpression>& keyUsePatterns()
{
    // The bare form ends its key at the first character that is no word character; the quoted form
    // also takes keys with dots or dashes, as in strings.t('home.title').
    static const std::vector<QRegularExpression> patterns{
        QRegularExpression(uR"(\$strings\.([A-Za-z_]\w*))"_qs),
        QRegularExpression(uR"(strings\.t\(\s*["']([^"']+)["'])"_qs),
    };
    return patterns;
}

} // namespace

// The pointer leads into entries, so it holds only until that vector changes. Null means the key
// is absent, which differs from an empty text.
const QString* StringsCatalog::textOf(const QString& key) const
{
    for (const auto& [name, text] : entries) {
        if (name == key)
            return &text;
    }
    return nullptr;
}

std::optional<QString> firstJsonKey(QStringView line)
{
    const QRegularExpressionMatch match = jsonKeyPattern().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QHash<QString, int> keyLines(const QString& source, const QStringList& keys)
{
    QHash<QString, int> lines;
    const QSet<QString> wanted(keys.begin(), keys.end());
    int number = 0;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        // Stops once every wanted key has its line, and at once for an empty list. Comparing with
        // the set keeps a name listed twice from being waited for twice.
        if (lines.size() >= wanted.size())
            break;
        ++number;
        const std::optional<QString> key = firstJsonKey(line);
        if (key && wanted.contains(*key) && !lines.contains(*key))
            lines.insert(*key, number);
    }
    return lines;
}

std::vector<KeyedHit> scanKeyed(const QString& source, const QString& file,
                                const std::vector<QRegularExpression>& patterns)
{
    std::vector<KeyedHit> hits;
    int number = 0;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        ++number;
        std::vector<KeyedHit> ofLine;
        for (const QRegularExpression& pattern : patterns) {
            QRegularExpressionMatchIterator it = pattern.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                if (isInComment(line, match.capturedStart()))
                    continue;
                // The column is that of the whole match, not of the key inside it: a match at
                // offset 4 gives column 5.
                ofLine.push_back({file, number, int(match.capturedStart() + 1), match.captured(1),
                                  line.trimmed().toString()});
            }
        }
        // The hits arrive pattern by pattern, so they need sorting; a stable sort keeps the
        // pattern order where columns are equal.
        std::stable_sort(ofLine.begin(), ofLine.end(),
                         [](const KeyedHit& a, const KeyedHit& b) { return a.column < b.column; });
        hits.insert(hits.end(), ofLine.begin(), ofLine.end());
    }
    return hits;
}

std::vector<StringKeyUse> scanStringKeyUses(const QString& source, const QString& file)
{
    return scanKeyed(source, file, keyUsePatterns());
}

std::vector<StringsCatalog> loadStringsCatalogs(const ProjectFiles& project)
{
    std::vector<StringsCatalog> catalogs;
    for (const QString& file : project.dataFiles(u"data/strings"_qs, u".arb"_qs)) {
        StringsCatalog catalog;
        catalog.file = file;
        catalog.locale = QFileInfo(file).completeBaseName();
        const std::optional<QString> resolved = project.resolve(file);
        const std::optional<QString> text = resolved ? project.read(*resolved) : std::nullopt;
        if (text) {
            // Stored before decoding, so a file with broken JSON still carries its text.
            catalog.source = *text;
            Result<Value> decoded = decodeJson(*text);
            if (decoded && decoded->isMap()) {
                QStringList keys;
                for (const auto& [key, value] : *decoded->toMap()) {
                    const QString name = key.isString() ? key.toString() : QString();
                    if (name.startsWith(u'@') || !value.isString())
                        continue;
                    catalog.entries.emplace_back(name, value.toString());
                    keys.append(name);
                }
                catalog.keyLines = keyLines(*text, keys);
            }
        }
        catalogs.push_back(std::move(catalog));
    }
    return catalogs;
}

} // namespace quorl
