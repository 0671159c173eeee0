/*
 * Checks each font family named in a page against the catalogue of fonts shipped with the project.
 * The source is scanned for family references; those in line comments, those written as
 * expressions and the system families are dropped. A family absent from the catalogue gives
 * unknown_font_family, and a shipped one gives font_missing_script when neither it nor its
 * fallbacks cover the scripts the project requires. Message texts are built once per family and
 * fallback list within a call, so the validator itself keeps no state beyond the catalogue.
 */
#include "analyzer/font_family_validator.h"

#include "analyzer/char_search.h"
#include "analyzer/line_text.h"

#include "analyzer/project_catalogues.h"
#include "diagnostics/diagnostic.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>
#include <utility>
#include <vector>

namespace quorl {

namespace {

// The comparison is exact and case-sensitive: "Roboto" is a system family here, "roboto" is not.
bool isSystemFamily(const QString& family)
{
    static const QSet<QString> families{
        QStringLiteral("sans-serif"),     QStringLiteral("serif"),  QStringLiteral("monospace"),
        QStringLiteral("system-ui"),      QStringLiteral("Roboto"), QStringLiteral(".SF Pro Text"),
        QStringLiteral(".SF Pro Display")};
    return families.contains(family);
}

// The names are in the genitive, as missingMessageRu needs them after "нет". A script without an
// entry is returned as its own code.
QString russianScript(const QString& script)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("latin"), QStringLiteral("латиницы")},
        {QStringLiteral("cyrillic"), QStringLiteral("кириллицы")},
        {QStringLiteral("greek"), QStringLiteral("греческого письма")},
        {QStringLiteral("arabic"), QStringLiteral("арабского письма")},
        {QStringLiteral("hebrew"), QStringLiteral("иврита")},
        {QStringLiteral("cjk"), QStringLiteral("иероглифов")}};
    return names.value(script, script);
}

// The family names of the `#fontFamilyFallback` lines under the line that starts at
// `lineStart`. The lines are read one by one from there: the page is not cut into lines.
QStringList fallbacksAfter(const QString& source, int lineStart)
{
    // The word boundary matters because the prefix test below also lets a longer key such as
    // "#fontFamilyFallbacks" through; the pattern then rejects it.
    static const QRegularExpression fallbackLine(
        QStringLiteral("^\\s*#fontFamilyFallback\\b(.*)$"));
    // Quoted names may contain blanks, bare ones end at a blank: the rest of a line reading "Noto
    // Sans" Inter gives two names, Noto Sans and Inter.
    static const QRegularExpression name(QStringLiteral("\"([^\"]+)\"|(\\S+)"));
    int end = lineEndOf(source, lineStart);
    // The indentation of the line with the reference is the limit: deeper lines belong to it, at
    // whatever depth.
    const int indentation = indentationOf(QStringView(source).mid(lineStart, end - lineStart));
    const QStringView fallbackKey(u"#fontFamilyFallback");
    QStringList fallbacks;
    while (end < int(source.size())) {
        const int start = end + 1;
        end = lineEndOf(source, start);
        const QStringView line = QStringView(source).sliced(start, end - start);
        // Blank lines are passed over before indentation is compared, since an empty line would
        // otherwise end the block early.
        if (line.trimmed().isEmpty())
            continue;
        // The first line indented no deeper than the reference closes its block, so that fallbacks
        // of a following sibling are not credited to this family.
        if (indentationOf(line) <= indentation)
            break;
        // Only a line that begins with the key can match; the others need no copy.
        qsizetype first = 0;
        while (first < line.size() && isPatternSpace(line[first]))
            ++first;
        if (!beginsWith(line.sliced(first), fallbackKey))
            continue;
        const QRegularExpressionMatch match = fallbackLine.match(line.toString());
        if (!match.hasMatch())
            continue;
        auto names = name.globalMatch(match.captured(1));
        while (names.hasNext()) {
            const QRegularExpressionMatch found = names.next();
            // The first group is the quoted form without its quotes, the second the bare form.
            fallbacks.append(found.hasCaptured(1) ? found.captured(1) : found.captured(2));
        }
    }
    return fallbacks;
}

// Starts from the required scripts that the family lacks and lets each fallback in turn strike out
// those it covers. With latin and cyrillic required, a family with latin alone leaves cyrillic; a
// fallback with cyrillic then empties the list and no finding follows.
QStringList missingScripts(const QuorlFontCatalog& catalog, const QString& family,
                           const QStringList& fallbacks)
{
    const auto coverage = catalog.coverage().constFind(family);
    // Without coverage data nothing can be said about the family, so nothing is reported as
    // missing.
    if (coverage == catalog.coverage().constEnd())
        return {};
    QStringList missing;
    for (const QString& script : catalog.requiredScripts()) {
        if (!coverage->contains(script))
            missing.append(script);
    }
    for (const QString& fallback : fallbacks) {
        if (missing.isEmpty())
            break;
        // What a system or unshipped fallback covers is not known from the catalogue, so the check
        // gives up with an empty list instead of reporting a gap it cannot prove.
        if (isSystemFamily(fallback) || !catalog.families().contains(fallback))
            return {};
        const auto fallbackCoverage = catalog.coverage().constFind(fallback);
        // The same holds for a shipped fallback that has no coverage entry.
        if (fallbackCoverage == catalog.coverage().constEnd())
            return {};
        QStringList stillMissing;
        for (const QString& script : missing) {
            if (!fallbackCoverage->contains(script))
                stillMissing.append(script);
        }
        missing = stillMissing;
    }
    return missing;
}

