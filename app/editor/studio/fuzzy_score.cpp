/*
 * Scores a name in one greedy pass from left to right, taking the earliest place for each typed
 * character and never going back for a better one.
 */
#include "fuzzy_score.h"

namespace quorl {

namespace {

constexpr int kMatch = 1;
// A run of typed characters counts more than scattered word starts: "hom" is "home", not
// "h_o_m".
constexpr int kFollowing = 9;
constexpr int kWordStart = 8;
constexpr int kNameStart = 10;

bool startsWord(QStringView name, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar before = name[at - 1];
    if (before == u'_' || before == u'-' || before == u'.' || before == u' ')
        return true;
    return before.isLower() && name[at].isUpper();
}

} // namespace

int fuzzyScore(QStringView query, QStringView name)
{
    if (query.isEmpty())
        return 0;
    int score = 0;
    qsizetype at = 0;
    // Not -1, which would make a match at 0 count as following another.
    qsizetype previous = -2;
    for (const QChar wanted : query) {
        const QChar folded = wanted.toCaseFolded();
        while (at < name.size() && name[at].toCaseFolded() != folded)
            ++at;
        if (at == name.size())
            return 0;
        // "hp" on "homePage" gets 1 + 10 for the h and 1 + 8 for the P, 20 in all.
        score += kMatch;
        if (at == previous + 1)
            score += kFollowing;
        if (at == 0)
            score += kNameStart;
        else if (startsWord(name, at))
            score += kWordStart;
        previous = at;
        ++at;
    }
    return score;
}

} // namespace quorl
