#include "analyzer/theme_token_validator.h"

#include "analyzer/line_text.h"

#include "analyzer/project_catalogues.h"
#include "diagnostics/diagnostic.h"

#include <QHash>

#include <optional>
#include <vector>

namespace quorl {

namespace {

// Whether the match at `position` stands inside a quoted string or after "//" on its line.
// A quote opens a string that only the same quote closes; backslashes have no effect.
bool insideStringOrComment(const QString& source, int position)
{
    const int lineStart = lineStartOf(source, position);
    QChar quote;
    for (int k = lineStart; k < position; ++k) {
        const QChar c = source[k];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'/' && k + 1 < position && source[k + 1] == u'/')
            return true;
    }
    return !quote.isNull();
}

// A segment of a dotted path, by its offsets in the path (after the leading ".").
struct Segment {
    int start = 0;
    int end = 0;
};

// The first segment of a `$theme` path (".colors.primary") whose path from the start the
// catalogue does not know, or none when it knows the whole path. The path of that segment is
// `dotted.mid(1, end - 1)`.
std::optional<Segment> firstUnknownSegment(const QuorlThemeCatalog& catalog, const QString& dotted)
{
    for (int start = 1; start <= int(dotted.size());) {
        qsizetype end = dotted.indexOf(u'.', start);
        if (end < 0)
            end = dotted.size();
        if (!catalog.themePathKnown(dotted.mid(1, end - 1)))
            return Segment{start, int(end)};
        start = int(end) + 1;
    }
    return std::nullopt;
}

// One `$theme.a.b` or `$strings.a.b` reference: where its "$" stands, which of the two it reads
// and its dotted path with the leading "." (a view of the page's text).
struct Reference {
    int start = 0;
    bool strings = false;
    QStringView dotted;
    int dottedStart = 0;
};

// The references in the text, left to right, as the pattern `\$(theme|strings)(\.[A-Za-z0-9_]+)+`
// finds them. A scan from "$" to "$": the pattern's search cost more than the rest of the check.
std::vector<Reference> referencesIn(const QString& source)
{
    const QStringView text(source);
    std::vector<Reference> references;
    for (qsizetype at = text.indexOf(u'$'); at >= 0; at = text.indexOf(u'$', at + 1)) {
        const QStringView rest = text.sliced(at + 1);
        const bool strings = beginsWith(rest, u"strings");
        if (!strings && !beginsWith(rest, u"theme"))
            continue;
        const qsizetype dottedStart = at + 1 + (strings ? 7 : 5);
        qsizetype end = dottedStart;
        while (end + 1 < text.size() && text[end] == u'.' && isPatternWordChar(text[end + 1])) {
            end += 2;
            while (end < text.size() && isPatternWordChar(text[end]))
                ++end;
        }
        if (end == dottedStart)
            continue;
        references.push_back(Reference{
            int(at), strings, text.sliced(dottedStart, end - dottedStart), int(dottedStart)});
        at = end - 1;
    }
    return references;
}

// What a reference's path gives: nothing when the catalogue knows it, else the part of the
// path (after the leading ".") the finding covers and the finding's texts.
struct Judgement {
    Segment covered;
    QString message;
    QString messageRu;
};

std::optional<Judgement> judgeStringKey(const QuorlThemeCatalog& catalog, QStringView dotted)
{
    const QString key = dotted.sliced(1).toString();
    if (catalog.strings().contains(key))
        return std::nullopt;
    return Judgement{Segment{1, int(dotted.size())},
                     QStringLiteral("Unknown string key '$strings.") + key +
                         QStringLiteral("' — not in $strings."),
                     QStringLiteral("Ключа “$strings.") + key +
                         QStringLiteral("” нет в $strings — на экране появится сам ключ.")};
}

std::optional<Judgement> judgeThemePath(const QuorlThemeCatalog& catalog, QStringView dotted)
{
    const std::optional<Segment> unknown = firstUnknownSegment(catalog, dotted.toString());
    if (!unknown)
        return std::nullopt;
    const QStringView candidate = dotted.sliced(1, unknown->end - 1);
    return Judgement{
        *unknown,
        QStringLiteral("Unknown theme token '$theme.") + candidate +
            QStringLiteral("' — not in $theme (call quorl_tokens for the real names)."),
        QStringLiteral("Токена “$theme.") + candidate +
            QStringLiteral("” нет в $theme — подставится значение по умолчанию.")};
}

Diagnostic unknownToken(const SourceMap& map, int start, int end, QString message,
                        QString messageRu)
{
    return Diagnostic{DiagnosticSeverity::warning, map.rangeOf(start, end), std::move(message),
                      QStringLiteral("unknown_theme_token"), std::move(messageRu)};
}

} // namespace

ThemeTokenValidator::ThemeTokenValidator(std::shared_ptr<const QuorlThemeCatalog> catalog)
    : m_catalog(catalog ? std::move(catalog) : QuorlThemeCatalog::empty())
{}

void ThemeTokenValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    if (m_catalog->isEmpty())
        return;
    // A page reads the same tokens again and again: each path is judged once, and the findings
    // that repeat it share its texts.
    QHash<QStringView, std::optional<Judgement>> judgedThemePaths;
    QHash<QStringView, std::optional<Judgement>> judgedStringKeys;
    for (const Reference& reference : referencesIn(text.source)) {
        if (insideStringOrComment(text.source, reference.start))
            continue;
        QHash<QStringView, std::optional<Judgement>>& judged =
            reference.strings ? judgedStringKeys : judgedThemePaths;
        auto judgement = judged.constFind(reference.dotted);
        if (judgement == judged.constEnd()) {
            judgement = judged.insert(
                reference.dotted, reference.strings ? judgeStringKey(*m_catalog, reference.dotted)
                                                    : judgeThemePath(*m_catalog, reference.dotted));
        }
        if (!*judgement)
            continue;
        const Judgement& found = **judgement;
        const int offset = reference.dottedStart;
        diagnostics.push_back(unknownToken(text.map, offset + found.covered.start,
                                           offset + found.covered.end, found.message,
                                           found.messageRu));
    }
}

} // namespace quorl
