/*
 * Checks how unknown names are matched to known ones and how the outcome is put into words. Edit
 * distance is tested first, then the ranking of candidates by that distance with its two limits,
 * and last the English and Russian sentences that tell what a fix will do or has done. The
 * functions are pure lookups on their arguments, so the tests need no fixture and can run in any
 * order.
 */
#include "analyzer/closest_names.h"
#include "analyzer/fix_narrative.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(LevenshteinDistanceTest, CountsSingleCharacterEdits)
{
    // Examples of the count: kitten becomes sitting by k to s, e to i and an added g, which makes
    // 3; flaw becomes lawn by dropping f and adding n, which makes 2. Swapping two neighbours
    // costs 2 because it is not an edit of its own. The Cyrillic letters are one UTF-16 unit each,
    // so one removed letter counts as 1.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int distance;
    } cases[] = {
        {u"", u"", 0},
        {u"Text", u"Text", 0},
        {u"", u"abc", 3},
        {u"abc", u"", 3},
        {u"kitten", u"sitting", 3},
        {u"Column", u"Colum", 1},    // deletion
        {u"Row", u"Rows", 1},        // insertion
        {u"padding", u"pudding", 1}, // substitution
        {u"text", u"Text", 1},       // case-sensitive
        {u"ab", u"ba", 2},           // no transpositions
        {u"Текст", u"Тест", 1},
        {u"flaw", u"lawn", 2},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(levenshteinDistance(a, b), c.distance)
            << a.toStdString() << " / " << b.toStdString();
        // The distance must not depend on the argument order, so each pair is also run reversed.
        EXPECT_EQ(levenshteinDistance(b, a), c.distance)
            << b.toStdString() << " / " << a.toStdString();
    }
}

TEST(ClosestNamesTest, SortsByDistanceAndKeepsCandidateOrderOnTies)
{
    // Against Column, the exact name is at 0, and Colum, Columns and Coluxn are all at 1 and keep
    // their order in this list. The default limit of 3 therefore cuts Coluxn, the last of the tie.
    // Raising the limit to 10 brings it back but not Container or Row, which are 6 and 5 edits
    // away and beyond the default maximum distance.
    const QStringList candidates{QStringLiteral("Colum"),   QStringLiteral("Container"),
                                 QStringLiteral("Columns"), QStringLiteral("Column"),
                                 QStringLiteral("Row"),     QStringLiteral("Coluxn")};
    EXPECT_EQ(closestNames(QStringLiteral("Column"), candidates),
              (QStringList{QStringLiteral("Column"), QStringLiteral("Colum"),
                           QStringLiteral("Columns")}));
    EXPECT_EQ(closestNames(QStringLiteral("Column"), candidates, 10),
              (QStringList{QStringLiteral("Column"), QStringLiteral("Colum"),
                           QStringLiteral("Columns"), QStringLiteral("Coluxn")}));
}

TEST(ClosestNamesTest, LimitAndMaxDistanceBoundTheResult)
{
    // From widht, the names width, widths and wid are each 2 edits away and height is 3. A maximum
    // of 1 thus leaves nothing, and a maximum of 2 keeps the three in list order.
    const QStringList candidates{QStringLiteral("width"), QStringLiteral("widths"),
                                 QStringLiteral("height"), QStringLiteral("wid")};
    EXPECT_EQ(closestNames(QStringLiteral("widht"), candidates, 1),
              QStringList{QStringLiteral("width")});
    EXPECT_EQ(closestNames(QStringLiteral("widht"), candidates, 3, 1), QStringList{});
    EXPECT_EQ(
        closestNames(QStringLiteral("widht"), candidates, 3, 2),
        (QStringList{QStringLiteral("width"), QStringLiteral("widths"), QStringLiteral("wid")}));
    EXPECT_TRUE(closestNames(QStringLiteral("padding"), candidates).isEmpty());
    EXPECT_TRUE(closestNames(QStringLiteral("width"), {}).isEmpty());
    // A limit of 0 wins even over an exact match in the list.
    EXPECT_TRUE(closestNames(QStringLiteral("width"), candidates, 0).isEmpty());
}

