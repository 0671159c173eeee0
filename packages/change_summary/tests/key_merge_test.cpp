/*
 * Checks the three-way merge of JSON objects by key, the proposal built on it and the writer that
 * turns the merged value back into text. Tables give base, ours and theirs with the expected
 * outcome. Two tests use outside programs as judges: Python reads the written JSON, and git merges
 * the same files by line. Both programs must be installed for these tests to pass.
 */
#include "change_summary/conflict_proposal.h"
#include "change_summary/key_merge.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace quorl {
namespace {

// A value that cannot be encoded becomes an empty string, which matches no expected text, so the
// case fails with its name instead of crashing.
QString compact(const Value& value)
{
    return encodeJson(value).value_or(QString());
}

// One row of the merge table. The merged text is compared as compact JSON, so the order of keys
// counts as well as their values.
struct MergeCase {
    const char* name;
    std::optional<QString> base;
    QString ours;
    QString theirs;
    QString merged;
    // Paths of the keys in conflict, in sorted order, with nested names joined by the separator
    // character.
    QStringList conflicts;
    // The number of keys each side changed against the base; a key both sides changed counts for
    // both.
    int oursChanged;
    int theirsChanged;
};

TEST(KeyMergeTest, TakesEachKeyFromTheSideThatChangedIt)
{
    const QString sep = QString(QChar(kKeyPathSeparator));
    // A side that left a key alone yields to the side that changed it. In a conflict ours stays in
    // the result, but if ours removed the key, the changed value of theirs is kept: 1 in the base,
    // gone in ours and 5 in theirs gives 5. A key that only theirs adds goes behind the key it
    // follows there, or to the end if it comes first. Without a base every key counts as added by
    // its side, and equal additions do not conflict.
    const std::vector<MergeCase> cases = {
        {"both sides apart",
         uR"({"a":1,"b":1})"_qs,
         uR"({"a":2,"b":1})"_qs,
         uR"({"a":1,"b":3})"_qs,
         uR"({"a":2,"b":3})"_qs,
         {},
         1,
         1},
        {"same key differently",
         uR"({"a":1})"_qs,
         uR"({"a":2})"_qs,
         uR"({"a":3})"_qs,
         uR"({"a":2})"_qs,
         {u"a"_qs},
         1,
         1},
        {"ours removes unchanged",
         uR"({"a":1,"b":2})"_qs,
         uR"({"b":2})"_qs,
         uR"({"a":1,"b":2})"_qs,
         uR"({"b":2})"_qs,
         {},
         1,
         0},
        {"ours removes, theirs changes",
         uR"({"a":1})"_qs,
         uR"({})"_qs,
         uR"({"a":5})"_qs,
         uR"({"a":5})"_qs,
         {u"a"_qs},
         1,
         1},
        {"both add alike",
         uR"({})"_qs,
         uR"({"n":1})"_qs,
         uR"({"n":1})"_qs,
         uR"({"n":1})"_qs,
         {},
         1,
         1},
        {"both add differently",
         uR"({})"_qs,
         uR"({"n":1})"_qs,
         uR"({"n":2})"_qs,
         uR"({"n":1})"_qs,
         {u"n"_qs},
         1,
         1},
        {"theirs key after its neighbour",
         uR"({"x":1,"y":2})"_qs,
         uR"({"x":1,"y":2})"_qs,
         uR"({"x":1,"n":5,"y":2})"_qs,
         uR"({"x":1,"n":5,"y":2})"_qs,
         {},
         0,
         1},
        {"theirs first key goes last",
         uR"({"x":1})"_qs,
         uR"({"x":1})"_qs,
         uR"({"f":0,"x":1})"_qs,
         uR"({"x":1,"f":0})"_qs,
         {},
         0,
         1},
        {"no base", std::nullopt, uR"({"a":1})"_qs, uR"({"a":1})"_qs, uR"({"a":1})"_qs, {}, 1, 1},
        {"nested paths",
         uR"({"s":{"a":1,"b":1}})"_qs,
         uR"({"s":{"a":2,"b":1}})"_qs,
         uR"({"s":{"a":1,"b":1,"c":3}})"_qs,
         uR"({"s":{"a":2,"b":1,"c":3}})"_qs,
         {},
         1,
         1},
        {"nested conflict path",
         uR"({"s":{"a":1}})"_qs,
         uR"({"s":{"a":2}})"_qs,
         uR"({"s":{"a":3}})"_qs,
         uR"({"s":{"a":2}})"_qs,
         {u"s"_qs + sep + u"a"_qs},
         1,
         1},
        {"1 equals 1.0",
         uR"({"a":1})"_qs,
         uR"({"a":1.0})"_qs,
         uR"({"a":1})"_qs,
         uR"({"a":1})"_qs,
         {},
         0,
         0},
        {"conflicts sorted",
         uR"({"b":1,"a":1})"_qs,
         uR"({"b":2,"a":2})"_qs,
         uR"({"b":3,"a":3})"_qs,
         uR"({"b":2,"a":2})"_qs,
         {u"a"_qs, u"b"_qs},
         2,
         2},
    };
    for (const MergeCase& c : cases) {
        const std::optional<KeyMergeResult> result = mergeJsonTextByKey(c.base, c.ours, c.theirs);
        // Fatal, because the checks below read through the optional.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(compact(result->merged), c.merged) << c.name;
        EXPECT_EQ(result->conflicts, c.conflicts) << c.name;
        EXPECT_EQ(result->oursChanged, c.oursChanged) << c.name;
        EXPECT_EQ(result->theirsChanged, c.theirsChanged) << c.name;
    }
}

TEST(KeyMergeTest, OnlyObjectsMerge)
{
    // Each call spoils a different input: ours is an array, theirs is cut off, and the base
    // repeats a key. One bad text is enough to refuse the merge.
    EXPECT_FALSE(mergeJsonTextByKey(u"{}"_qs, u"[1]"_qs, u"{}"_qs));
    EXPECT_FALSE(mergeJsonTextByKey(u"{}"_qs, u"{}"_qs, u"{"_qs));
    EXPECT_FALSE(mergeJsonTextByKey(u"{\"a\":1,\"a\":2}"_qs, u"{}"_qs, u"{}"_qs));
    EXPECT_FALSE(proposeMerge(u"{}"_qs, u"[1]"_qs, u"data/a.json"_qs, u"{}"_qs));
    // The texts would merge, but the path rules it out: ".json5" is an extension of its own, not
    // ".json" with something after it.
    EXPECT_FALSE(proposeMerge(u"{}"_qs, u"{}"_qs, u"notes.json5"_qs, u"{}"_qs));
    EXPECT_TRUE(isKeyMergeable(u"data/strings/APP_EN.ARB"));
    EXPECT_TRUE(isKeyMergeable(u"data.Json"));
    EXPECT_FALSE(isKeyMergeable(u"notes.json5"));

    // Here the path stands between the texts, and ours is the second argument. Its 2 stays in the
    // text, yet the open conflict keeps the proposal from being complete.
    const std::optional<ConflictProposal> proposal =
        proposeMerge(uR"({"a":1})"_qs, uR"({"a":2})"_qs, u"a.json"_qs, uR"({"a":3})"_qs);
    ASSERT_TRUE(proposal);
    EXPECT_FALSE(proposal->isComplete());
    EXPECT_EQ(proposal->text, u"{\n  \"a\": 2\n}\n");
}

TEST(EncodeMergedTest, WritesIndentedJsonThatReadsBack)
{
    const Value value = decodeJson(uR"({"a":[1,2],"b":{}})").value();
    // Filled arrays and objects take a line per element, empty ones stay closed on one line, and
    // the text ends in a line break.
    EXPECT_EQ(encodeMerged(value).value(), u"{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}\n");

    // Mixes number forms, escapes, a control character, characters beyond ASCII and empty
    // containers, so that one round trip covers them together.
    const QString source =
        uR"({"real":1.0,"exp":1e5,"big":1e21,"small":1e-7,"tiny":0.000001,"int":-12,)"
        uR"("text":"q\" \\ \b\t\n\f\r \u0001 é 😀","nested":{"l":[[],{}],"n":null,"t":true}})"_qs;
    const Value decoded = decodeJson(source).value();
    const QString written = encodeMerged(decoded).value();
    // A real keeps its ".0" so that it does not read back as an integer. 1e5 is written out as
    // 100000.0, while 1e-7 keeps its exponent.
    EXPECT_TRUE(written.contains(u"\"real\": 1.0,"));
    EXPECT_TRUE(written.contains(u"\"exp\": 100000.0,"));
    EXPECT_TRUE(written.contains(u"\"small\": 1e-7,"));
    EXPECT_TRUE(written.contains(u"\"tiny\": 0.000001,"));
    EXPECT_TRUE(written.contains(u"\\u0001 é 😀"));
    auto lone = std::make_shared<ValueMap>();
    lone->insert(Value(u"lone"_qs), Value(QString(QChar(0xD800))));
    EXPECT_EQ(encodeMerged(Value(lone)).value(), u"{\n  \"lone\": \"\\ud800\"\n}\n");

    // Python's reader sees the same value: same members, same numbers, same kinds.
    QTemporaryDir folder;
    QFile file(folder.filePath(u"merged.json"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.toUtf8());
    // Closing writes out the buffered bytes before Python opens the file.
    file.close();
    QProcess python;
    // With -c, the first extra argument is sys.argv[1], the file path. A failed assert ends the
    // script before it prints "ok" and leaves its trace on standard error, which the check below
    // reports.
    python.start(u"python3"_qs,
                 {u"-c"_qs,
                  u"import json,sys\n"
                  u"v=json.load(open(sys.argv[1],encoding='utf-8'))\n"
                  u"assert v['real']==1.0 and isinstance(v['real'],float)\n"
                  u"assert v['exp']==1e5 and v['big']==1e21 and v['small']==1e-7\n"
                  u"assert v['int']==-12 and isinstance(v['int'],int)\n"
                  u"assert v['text']=='q\" \\\\ \\b\\t\\n\\f\\r \\x01 \\u00e9 \\U0001F600'\n"
                  u"assert v['nested']=={'l':[[],{}],'n':None,'t':True}\n"
                  u"print('ok')\n"_qs,
                  file.fileName()});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok")
        << python.readAllStandardError().toStdString();
}

