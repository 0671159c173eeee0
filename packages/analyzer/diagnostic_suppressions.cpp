#include "analyzer/diagnostic_suppressions.h"

#include "analyzer/char_search.h"
#include "diagnostics/diagnostic_catalogue.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {

namespace {

constexpr QStringView kIgnoreLineKeyword = u"quorl:ignore";
constexpr QStringView kIgnoreFileKeyword = u"quorl:ignore-file";

// Code lists are ASCII word characters and commas; Qt's "\w" would also take other letters.
const QRegularExpression& ignoreLineDirective()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*//\\s*quorl:ignore\\s+([A-Za-z0-9_,]+)\\s*(.*)$"));
    return pattern;
}

const QRegularExpression& ignoreFileDirective()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*//\\s*quorl:ignore-file\\s+([A-Za-z0-9_,]+)\\s*(.*)$"));
    return pattern;
}

// Group 1 the indentation, group 2 the codes, group 3 the rest of the line.
QRegularExpression extendableIgnoreDirective(QStringView keyword)
{
    return QRegularExpression(QStringLiteral("^(\\s*)//\\s*") + keyword +
                              QStringLiteral("\\s+([A-Za-z0-9_,]+)\\s*(.*)$"));
}

QStringList directiveCodes(const QString& list)
{
    QStringList codes;
    for (const QString& item : list.split(u',')) {
        const QString code = item.trimmed();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

bool isBlankSourceLine(const QString& line)
{
    return line.trimmed().isEmpty();
}

bool isCommentSourceLine(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return QStringView(line).mid(i).startsWith(u"//");
}

// The indentation a new line copies; the carriage return of a blank "\r\n" line is its ending, not
// indentation.
QString indentationToCopy(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace() && line[i] != u'\r')
        ++i;
    return line.left(i);
}

// A line of a source split on "\n" keeps the carriage return of a "\r\n" ending; lines the writer
// replaces or adds take the same ending as their neighbour.
QString carriageReturnEnding(const QString& line)
{
    return line.endsWith(u'\r') ? QStringLiteral("\r") : QString();
}

QString joinSourceLines(const QStringList& lines)
{
    return lines.join(u'\n');
}

} // namespace

// ---- Reading

DiagnosticSuppressions DiagnosticSuppressions::parse(const QString& source)
{
    DiagnosticSuppressions suppressions;
    // Both directives name the line keyword (the file keyword begins with it), so a text without
    // it has none, and only the lines with it need the patterns.
    if (!containsText(source, kIgnoreLineKeyword))
        return suppressions;
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.contains(kIgnoreLineKeyword))
            continue;
        const QRegularExpressionMatch fileMatch = ignoreFileDirective().match(line);
        if (fileMatch.hasMatch()) {
            const QString reason = fileMatch.captured(2).trimmed();
            for (const QString& code : directiveCodes(fileMatch.captured(1)))
                suppressions.m_fileWide.insert(code, reason);
            continue;
        }
        const QRegularExpressionMatch lineMatch = ignoreLineDirective().match(line);
        if (!lineMatch.hasMatch())
            continue;
        // Blank lines, other comments and further directives lie between a directive and the line
        // it covers, so stacked directives cover the same line.
        qsizetype covered = i + 1;
        while (covered < lines.size() &&
               (isBlankSourceLine(lines[covered]) || isCommentSourceLine(lines[covered])))
            ++covered;
        if (covered >= lines.size())
            continue;
        const QString reason = lineMatch.captured(2).trimmed();
        QHash<QString, QString>& codes = suppressions.m_byLine[int(covered)];
        for (const QString& code : directiveCodes(lineMatch.captured(1)))
            codes.insert(code, reason);
    }
    return suppressions;
}

bool DiagnosticSuppressions::suppresses(const QString& code, int line) const
{
    if (m_fileWide.contains(code))
        return true;
    const auto it = m_byLine.find(line);
    return it != m_byLine.end() && it->second.contains(code);
}

// ---- Writing

Result<QString> insertIgnoreDirective(const QString& source, const QString& code,
                                      std::optional<int> line, const QString& reason)
{
    // The code and the reason come from callers and end up in the document's text.
    if (!isCataloguedWireCode(code)) {
        return fail(QStringLiteral("analyzer.not_catalogued"),
                    QStringLiteral("\"%1\" is not a diagnostic code").arg(code));
    }
    QStringList lines = source.split(u'\n');
    if (line && (*line < 0 || *line >= lines.size())) {
        return fail(QStringLiteral("analyzer.line_out_of_range"),
                    QStringLiteral("Line index %1 is outside the source (%2 lines)")
                        .arg(*line)
                        .arg(lines.size()));
    }

    QString cleanReason = reason;
    cleanReason.replace(u'\n', u' ').replace(u'\r', u' ');
    cleanReason = cleanReason.trimmed();
    QString suffix = cleanReason.isEmpty() ? QString() : QStringLiteral(" — ") + cleanReason;
    const QStringView keyword = line ? kIgnoreLineKeyword : kIgnoreFileKeyword;
    const QRegularExpression pattern = extendableIgnoreDirective(keyword);

    // The directive to extend: anywhere for the whole file; for a line, in the comment block right
    // above it.
    QList<qsizetype> candidates;
    if (!line) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            candidates.append(i);
    } else {
        for (qsizetype i = *line - 1; i >= 0; --i) {
            if (!isBlankSourceLine(lines[i]) && !isCommentSourceLine(lines[i]))
                break;
            candidates.append(i);
        }
    }
    for (const qsizetype i : candidates) {
        const QRegularExpressionMatch match = pattern.match(lines[i]);
        if (!match.hasMatch())
            continue;
        QStringList codes = directiveCodes(match.captured(2));
        if (codes.contains(code))
            return source;
        // The directive keeps its own reason.
        const QString oldReason = match.captured(3).trimmed();
        if (!oldReason.isEmpty())
            suffix = u' ' + oldReason;
        codes.append(code);
        lines[i] = match.captured(1) + QStringLiteral("// ") + keyword + u' ' + codes.join(u',') +
                   suffix + carriageReturnEnding(lines[i]);
        return joinSourceLines(lines);
    }

    if (!line) {
        return QStringLiteral("// ") + keyword + u' ' + code + suffix +
               carriageReturnEnding(lines.first()) + u'\n' + source;
    }
    const QString covered = lines[*line];
    lines.insert(*line, indentationToCopy(covered) + QStringLiteral("// ") + keyword + u' ' + code +
                            suffix + carriageReturnEnding(covered));
    return joinSourceLines(lines);
}

} // namespace quorl