// Expects at least one missing script; missingScriptTexts returns before this call when the list
// is empty.
QString missingMessage(const QString& family, const QStringList& fallbacks,
                       const QStringList& missing)
{
    const QString scripts = missing.join(QStringLiteral(", "));
    QString message = QStringLiteral("Font '") + family + u'\'';
    if (!fallbacks.isEmpty())
        message +=
            QStringLiteral(" (nor its fallbacks ") + fallbacks.join(QStringLiteral(", ")) + u')';
    return message + QStringLiteral(" has no ") + scripts +
           QStringLiteral(" glyphs, and the project writes in it — that text falls back to a "
                          "system font, silently, on both the app and the site. Ship a file of "
                          "the family that carries the ") +
           scripts + QStringLiteral(" subset, or name one that does in #fontFamilyFallback.");
}

QString missingMessageRu(const QString& family, const QStringList& fallbacks,
                         const QStringList& missing)
{
    QStringList russian;
    for (const QString& script : missing)
        russian.append(russianScript(script));
    QString message = QStringLiteral("В файле шрифта «") + family + QStringLiteral("» нет ") +
                      russian.join(QStringLiteral(", "));
    if (!fallbacks.isEmpty())
        message += QStringLiteral(" (и у запасных ") + fallbacks.join(QStringLiteral(", ")) +
                   QStringLiteral(" тоже)");
    // The advice lists the script codes and not the Russian names, because a subset is chosen by
    // its code.
    return message +
           QStringLiteral(", а проект пишет на этом письме — такой текст молча уходит в "
                          "системный шрифт и в приложении, и на сайте. Положите файл семейства с "
                          "подмножеством ") +
           missing.join(QStringLiteral(", ")) +
           QStringLiteral(" или назовите такое семейство в #fontFamilyFallback.");
}

// The English and Russian texts of an unknown_font_family finding.
std::pair<QString, QString> unknownFamilyTexts(const QString& family)
{
    return {QStringLiteral("Font '") + family +
                QStringLiteral("' is not shipped with the project — add it to "
                               "data/fonts/fonts.json (or via a brand kit); until then both "
                               "the app and the site fall back to a system font."),
            QStringLiteral("Шрифт «") + family +
                QStringLiteral("» не привезён в проект — добавьте его в data/fonts/fonts.json "
                               "(или через брендкит); пока что и приложение, и сайт подставят "
                               "системный шрифт.")};
}

// The texts of a font_missing_script finding, or none when the family and its fallbacks cover
// every script the project needs.
std::optional<std::pair<QString, QString>> missingScriptTexts(const QuorlFontCatalog& catalog,
                                                              const QString& family,
                                                              const QStringList& fallbacks)
{
    const QStringList missing = missingScripts(catalog, family, fallbacks);
    // The empty result is a real answer that validate stores too, so a family without gaps is not
    // examined again for each reference.
    if (missing.isEmpty())
        return std::nullopt;
    return std::pair{missingMessage(family, fallbacks, missing),
                     missingMessageRu(family, fallbacks, missing)};
}

// One `fontFamily:` with the family it names: from the key to the end of the value.
struct FamilyReference {
    // Offsets into the source; the end is exclusive and, for a quoted name, lies after the closing
    // quote. familyAt leaves the start at 0 and familyReferencesIn fills it in.
    int start = 0;
    int end = 0;
    QString family;
};

