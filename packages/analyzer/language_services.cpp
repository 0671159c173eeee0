/*
 * Collects value affordances, each with a kind, a range and the value as written.
 * detectColorAffordances finds colours by pattern in the text alone, using the analysis result
 * just to turn offsets into locations. ValueAffordanceProvider runs its typed detector first and
 * then the extra ones, and the typed finding wins where both start at the same place.
 */
#include "analyzer/language_services.h"

#include "analyzer/analysis_result.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

// Eight hex digits are preferred to six; without an end anchor a longer run yields its first
// six or eight.
const QRegularExpression& colorAfterColon()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<=:)\\s*(#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6})|0x[0-9a-fA-F]{1,8})"));
    return pattern;
}

} // namespace

void detectColorAffordances(const AnalysisResult& result, const QString& text,
                            std::vector<ValueAffordance>& out)
{
    QRegularExpressionMatchIterator matches = colorAfterColon().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int end = int(match.capturedEnd(0));
        // Group 1 ends the match, so counting back from the end drops the white space after the
        // colon: in "color: #ff0000" the match is 6 to 14 and the value 7 to 14.
        const int start = end - int(match.capturedLength(1));
        out.push_back({.kind = QStringLiteral("color"),
                       .range = {result.locationForOffset(start), result.locationForOffset(end)},
                       .value = match.captured(1),
                       .options = std::nullopt});
    }
}

ValueAffordanceProvider::ValueAffordanceProvider(ValueAffordanceDetector typed,
                                                 std::vector<ValueAffordanceDetector> extra)
    : m_typed(std::move(typed))
    , m_extra(std::move(extra))
{}

std::vector<ValueAffordance> ValueAffordanceProvider::detect(const AnalysisResult& result,
                                                             const QString& text) const
{
    std::vector<ValueAffordance> found;
    if (m_typed)
        m_typed(result, text, found);
    // Filled before the extra detectors run, so only typed findings displace others; two extras
    // with the same start both stay. Ends are not compared.
    QSet<int> typedStarts;
    for (const ValueAffordance& affordance : found)
        typedStarts.insert(affordance.range.start.offset);
    for (const ValueAffordanceDetector& detector : m_extra) {
        std::vector<ValueAffordance> more;
        detector(result, text, more);
        for (ValueAffordance& affordance : more)
            if (!typedStarts.contains(affordance.range.start.offset))
                found.push_back(std::move(affordance));
    }
    return found;
}

} // namespace quorl
