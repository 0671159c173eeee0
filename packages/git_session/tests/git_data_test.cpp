// What the GitData element publishes of a session: a session over a repository that git made,
// with a screen and a translation changed, against a golden JSON (key order kept), and the rules
// of its rows: ref order and kinds, hunk anchors and marks, and the empty state without a
// repository.

#include "git_session/git_data_element.h"

#include "git_session_fixture.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QRegularExpression>

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;

Value publicationMap(const GitSession& session, bool withMessage)
{
    Value map = Value::map();
    for (const auto& [key, value] : gitDataPublication(session, withMessage))
        map.toMap()->insert(Value(key), value);
    return map;
}

Value published(const Value& map, const char16_t* key)
{
    return map.toMap()->value(Value(QString::fromUtf16(key)));
}

class GitDataTest : public GitSessionFixture {
protected:
    // The ids and dates of the commits git made vary from run to run: they are named by order.
    QString stable(QString json)
    {
        int n = 0;
        for (const GitCommit& commit : session->commits()) {
            ++n;
            json.replace(commit.oid, u"<commit" + QString::number(n) + u'>');
            json.replace(commit.oid.left(7), u"<short" + QString::number(n) + u'>');
        }
        static const QRegularExpression dates(uR"x("(date|isoDate)": "[^"]+")x"_qs);
        return json.replace(dates, uR"x("\1": "<date>")x"_qs);
    }
};

TEST_F(GitDataTest, PublishesTheSessionOfAChangedScreenAndTranslationAsTheGoldenHolds)
{
    makeRepository();
    write(u"quorl/home.quorl"_qs, "Column\n  Text 'Hello'\n  Text 'World'\n");
    write(u"data/strings/en.json"_qs, "{\n  \"title\": \"Shop\"\n}\n");
    commitAll("screens");
    git({"tag", "v1"});
    write(u"quorl/home.quorl"_qs, "Column\n  Text 'Hello there'\n  Text 'World'\n");
    write(u"data/strings/en.json"_qs, "{\n  \"title\": \"Shop\",\n  \"sub\": \"Now\"\n}\n");
    open();
    ASSERT_TRUE(factsOf(u"quorl/home.quorl"_qs));
    ASSERT_TRUE(waitUntil([&] {
        return session->lineStateOf(u"quorl/home.quorl"_qs) == u"ready" &&
               session->lineStateOf(u"data/strings/en.json"_qs) == u"ready" &&
               !session->pictureStateOf(u"quorl/home.quorl"_qs).isEmpty() &&
               session->pictureStateOf(u"quorl/home.quorl"_qs) != u"rendering";
    }));

    const QString json =
        stable(*encodeJson(publicationMap(*session, true), JsonStyle::Pretty)) + u'\n';
    const QString golden = QStringLiteral(GIT_SESSION_GOLDEN_DIR) + u"/git_data.json";
    if (qEnvironmentVariableIsSet("QUORL_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(json.toUtf8());
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "run with QUORL_UPDATE_GOLDEN=1 to write it";
    EXPECT_EQ(json.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

TEST_F(GitDataTest, TheMessageIsLeftOutUnlessAsked)
{
    std::vector<QString> keys;
    for (const auto& [key, value] : gitDataPublication(*session, false))
        keys.push_back(key);
    EXPECT_EQ(keys.size(), 37u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), u"message"_qs), 0);
    QStringList all;
    for (const auto& [key, value] : gitDataPublication(*session, true))
        all.append(key);
    // Every name of the element is written, "messageNote" right after "generating" and
    // "window" right after "outcomeLabel".
    QStringList expected = gitDataVariableNames();
    expected.removeAll(u"messageNote"_qs);
    expected.insert(expected.indexOf(u"generating"_qs) + 1, u"messageNote"_qs);
    expected.removeAll(u"window"_qs);
    expected.insert(expected.indexOf(u"outcomeLabel"_qs) + 1, u"window"_qs);
    EXPECT_EQ(all, expected);
}

TEST_F(GitDataTest, WithoutARepositoryEverythingIsEmpty)
{
    const Value map = publicationMap(*session, true);
    EXPECT_EQ(published(map, u"state"), Value(u"noRepo"_qs));
    EXPECT_TRUE(published(map, u"commits").toList()->empty());
    EXPECT_TRUE(published(map, u"branches").toList()->empty());
    EXPECT_EQ(published(map, u"branch"), Value(QString()));
    EXPECT_EQ(published(map, u"policy").toMap()->size(), 0u);
    const Value summary = published(map, u"selectedSummary");
    for (const char16_t* key : {u"sha", u"subject", u"body", u"author", u"date"})
        EXPECT_EQ(published(summary, key), Value(QString())) << QString::fromUtf16(key).toStdString();
    EXPECT_EQ(published(summary, u"fileCount"), Value(std::int64_t(0)));
}

TEST_F(GitDataTest, HunksAreAnchoredOnTheNextNewLineAndOnlyLiveRowsCarryMarks)
{
    makeRepository();
    QByteArray before;
    for (int i = 1; i <= 12; ++i)
        before += "line " + QByteArray::number(i) + '\n';
    write(u"quorl/a.quorl"_qs, before);
    commitAll("a");
    QByteArray after = before;
    after.replace("line 1\n", "");
    after.replace("line 6\n", "line six\n");
    write(u"quorl/a.quorl"_qs, after);
    open();
    ASSERT_TRUE(waitUntil([&] { return session->lineStateOf(u"quorl/a.quorl"_qs) == u"ready"; }));
    const Value map = publicationMap(*session, true);
    const Value row = published(map, u"changes").toList()->front();
    const ValueList& lines = *published(row, u"lines").toList();
    QStringList marks;
    for (const Value& line : lines)
        marks.append(published(line, u"kind").toString() + u' ' + published(line, u"undoAction").toString() +
                     u' ' + published(line, u"editAction").toString());
    // The removed first line anchors on new line 1; the second hunk starts at its removed row,
    // whose next new line is 5.
    EXPECT_EQ(marks.front(), u"removed git:undo:0:quorl/a.quorl git:file:1:quorl/a.quorl"_qs)
        << marks.join(u'\n').toStdString();
    EXPECT_TRUE(marks.contains(u"removed git:undo:1:quorl/a.quorl git:file:5:quorl/a.quorl"_qs))
        << marks.join(u'\n').toStdString();
    EXPECT_EQ(published(row, u"discardAction"), Value(u"git:discard:quorl/a.quorl"_qs));
}

struct RefCase {
    const char* name;
    QStringList refs;
    QStringList ordered;
    QStringList kinds;
};

class GitRefOrderTable : public testing::TestWithParam<RefCase> {};

TEST_P(GitRefOrderTable, OrdersRefsByRankAndDropsRemotesThatRepeatALocalName)
{
    const QSet<QString> remotes{u"origin/main"_qs, u"origin/feature/x"_qs};
    const QStringList ordered = gitOrderedRefs(GetParam().refs, u"main"_qs, u"main"_qs, remotes);
    EXPECT_EQ(ordered, GetParam().ordered);
    static const QStringList kinds = {u"head"_qs, u"main"_qs, u"current"_qs,
                                      u"branch"_qs, u"tag"_qs, u"remote"_qs};
    QStringList got;
    for (const QString& ref : ordered)
        got.append(kinds[gitRefRank(ref, u"main"_qs, u"main"_qs, remotes)]);
    EXPECT_EQ(got, GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Refs, GitRefOrderTable,
    testing::Values(
        RefCase{"LocalMainHidesItsRemote",
                {u"HEAD"_qs, u"main"_qs, u"origin/main"_qs, u"tag:v1"_qs},
                {u"HEAD"_qs, u"main"_qs, u"tag:v1"_qs},
                {u"head"_qs, u"main"_qs, u"tag"_qs}},
        RefCase{"RemoteWithoutItsLocalStays",
                {u"origin/main"_qs, u"HEAD"_qs},
                {u"HEAD"_qs, u"origin/main"_qs},
                {u"head"_qs, u"remote"_qs}},
        RefCase{"OtherBranchesByText",
                {u"zeta"_qs, u"tag:b"_qs, u"alpha"_qs, u"tag:a"_qs},
                {u"alpha"_qs, u"zeta"_qs, u"tag:a"_qs, u"tag:b"_qs},
                {u"branch"_qs, u"branch"_qs, u"tag"_qs, u"tag"_qs}}),
    [](const testing::TestParamInfo<RefCase>& info) { return std::string(info.param.name); });

TEST(GitShortDateTest, WritesDayMonthYearUnpaddedAndTheTimePadded)
{
    const QDateTime local(QDate(2025, 3, 5), QTime(9, 7));
    EXPECT_EQ(gitShortDate(local), u"5.3.2025 09:07"_qs);
    EXPECT_EQ(gitShortDate(QDateTime()), QString());
}

} // namespace
} // namespace quorl