TEST(FixNarrativeTest, SaysWhatTheFixWillDo)
{
    // A replacement name takes precedence: the comment scope is set too, but the sentence speaks
    // of renaming and leaves the scope out.
    const FixNarrative rename{FixSubject::parameter, QStringLiteral("widht"),
                              QStringLiteral("width"), CommentScope::line, std::nullopt};
    EXPECT_EQ(rename.willDo(), QStringLiteral("did you mean 'width'? Fix renames it."));
    EXPECT_EQ(rename.willDoRu(),
              QStringLiteral("возможно, имелось в виду “width”? Автопочинка переименует."));

    // With no replacement, the scope picks the ending of the sentence: the line here, the subtree
    // below.
    const FixNarrative commentLine{FixSubject::parameter, QStringLiteral("zzz"), std::nullopt,
                                   CommentScope::line, std::nullopt};
    EXPECT_EQ(commentLine.willDo(), QStringLiteral("no close match; Fix comments out the line."));
    EXPECT_EQ(commentLine.willDoRu(),
              QStringLiteral("близкого имени нет; автопочинка закомментирует строку."));

    const FixNarrative commentSubtree{FixSubject::element, QStringLiteral("Zzz"), std::nullopt,
                                      CommentScope::subtree, std::nullopt};
    EXPECT_EQ(commentSubtree.willDo(),
              QStringLiteral("no close match; Fix comments out its subtree."));
    EXPECT_EQ(commentSubtree.willDoRu(),
              QStringLiteral("близкого имени нет; автопочинка закомментирует поддерево."));
}

TEST(FixNarrativeTest, SaysWhatTheFixDid)
{
    // The past-tense sentence names the subject and, when an owner is given, ends with it; the
    // macro argument below has no owner and the sentence stops after the new name.
    const FixNarrative onOwner{FixSubject::parameter, QStringLiteral("widht"),
                               QStringLiteral("width"), std::nullopt, QStringLiteral("Container")};
    EXPECT_EQ(onOwner.didDo(),
              QStringLiteral("Renamed unknown parameter 'widht' to 'width' on 'Container'."));
    const FixNarrative argument{FixSubject::macroArgument, QStringLiteral("titel"),
                                QStringLiteral("title"), std::nullopt, std::nullopt};
    EXPECT_EQ(argument.didDo(),
              QStringLiteral("Renamed unknown macro argument 'titel' to 'title'."));
    const FixNarrative commented{FixSubject::nestedParameter, QStringLiteral("zz"), std::nullopt,
                                 CommentScope::line, std::nullopt};
    EXPECT_EQ(commented.didDo(),
              QStringLiteral("No close match for nested parameter 'zz' — commented out the line."));
    EXPECT_EQ(fixSubjectLabelRu(FixSubject::function), QStringLiteral("функция"));
    // Russian nouns change their ending by case, so the genitive needs a function of its own
    // beside the plain label.
    EXPECT_EQ(fixSubjectLabelRuGenitive(FixSubject::macroArgument),
              QStringLiteral("аргумента макроса"));
    EXPECT_EQ(fixSubjectLabelRuGenitive(FixSubject::nestedParameter),
              QStringLiteral("вложенного параметра"));
}

TEST(FixNarrativeTest, Labels)
{
    EXPECT_EQ(fixSubjectLabel(FixSubject::element), QStringLiteral("element"));
    EXPECT_EQ(fixSubjectLabel(FixSubject::parameter), QStringLiteral("parameter"));
    EXPECT_EQ(fixSubjectLabelRu(FixSubject::element), QStringLiteral("элемент"));
    EXPECT_EQ(fixSubjectLabelRu(FixSubject::parameter), QStringLiteral("параметр"));
    EXPECT_EQ(fixSubjectLabelRuGenitive(FixSubject::element), QStringLiteral("элемента"));
    EXPECT_EQ(fixSubjectLabelRuGenitive(FixSubject::parameter), QStringLiteral("параметра"));
    EXPECT_EQ(commentScopeLabel(CommentScope::line), QStringLiteral("the line"));
    EXPECT_EQ(commentScopeLabel(CommentScope::subtree), QStringLiteral("its subtree"));
    // These are accusative forms, as needed after the verb in the Russian sentences tested above.
    EXPECT_EQ(commentScopeLabelRu(CommentScope::line), QStringLiteral("строку"));
    EXPECT_EQ(commentScopeLabelRu(CommentScope::subtree), QStringLiteral("поддерево"));
}

} // namespace
} // namespace quorl
