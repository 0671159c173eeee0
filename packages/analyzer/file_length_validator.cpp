/*
 * Warns about a document that exceeds the line or byte limit for a single reply. validate measures
 * the text, asks the planner which parts could be extracted, and puts the sizes and that plan into
 * one finding on the first line. The advice comes in English and Russian from two parallel
 * functions that share the candidate list, so a change to one usually needs the same change in the
 * other.
 */
#include "analyzer/file_length_validator.h"

#include "analyzer/document_measures.h"
#include "diagnostics/diagnostic.h"

#include <QStringList>

#include <optional>

namespace quorl {

namespace {

// The path the advice names when the analysis does not know the document's.
const QString& defaultFilePath()
{
    // Static because the function returns a reference.
    static const QString path = QStringLiteral("quorl/main.quorl");
    return path;
}

// Two candidates come out as `Header (40 lines), Footer (22 lines)`; the caller supplies the word
// for lines in its own language.
QString candidatesText(const std::vector<ExtractCandidate>& plan, const QString& linesWord)
{
    QStringList parts;
    for (const ExtractCandidate& candidate : plan) {
        parts.append(candidate.name + QStringLiteral(" (") + QString::number(candidate.lineCount) +
                     u' ' + linesWord + u')');
    }
    return parts.join(QStringLiteral(", "));
}

// An empty plan, which is also what a validator without a planner has, gets advice for manual
// extraction instead of a command with nothing to list.
QString advice(const std::vector<ExtractCandidate>& plan, const QString& filePath)
{
    if (plan.empty()) {
        return QStringLiteral("No child of 15+ lines to extract automatically — move "
                              "self-contained pieces into `components/` by hand "
                              "(`quorl_extract_component {file, line, name}` does one at a time).");
    }
    return QStringLiteral("`quorl_diagnostics {fix:true, file:\"") + filePath +
           QStringLiteral("\"}` extracts ") + candidatesText(plan, QStringLiteral("lines")) +
           QStringLiteral(" into `components/` with imports, or pick pieces yourself with "
                          "`quorl_extract_component {file, line, name}`.");
}

QString adviceRu(const std::vector<ExtractCandidate>& plan, const QString& filePath)
{
    if (plan.empty()) {
        return QStringLiteral("Детей от 15 строк для автоматического выноса нет — вынесите "
                              "самостоятельные куски в `components/` вручную "
                              "(`quorl_extract_component {file, line, name}` выносит по одному).");
    }
    return QStringLiteral("`quorl_diagnostics {fix:true, file:\"") + filePath +
           QStringLiteral("\"}` вынесет ") + candidatesText(plan, QStringLiteral("стр.")) +
           QStringLiteral(" в `components/` с импортами, или выберите куски сами через "
                          "`quorl_extract_component {file, line, name}`.");
}

} // namespace

// The planner may be null; validate checks for that before using it.
FileLengthValidator::FileLengthValidator(std::shared_ptr<const ExtractComponentProvider> planner)
    : m_planner(std::move(planner))
{}

void FileLengthValidator::validate(const SourceText& text,
                                   std::vector<Diagnostic>& diagnostics) const
{
    const QString& source = text.source;
    // quorlFitsOneReply, with the counts kept for the finding.
    const int lineCount = quorlLineCount(source);
    // Filled early just when the line count is within its limit, because the bytes then decide the
    // outcome.
    std::optional<qsizetype> byteSize;
    if (lineCount <= kOneReplyMaxLines) {
        byteSize = quorlByteSize(source);
        // Both limits are inclusive: a document exactly at them gets no finding.
        if (*byteSize <= kOneReplyMaxBytes)
            return;
    }
    const QString filePath = text.filePath.value_or(defaultFilePath());
    // Planning is left until the document is known to be too long, so one that fits costs no more
    // than the two measurements.
    const std::vector<ExtractCandidate> plan =
        m_planner ? m_planner->planUntilFits(source, filePath) : std::vector<ExtractCandidate>();
    // A document over the line limit skipped the byte count above, but the message shows both
    // figures.
    if (!byteSize)
        byteSize = quorlByteSize(source);
    // Kilobytes are units of 1024 bytes with one decimal: 30720 bytes show as `30.0 KB`.
    const QString measure = QString::number(lineCount) + QStringLiteral(" lines, ") +
                            QString::number(double(*byteSize) / 1024.0, 'f', 1) +
                            QStringLiteral(" KB");
    const QString maxLines = QString::number(kOneReplyMaxLines);
    const QString maxKilobytes = QString::number(kOneReplyMaxBytes / 1024);
    const qsizetype firstBreak = source.indexOf(u'\n');
    // The finding covers the first line without its line break, or the whole text if there is no
    // break, rather than marking the entire document.
    const int firstLineEnd = firstBreak < 0 ? int(source.size()) : int(firstBreak);
    diagnostics.push_back(Diagnostic{
        DiagnosticSeverity::warning, text.map.rangeOf(0, firstLineEnd),
        QStringLiteral("This file is ") + measure + QStringLiteral(" — past the limit of ") +
            maxLines + QStringLiteral(" lines or ") + maxKilobytes +
            QStringLiteral(" KB. Do not rewrite it whole (it will not fit one reply); ") +
            advice(plan, filePath),
        QStringLiteral("file_too_long"),
        QStringLiteral("Файл — ") + measure + QStringLiteral(", это за пределом в ") + maxLines +
            QStringLiteral(" строк или ") + maxKilobytes +
            QStringLiteral(" КБ. Целиком его не переписывайте (в один ответ не поместится); ") +
            adviceRu(plan, filePath)});
}

} // namespace quorl
