#include "finding_text.h"

#include "diagnostics/diagnostic.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

constexpr char16_t kBold[] = u"\x1b[1m";
constexpr char16_t kReset[] = u"\x1b[0m";
constexpr char16_t kGreen[] = u"\x1b[1;32m";

QString severityColour(DiagnosticSeverity severity)
{
    switch (severity) {
    case DiagnosticSeverity::error:
        return QStringLiteral("\x1b[1;31m");
    case DiagnosticSeverity::warning:
        return QStringLiteral("\x1b[1;35m");
    case DiagnosticSeverity::info:
    case DiagnosticSeverity::hint:
        return QStringLiteral("\x1b[1;36m");
    }
    return QString();
}

QString painted(const QString& text, const QString& colour, bool on)
{
    return on ? colour + text + QString::fromUtf16(kReset) : text;
}

// How much of a finding's line is shown at most, and how much of that before the finding.
constexpr qsizetype kShownLineCharacters = 160;
constexpr qsizetype kShownBefore = 60;

// The part of the line of `source` that holds `offset` that a finding shows: [start, end)
// without its line break, at most kShownLineCharacters from kShownBefore before `offset`, and
// whether the line goes on before and after it. Only that window is searched, so a finding in a
// line of megabytes costs what one in a short line does.
struct ShownLine {
    qsizetype start = 0;
    qsizetype end = 0;
    bool cutBefore = false;
    bool cutAfter = false;
};

ShownLine shownLineAround(const QString& source, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, source.size());
    ShownLine shown;
    shown.start = std::max<qsizetype>(0, offset - kShownBefore);
    const qsizetype breakBefore =
        QStringView(source).mid(shown.start, offset - shown.start).lastIndexOf(u'\n');
    if (breakBefore >= 0)
        shown.start += breakBefore + 1;
    else
        shown.cutBefore = shown.start > 0 && source[shown.start - 1] != u'\n';
    const qsizetype limit = std::min(source.size(), shown.start + kShownLineCharacters);
    const qsizetype breakAfter = QStringView(source).mid(offset, limit - offset).indexOf(u'\n');
    if (breakAfter >= 0) {
        shown.end = offset + breakAfter;
    } else {
        shown.end = limit;
        shown.cutAfter = limit < source.size() && source[limit] != u'\n';
    }
    if (shown.end > shown.start && source[shown.end - 1] == u'\r')
        --shown.end;
    return shown;
}

// Blanks that line up with `prefix` on a terminal: tabs stay tabs.
QString blanksUnder(QStringView prefix)
{
    QString blanks;
    blanks.reserve(prefix.size());
    for (const QChar c : prefix)
        blanks += c == u'\t' ? u'\t' : u' ';
    return blanks;
}

} // namespace

QString commandLineMessage(const QString& message)
{
    // The editor offers a fix and the agents have tools; a person at a terminal has neither, so
    // the sentences that name them are left out and what they would do is said plainly.
    static const QList<std::pair<QRegularExpression, QString>> rewrites{
        {QRegularExpression(u"\\? Fix renames it\\."_qs), u"?"_qs},
        {QRegularExpression(u"; Fix comments out [^.]*\\."_qs), u"."_qs},
        {QRegularExpression(u" \\(call quorl_tokens for the real names\\)"_qs), QString()},
        {QRegularExpression(u" \\(`quorl_extract_component \\{[^}]*\\}` does one at a time\\)"_qs),
         QString()},
        {QRegularExpression(
             u"`quorl_diagnostics \\{fix:true, file:\"[^\"]*\"\\}` extracts (.*) into "
             u"`components/` with imports, or pick pieces yourself with "
             u"`quorl_extract_component \\{[^}]*\\}`\\."_qs),
         u"Move \\1 into `components/` and import them."_qs},
    };
    QString text = message;
    for (const auto& [pattern, replacement] : rewrites)
        text.replace(pattern, replacement);
    return text;
}

QString oneBasedLineColumn(const SourceLocation& location)
{
    return QString::number(location.line + 1) + u':' + QString::number(location.column + 1);
}

QString findingText(const QString& path, const QString& source, const Diagnostic& diagnostic,
                    bool colour)
{
    const QString where = path + u':' + oneBasedLineColumn(diagnostic.range.start) + u':';
    QString text = painted(where, QString::fromUtf16(kBold), colour) + u' ' +
                   painted(severityName(diagnostic.severity) + u':',
                           severityColour(diagnostic.severity), colour) +
                   u' ' + commandLineMessage(diagnostic.message) + QStringLiteral(" [") +
                   diagnostic.code + QStringLiteral("]\n");
    // A finding about a whole file (one that is missing) has no line to show.
    if (source.isEmpty())
        return text;

    const ShownLine shown = shownLineAround(source, diagnostic.range.start.offset);
    const qsizetype start =
        std::clamp<qsizetype>(diagnostic.range.start.offset, shown.start, shown.end);
    const qsizetype end = std::clamp<qsizetype>(diagnostic.range.end.offset, start, shown.end);
    const QStringView line = QStringView(source).mid(shown.start, shown.end - shown.start);
    const QString before = shown.cutBefore ? u"..."_qs : QString();
    const QString after = shown.cutAfter ? u"..."_qs : QString();
    QString marker = u'^' + QString(std::max<qsizetype>(end - start - 1, 0), u'~');
    text += before + line + after + u'\n' +
            blanksUnder(QString(before + line.left(start - shown.start))) +
            painted(marker, QString::fromUtf16(kGreen), colour) + u'\n';
    return text;
}

} // namespace quorl
