/*
 * Checks how one file change is boiled down to facts for a commit message. A path alone settles
 * the category, while the new and old texts decide whether the change is counted by keys, by
 * lines, or only marked binary. Texts go in new first, then old, followed by the original path and
 * the current one.
 */
#include "change_summary/change_facts.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Rule order matters: "data/.cache/x.json" is hidden although it lies under data. The folder name
// is matched by case but the extension is not, so "quorl/home.QUORL" is a screen and
// "Quorl/home.quorl" is not.
TEST(CategoryOfPathTest, FirstMatchingRuleWins)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {u"quorl/home.QUORL"_qs, u"screens"_qs},
        {u"Quorl/home.quorl"_qs, u"other"_qs},
        {u"data/.cache/x.json"_qs, u"hidden"_qs},
        {u".gitignore"_qs, u"hidden"_qs},
        {u"docs/README.MD"_qs, u"docs"_qs},
        {u"data/images/logo.png"_qs, u"assets"_qs},
        {u"data/icons/a.svg"_qs, u"assets"_qs},
        {u"data/records/items.json"_qs, u"data"_qs},
        {u"data/records/items.csv"_qs, u"other"_qs},
        {u"data\\theme\\dark.json"_qs, u"theme"_qs},
        {u"data/strings/app_en.arb"_qs, u"translations"_qs},
        {u"project.json"_qs, u"project"_qs},
        {u"sub/project.json"_qs, u"other"_qs},
        {u"brandkit.json"_qs, u"brandkit"_qs},
        {u"quorl/notes.txt"_qs, u"other"_qs},
    };
    for (const auto& [path, category] : cases)
        EXPECT_EQ(categoryOfPath(path), category) << path.toStdString();
}

TEST(DescribeChangeTest, ObjectsAreComparedByDottedKeyPath)
{
    // The new side adds b.d and turns b.c from 2 into 3. The "@a" entry that only the old side has
    // is neither counted nor listed.
    const ChangeFacts facts =
        describeChange(u"modified"_qs, u"{\"a\": 1, \"b\": {\"c\": 3, \"d\": 4}}"_qs,
                       u"{\"a\": 1, \"b\": {\"c\": 2}, \"@a\": {}}"_qs, std::nullopt,
                       u"data/strings/app_en.arb"_qs);
    EXPECT_EQ(facts.category, u"translations");
    EXPECT_EQ(facts.keysAdded, 1);
    EXPECT_EQ(facts.keysChanged, 1);
    EXPECT_EQ(facts.keysRemoved, 0);
    // Added keys are listed before changed ones.
    EXPECT_EQ(facts.keys, (QStringList{u"b.d"_qs, u"b.c"_qs}));
    EXPECT_EQ(facts.linesAdded, 0);
    EXPECT_TRUE(facts.excerpt.isEmpty());

    // 1.0 against 1 counts as a change here, whereas the key merge treats the two as equal.
    const ChangeFacts real = describeChange(u"modified"_qs, u"{\"n\": 1.0}"_qs, u"{\"n\": 1}"_qs,
                                            std::nullopt, u"data/x.json"_qs);
    EXPECT_EQ(real.keysChanged, 1);

    // An empty object is a leaf of its own, so filling it removes x and adds x.y.
    const ChangeFacts leaf = describeChange(u"modified"_qs, u"{\"x\": {\"y\": 1}}"_qs,
                                            u"{\"x\": {}}"_qs, std::nullopt, u"data/x.json"_qs);
    EXPECT_EQ(leaf.keys, (QStringList{u"x.y"_qs, u"x"_qs}));
    EXPECT_EQ(leaf.keysAdded, 1);
    EXPECT_EQ(leaf.keysRemoved, 1);

    QString many = u"{"_qs;
    for (int i = 0; i < 10; ++i)
        many += (i ? u", \"k"_qs : u"\"k"_qs) + QString::number(i) + u"\": " + QString::number(i);
    many += u'}';
    // The old side is an empty object rather than absent, which keeps the comparison by key.
    const ChangeFacts capped =
        describeChange(u"added"_qs, many, u"{}"_qs, std::nullopt, u"data/x.json"_qs);
    EXPECT_EQ(capped.keysAdded, 10);
    // The counts cover all ten keys; only the list of names is capped, at eight.
    EXPECT_EQ(capped.keys.size(), 8);
}