// The family written at `at` (after the key and its blanks): a quoted name of one character or
// more, or a bare name of letters, digits, "_" and "-" that starts with a letter.
std::optional<FamilyReference> familyAt(QStringView text, qsizetype at)
{
    while (at < text.size() && isPatternSpace(text[at]))
        ++at;
    if (at >= text.size())
        return std::nullopt;
    const QChar first = text[at];
    if (first == u'"' || first == u'\'') {
        const qsizetype close = text.indexOf(first, at + 1);
        // Covers two cases at once: no closing quote, where the index is -1, and empty quotes,
        // where the closing quote stands at at + 1.
        if (close <= at + 1)
            return std::nullopt;
        return FamilyReference{0, int(close + 1), text.mid(at + 1, close - at - 1).toString()};
    }
    if (!((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z')))
        return std::nullopt;
    qsizetype end = at + 1;
    // A hyphen is allowed after the first letter, so sans-serif is read as one name.
    while (end < text.size() && (isPatternWordChar(text[end]) || text[end] == u'-'))
        ++end;
    return FamilyReference{0, int(end), text.mid(at, end - at).toString()};
}

// The references left to right, as the pattern
// `\bfontFamily:\s*(?:"([^"]+)"|'([^']+)'|([A-Za-z][\w-]*))` finds them. The scan goes from one
// "F" to the next (a rare letter; a pattern's search through the whole page cost more than the
// rest of the check).
std::vector<FamilyReference> familyReferencesIn(const QString& source)
{
    const QStringView text(source);
    const QStringView key(u"fontFamily:");
    std::vector<FamilyReference> references;
    qsizetype from = 0;
    for (qsizetype f = text.indexOf(u'F'); f >= 0; f = text.indexOf(u'F', f + 1)) {
        // The "F" is the fifth character of the key, so the key would begin four characters
        // earlier.
        const qsizetype start = f - 4;
        // The first test must come first: it rejects a negative start, which the slice could not
        // take, and a key that would overlap the previous match. The last test is the word
        // boundary, which keeps a longer word such as "myfontFamily:" from matching.
        if (start < from || !beginsWith(text.sliced(start), key) ||
            (start > 0 && isPatternWordChar(text[start - 1])))
            continue;
        std::optional<FamilyReference> reference = familyAt(text, start + key.size());
        if (!reference)
            continue;
        reference->start = int(start);
        from = reference->end;
        // The loop step searches from f + 1, so this resumes exactly at the end of the value and
        // an "F" within a family name is not examined.
        f = from - 1;
        references.push_back(std::move(*reference));
    }
    return references;
}

} // namespace

FontFamilyValidator::FontFamilyValidator(std::shared_ptr<const QuorlFontCatalog> catalog)
    : m_catalog(catalog ? std::move(catalog) : QuorlFontCatalog::empty())
{}

void FontFamilyValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    // With no catalogue to compare against, each family that is not a system one would be reported
    // as unknown.
    if (m_catalog->isEmpty())
        return;
    const QString& source = text.source;
    // A page names the same families again and again: each finding's texts are made once per
    // family (and fallbacks) and shared by the findings that repeat it.
    QHash<QString, std::pair<QString, QString>> unknownTexts;
    QHash<QString, std::optional<std::pair<QString, QString>>> missingTexts;
    // Kept apart from the map above, whose keys also carry fallbacks. An empty optional stored in
    // either map records that nothing is missing.
    QHash<QString, std::optional<std::pair<QString, QString>>> missingTextsAlone;
    for (const FamilyReference& reference : familyReferencesIn(source)) {
        const int start = reference.start;
        const int lineStart = lineStartOf(source, start);
        // A "//" earlier on the line marks the reference as commented out.
        if (containsText(QStringView(source).mid(lineStart, start - lineStart), u"//"))
            continue;
        const QString& family = reference.family;
        // A quoted value that begins with "$" or "{" is an expression whose family is not known
        // from the text.
        if (family.startsWith(u'$') || family.startsWith(u'{') || isSystemFamily(family))
            continue;
        // The key "fontFamily:" has 11 characters, so the range starts right after the colon and
        // runs to the end of the value.
        const SourceRange range = text.map.rangeOf(start + 11, reference.end);
        if (!m_catalog->families().contains(family)) {
            auto texts = unknownTexts.constFind(family);
            if (texts == unknownTexts.constEnd())
                texts = unknownTexts.insert(family, unknownFamilyTexts(family));
            diagnostics.push_back(Diagnostic{DiagnosticSeverity::warning, range, texts->first,
                                             QStringLiteral("unknown_font_family"), texts->second});
            // An unshipped family has no coverage to check, so it gets this one finding and its
            // fallbacks are not read.
            continue;
        }
        const QStringList fallbacks = fallbacksAfter(source, lineStart);
        // Most references name no fallbacks: those are kept by the family alone, with no key
        // text made for each.
        auto& memo = fallbacks.isEmpty() ? missingTextsAlone : missingTexts;
        // Fallbacks are part of the key because they change both the verdict and the message:
        // family A with fallbacks B and C is stored under A, B and C joined by line breaks, apart
        // from A with B alone.
        const QString key = fallbacks.isEmpty() ? family : family + u'\n' + fallbacks.join(u'\n');
        auto texts = memo.constFind(key);
        if (texts == memo.constEnd())
            texts = memo.insert(key, missingScriptTexts(*m_catalog, family, fallbacks));
        if (!*texts)
            continue;
        diagnostics.push_back(Diagnostic{DiagnosticSeverity::warning, range, (*texts)->first,
                                         QStringLiteral("font_missing_script"), (*texts)->second});
    }
}

} // namespace quorl