// Where changes lie on lines apart, git's own three-way merge of the written files agrees with
// the key merge; where both sides change one key, both see a conflict.
TEST(KeyMergeTest, AgreesWithGitMergeFileOnSeparateLines)
{
    // Builds {"k0":0, "k1":1, ... "k11":11}, where each value equals the number in its key.
    QString baseJson = u"{"_qs;
    for (int i = 0; i < 12; ++i)
        baseJson +=
            (i ? u","_qs : u""_qs) + u"\"k" + QString::number(i) + u"\":" + QString::number(i);
    baseJson += u'}';
    // Finds the old value from the key itself: for k4 it looks for "k4":4 and a comma. The closing
    // quote keeps k1 from matching k10 or k11. The last key, k11, has no comma after it and so
    // cannot be changed this way.
    auto withKey = [&](const QString& key, const QString& value) {
        QString text = baseJson;
        return text.replace(u"\"" + key + u"\":" + key.mid(1) + u',',
                            u"\"" + key + u"\":" + value + u',');
    };
    struct Case {
        const char* name;
        QString ours;
        QString theirs;
        bool conflict;
    };
    for (const Case& c :
         {Case{"apart", withKey(u"k1"_qs, u"100"_qs), withKey(u"k9"_qs, u"900"_qs), false},
          Case{"same key", withKey(u"k4"_qs, u"40"_qs), withKey(u"k4"_qs, u"41"_qs), true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // Writing through encodeMerged puts each key on its own line. Git merges by line, so a
        // compact one-line object would conflict on any two changes.
        auto writeFile = [&](const QString& name, const QString& json) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(encodeMerged(decodeJson(json).value()).value().toUtf8());
        };
        writeFile(u"ours.json"_qs, c.ours);
        writeFile(u"base.json"_qs, baseJson);
        writeFile(u"theirs.json"_qs, c.theirs);
        QProcess git;
        // The order is ours, base, theirs, and -p prints the result instead of overwriting
        // ours.json.
        git.start(u"git"_qs,
                  {u"merge-file"_qs, u"-p"_qs, folder.filePath(u"ours.json"_qs),
                   folder.filePath(u"base.json"_qs), folder.filePath(u"theirs.json"_qs)});
        ASSERT_TRUE(git.waitForFinished(20000));
        const std::optional<KeyMergeResult> result = mergeJsonTextByKey(baseJson, c.ours, c.theirs);
        ASSERT_TRUE(result);
        // Merge-file exits with zero only after a merge without conflicts.
        EXPECT_EQ(git.exitCode() != 0, c.conflict);
        EXPECT_EQ(!result->conflicts.isEmpty(), c.conflict);
        // With a conflict git prints marker lines, which have no counterpart in the merged value,
        // so texts are compared only for the clean case.
        if (!c.conflict) {
            EXPECT_EQ(encodeMerged(result->merged).value(),
                      QString::fromUtf8(git.readAllStandardOutput()));
        }
    }
}

} // namespace
} // namespace quorl