TEST(DescribeChangeTest, FallsBackToLinesWhenEitherSideIsNoPlainObject)
{
    // Each pair has at least one side that cannot be read as an object with unique keys, or has no
    // old side at all. The change must then show up as lines with an excerpt, and no key counts
    // may leak in.
    struct Case {
        const char* name;
        std::optional<QString> newText;
        std::optional<QString> oldText;
    };
    const std::vector<Case> cases = {
        {"added file", u"{\n  \"a\": 1\n}\n"_qs, std::nullopt},
        {"invalid json", u"{\"a\": \n"_qs, u"{\"a\": 1}\n"_qs},
        {"array", u"[1]\n"_qs, u"{\"a\": 1}\n"_qs},
        {"repeated key", u"{\"a\": 1, \"a\": 2}\n"_qs, u"{\"a\": 1}\n"_qs},
        {"too deep", QString(600, u'[') + QString(600, u']'), u"{}"_qs},
    };
    for (const Case& c : cases) {
        const ChangeFacts facts =
            describeChange(u"modified"_qs, c.newText, c.oldText, std::nullopt, u"data/a.json"_qs);
        EXPECT_GT(facts.linesAdded, 0) << c.name;
        EXPECT_EQ(facts.keysAdded + facts.keysChanged + facts.keysRemoved, 0) << c.name;
        EXPECT_FALSE(facts.excerpt.isEmpty()) << c.name;
    }
    const ChangeFacts added = describeChange(u"added"_qs, u"{\n  \"a\": 1\n}\n"_qs, std::nullopt,
                                             std::nullopt, u"data/strings/app_en.arb"_qs);
    // The three lines are the two braces and the member between them; the category still comes
    // from the path.
    EXPECT_EQ(added.linesAdded, 3);
    EXPECT_EQ(added.category, u"translations");
}

TEST(DescribeChangeTest, ANulOnEitherSideMakesItBinary)
{
    // The explicit length carries the text past the NUL, where a plain literal would end.
    const QString withNul = QStringView(u"a\0b", 3).toString();
    for (const auto& [newText, oldText] :
         std::vector<std::pair<std::optional<QString>, std::optional<QString>>>{
             {withNul, u"a"_qs}, {u"a"_qs, withNul}, {withNul, std::nullopt}}) {
        const ChangeFacts facts =
            describeChange(u"modified"_qs, newText, oldText, std::nullopt, u"data/a.json"_qs);
        // Binary wins over both comparisons, even for a .json path, and leaves counts and excerpt
        // empty.
        EXPECT_TRUE(facts.binary);
        EXPECT_EQ(facts.linesAdded + facts.linesRemoved, 0);
        EXPECT_TRUE(facts.excerpt.isEmpty());
    }
}

TEST(DescribeChangeTest, ExcerptKeepsTwelveLinesInHunkOrder)
{
    QString oldText;
    QString newText;
    for (int i = 0; i < 20; ++i) {
        oldText += u"old " + QString::number(i) + u"  \n";
        newText += u"new " + QString::number(i) + u'\n';
    }
    // No line matches, so there is a single hunk with its 20 removed lines ahead of the 20 added
    // ones. The twelve excerpt lines are therefore all removals, old 0 to old 11.
    const ChangeFacts facts =
        describeChange(u"modified"_qs, newText, oldText, u"quorl/a.quorl"_qs, u"quorl/b.quorl"_qs);
    EXPECT_EQ(facts.linesAdded, 20);
    EXPECT_EQ(facts.linesRemoved, 20);
    const QStringList lines = facts.excerpt.split(u'\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), u"- old 0  ");
    // The source lines end in two spaces. Inner excerpt lines keep them, but the end of the whole
    // excerpt is trimmed.
    EXPECT_EQ(lines.last(), u"- old 11");
    EXPECT_EQ(facts.origPath, u"quorl/a.quorl"_qs);

    const ChangeFacts two = describeChange(u"modified"_qs, u"a\nB\nc\nD\n"_qs, u"a\nb\nc\nd\n"_qs,
                                           std::nullopt, u"notes.txt"_qs);
    // With two hunks, removals and additions alternate hunk by hunk instead of being grouped.
    EXPECT_EQ(two.excerpt, u"- b\n+ B\n- d\n+ D");
}

} // namespace
} // namespace quorl
