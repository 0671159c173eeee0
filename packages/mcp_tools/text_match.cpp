/*
 * Reduces text to a normal form, then scores how close two such forms are by the three-unit runs
 * they share. normalizeForMatch makes quotes and dashes plain before trimEdgePunctuation cuts the
 * ends, so typographic marks at an edge go too. The TrigramSet constructor normalizes its text
 * first, while ofNormal relies on the caller having done so. similarity needs both sets sorted and
 * free of duplicates, which ofNormal sees to.
 */
#include "mcp_tools/text_match.h"

#include "mcp_tools/source_scan.h"

#include <algorithm>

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

bool isEdgePunctuation(QChar c)
{
    static const QString kPunctuation = u"\"'!?.,:;()[]{}<>*_~-"_qs;
    return c.isSpace() || kPunctuation.contains(c);
}

} // namespace

QString normalizeForMatch(const QString& text)
{
    // One pass: pictographs dropped, quotes and dashes made plain, letters lower-cased one code
    // point at a time, white-space runs made one space; then the edges trimmed.
    QString normal(text.size(), Qt::Uninitialized);
    // The buffer cannot overflow: each unit read writes at most one, and a pending space takes the
    // room of the white space it stands for.
    QChar* out = normal.data();
    qsizetype length = 0;
    bool pendingSpace = false;
    const auto emit = [&](QChar c) {
        // A space is written once something follows it, so none lands at either end, and a
        // character dropped between two spaces leaves a single one: “a → b” becomes “a b”.
        if (pendingSpace && length > 0)
            out[length++] = u' ';
        pendingSpace = false;
        out[length++] = c;
    };
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = in[i].unicode();
        if (unit < 0x80) {
            if (unit == u' ' || (unit >= u'\t' && unit <= u'\r'))
                pendingSpace = true;
            else if (unit == u'`')
                emit(u'"');
            else
                emit(QChar(unit >= u'A' && unit <= u'Z' ? unit + 32 : unit));
            continue;
        }
        char32_t c = unit;
        if (in[i].isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(in[i], in[i + 1]);
            ++i;
            if (isDropped(c))
                continue;
            const char32_t lower = QChar::toLower(c);
            // Two units are written below, so a lower-case form that fits in one unit is refused
            // and the original code point kept.
            const char32_t kept = QChar::requiresSurrogates(lower) ? lower : c;
            emit(QChar::highSurrogate(kept));
            out[length++] = QChar::lowSurrogate(kept);
            continue;
        }
        if (isDropped(c))
            continue;
        if (isTypographicQuote(c))
            emit(u'"');
        else if (isDash(c))
            emit(u'-');
        else if (c == 0x00A0 || QChar::isSpace(c))
            pendingSpace = true;
        else
            emit(QChar(QChar::toLower(c)));
    }
    normal.truncate(length);
    const QStringView trimmed = trimEdgePunctuation(normal);
    // The view points into the local string, so a shortened result has to be copied out.
    if (trimmed.size() == normal.size())
        return normal;
    return trimmed.toString();
}

// The result is a view into the caller's storage and must not outlive it. Text made of edge
// characters alone gives an empty view.
QStringView trimEdgePunctuation(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isEdgePunctuation(text[start]))
        ++start;
    while (end > start && isEdgePunctuation(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

TrigramSet::TrigramSet(const QString& text)
    : TrigramSet(ofNormal(normalizeForMatch(text)))
{}

TrigramSet TrigramSet::ofNormal(QStringView normal)
{
    TrigramSet set;
    if (normal.isEmpty())
        return set;
    // The text padded with two spaces in front and one behind, read without building it.
    const qsizetype padded = normal.size() + 3;
    const auto at = [&](qsizetype i) -> std::uint64_t {
        return i < 2 || i >= normal.size() + 2 ? u' ' : normal[i - 2].unicode();
    };
    auto& m_grams = set.m_grams;
    m_grams.reserve(std::size_t(padded - 2));
    // Three 16-bit units fit one integer, so equal runs are equal numbers. “ab” has a padded
    // length of 5 and gives 5 - 2 = 3 runs: “  a”, “ ab” and “ab ”.
    for (qsizetype i = 0; i + 3 <= padded; ++i)
        m_grams.push_back(at(i) << 32 | at(i + 1) << 16 | at(i + 2));
    std::sort(m_grams.begin(), m_grams.end());
    m_grams.erase(std::unique(m_grams.begin(), m_grams.end()), m_grams.end());
    return set;
}

double TrigramSet::similarity(const TrigramSet& other) const
{
    if (m_grams.empty() || other.m_grams.empty())
        return 0;
    std::size_t shared = 0;
    auto a = m_grams.begin();
    auto b = other.m_grams.begin();
    // Both lists are walked in step, moving past the smaller value, so a shared run counts once.
    // “ab” and “ac” share just “  a”, which gives 2 * 1 / (3 + 3), about 0.33.
    while (a != m_grams.end() && b != other.m_grams.end()) {
        if (*a < *b) {
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            ++shared;
            ++a;
            ++b;
        }
    }
    return 2.0 * double(shared) / double(m_grams.size() + other.m_grams.size());
}

double trigramSimilarity(const QString& a, const QString& b)
{
    return TrigramSet(a).similarity(TrigramSet(b));
}

} // namespace quorl
