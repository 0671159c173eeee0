#include "mcp_tools/text_match.h"

#include "mcp_tools/source_scan.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

bool isDropped(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2190 && c <= 0x21FF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D ||
           c == 0x20E3;
}

bool isTypographicQuote(char32_t c)
{
    switch (c) {
    case 0x00AB:
    case 0x00BB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x0060:
    case 0x00B4:
        return true;
    default:
        return false;
    }
}

bool isDash(char32_t c)
{
    return c == 0x2013 || c == 0x2014 || c == 0x2212 || c == 0x2010 || c == 0x2011;
}

QSet<QStringView> trigramsOf(const QString& padded)
{
    QSet<QStringView> grams;
    for (qsizetype i = 0; i + 3 <= padded.size(); ++i)
        grams.insert(QStringView(padded).mid(i, 3));
    return grams;
}

} // namespace

QString normalizeForMatch(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (isDropped(c)) {
        } else if (isTypographicQuote(c)) {
            plain.append(u'"');
        } else if (isDash(c)) {
            plain.append(u'-');
        } else if (c == 0x00A0) {
            plain.append(u' ');
        } else {
            plain.append(QStringView(text).mid(i, units));
        }
        i += units - 1;
    }
    QString lower = lowerSameLength(plain).simplified();
    static const QRegularExpression kEdgePunctuation(
        uR"(^[\s"'!?.,:;()\[\]{}<>*_~-]+|[\s"'!?.,:;()\[\]{}<>*_~-]+$)"_qs);
    lower.remove(kEdgePunctuation);
    return lower;
}

double trigramSimilarity(const QString& a, const QString& b)
{
    const QString left = normalizeForMatch(a);
    const QString right = normalizeForMatch(b);
    if (left.isEmpty() || right.isEmpty())
        return 0;
    const QString paddedLeft = u"  " + left + u' ';
    const QString paddedRight = u"  " + right + u' ';
    const QSet<QStringView> first = trigramsOf(paddedLeft);
    const QSet<QStringView> second = trigramsOf(paddedRight);
    qsizetype shared = 0;
    for (const QStringView gram : first) {
        if (second.contains(gram))
            ++shared;
    }
    return 2.0 * double(shared) / double(first.size() + second.size());
}

} // namespace quorl
