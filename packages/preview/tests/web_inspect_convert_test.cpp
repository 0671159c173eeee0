/*
 * Checks how data reported by a web page becomes editor data: source stamps turn into lines and
 * columns, node lists into an inspector tree, colour facts into contrast marks, and a clicked
 * element into a selection. Stamps have the form file:start:end with character offsets, so a
 * conversion needs the file's text, which it gets through a `PageSourceReader`. Most tests pass a
 * reader over texts in memory; the last uses real folders to check that the project's reader stays
 * inside the project.
 */
#include "preview/web_inspect_convert.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace quorl {
namespace {

Value json(const char* text)
{
    Result<Value> decoded = decodeJson(QString::fromUtf8(text));
    EXPECT_TRUE(decoded) << text;
    return decoded ? *decoded : Value();
}

QString jsonText(const Value& value)
{
    return encodeJson(value).value_or(QString());
}

// Gives a null value both for a missing key and for something that is not a map, so callers can
// look into odd entries without checking first.
Value fieldOf(const Value& map, const char16_t* key)
{
    return map.isMap() ? map.toMap()->value(Value(QString::fromUtf16(key))) : Value();
}

// A reader over texts in memory that counts its reads.
struct Files {
    std::map<QString, QString> texts;
    // Mutable because `reader()` is const, yet its lambda counts. The lambda points back at this
    // object, which must outlive it.
    mutable int reads = 0;
    PageSourceReader reader() const
    {
        return [this](const QString& path) -> std::optional<QString> {
            ++reads;
            auto found = texts.find(path);
            return found == texts.end() ? std::nullopt : std::optional(found->second);
        };
    }
};

TEST(SourceStampTest, OffsetsBecomeLinesAndColumns)
{
    Files files{{{u"quorl/a.quorl"_qs, u"ab\ncd"_qs}, {u"C:/p/b.quorl"_qs, QString(40, u'x')}}};
    const auto at = [&](const char16_t* stamp) {
        return sourceFromDataQuorlSrc(QString::fromUtf16(stamp), files.reader());
    };
    const auto a = at(u"quorl/a.quorl:3:2");
    ASSERT_TRUE(a);
    EXPECT_EQ((std::pair{a->line, a->column}), (std::pair{2, 0}));
    EXPECT_EQ((std::pair{*a->endLine, *a->endColumn}), (std::pair{1, 2})) << "the line feed";
    // The drive letter brings a third colon, so the offsets have to be taken from the end of the
    // stamp. The text is a single line, which makes columns equal to offsets.
    const auto drive = at(u"C:/p/b.quorl:10:25");
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->file, u"C:/p/b.quorl"_qs);
    EXPECT_EQ(drive->column, 10);
    EXPECT_EQ(*drive->endColumn, 25);
    // A bad end costs just the end position; a bad start, a lacking field or an unreadable file
    // costs the whole source.
    const auto noEnd = at(u"quorl/a.quorl:1:x");
    ASSERT_TRUE(noEnd);
    EXPECT_FALSE(noEnd->endLine);
    EXPECT_FALSE(at(u"quorl/a.quorl:x:1"));
    EXPECT_FALSE(at(u"quorl/a.quorl:1"));
    EXPECT_FALSE(at(u"quorl/missing.quorl:1:2"));
    const auto beyond = at(u"quorl/a.quorl:99:-5");
    ASSERT_TRUE(beyond);
    EXPECT_EQ((std::pair{beyond->line, beyond->column}), (std::pair{2, 2}));
    EXPECT_EQ((std::pair{*beyond->endLine, *beyond->endColumn}), (std::pair{1, 0}));
}

TEST(WebInspectTreeTest, ConvertsTheFlatListAndReadsEachFileOnce)
{
    Files files{{{u"quorl/a.quorl"_qs, u"Column\n  Text 'a'\n"_qs}}};
    const WebInspectAnswer answer = WebInspectAnswer::fromMessage(json(R"({"type":"tree",
        "nodes":[{"id":7,"name":"Text","src":"quorl/a.quorl:9:17","left":1,"top":"2","width":30,"height":12},
                 "skipped",
                 {"id":"n2","name":"Column","src":"quorl/a.quorl:0:18"},
                 {"id":"n3","name":"Gone","src":"quorl/gone.quorl:0:1"}]})"));
    EXPECT_TRUE(answer.vars.empty()) << "nodes without vars give no vars";
    // Four entries come in, and the plain string is dropped without disturbing its neighbours.
    ASSERT_EQ(answer.nodes.size(), 3u);
    const std::vector<InspectorTreeNode> tree =
        webNodesToInspectorTree(answer.nodes, files.reader());
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].id, u"7"_qs);
    EXPECT_EQ(tree[0].top, 0.0) << "a text is no number";
    EXPECT_EQ(tree[0].width, 30.0);
    ASSERT_TRUE(tree[0].source);
    EXPECT_EQ((std::pair{tree[0].source->line, tree[0].source->column}), (std::pair{2, 2}));
    EXPECT_EQ(tree[1].depth, 0);
    EXPECT_FALSE(tree[2].source);
    // Three nodes name two files. A node whose file cannot be read stays in the tree without a
    // source.
    EXPECT_EQ(files.reads, 2) << "one read per file, the missing one remembered";
}

TEST(WebContrastTest, MarksTextBelowTheNeededContrast)
{
    Value facts = json(R"({"n":[
        {"ts":["#ffffff"],"bg":"#ffffff"},
        {"ts":["#777777"],"bg":"#ffffff"},
        {"ts":["#000000"],"bg":"#ffffff"},
        {"ts":[],"bg":"#ffffff"},
        {"ts":["#eeeeee"],"bg":"transparent"},
        {"ts":["#eeeeee"],"bg":"#fff"},
        {"ts":["#eeeeee"]},
        "not a node"]})");
    facts = withContrast(facts);
    const ListRef nodes = fieldOf(facts, u"n").toList();
    EXPECT_EQ(fieldOf((*nodes)[0], u"cr"), Value(1.0));
    // The mark holds the ratio rounded to one decimal, but the decision uses the unrounded one. A
    // mark can thus show 4.5 although 4.5 would pass.
    EXPECT_EQ(fieldOf((*nodes)[1], u"cr"), Value(4.5)) << "4.48 is below 4.5 before rounding";
    // Entry 2 has enough contrast; 3 to 6 lack a text colour or a background that can be read. The
    // short form "#fff" counts as unreadable too, since #eeeeee on white would otherwise be
    // marked.
    for (int i = 2; i <= 6; ++i)
        EXPECT_TRUE(fieldOf((*nodes)[size_t(i)], u"cr").isNull()) << i;
    EXPECT_NEAR(*contrastRatio(Value(u"#000000"_qs), Value(u"#ffffff"_qs)), 21.0, 1e-9);
    EXPECT_EQ(jsonText(withContrast(json(R"({"n":"x"})"))), u"{\"n\":\"x\"}"_qs);
}

TEST(WebSelectionTest, LocatesTheSelectionAndNamesItsCalls)
{
    Files files{{{u"/p/quorl/home.quorl"_qs, u"Column\n  $card(title:'x')\n  Text 'a'\n"_qs}}};
    const Value selection = webSelection(json(R"({"type":"selected","id":"e9","name":"Text",
        "text":"  Hello  ","left":4,"top":5,"width":6,"height":7,
        "src":"/p/quorl/home.quorl:28:36",
        "chain":[{"id":"c1","name":"Container","src":"/p/quorl/home.quorl:9:25"},
                 {"name":"Column","src":"/p/quorl/home.quorl:0:6"},
                 {"id":"lost","name":"Row","src":"/p/elsewhere.quorl:0:1"}]})"),
                                       files.reader(), u"/p"_qs);
    // Comparing encoded text also pins the order of the keys and the absence of extra ones.
    EXPECT_EQ(jsonText(selection),
              uR"({"id":"e9","name":"Text","text":"Hello","left":4,"top":5,"width":6,"height":7,)"
              uR"("source":{"file":"quorl/home.quorl","line":3,"column":2,"endLine":3,"endColumn":10},)"
              uR"("chain":[{"id":"c1","name":"$card","file":"quorl/home.quorl","line":2,"column":2},)"
              uR"({"name":"Column","file":"quorl/home.quorl","line":1,"column":0}]})"_qs);

    // A chain whose links are all dropped stays as an empty list, unlike a message that had no
    // chain.
    const Value unreadable = webSelection(
        json(R"({"id":"x","chain":[{"name":"Row","src":"/p/none.quorl:0:1"}]})"), files.reader(),
        u"/p"_qs);
    EXPECT_EQ(jsonText(unreadable), uR"({"id":"x","chain":[]})"_qs);
    EXPECT_EQ(jsonText(webSelection(json(R"({"id":"x","text":"   "})"), files.reader(), u"/p"_qs)),
              uR"({"id":"x"})"_qs)
        << "no chain, no chain key; a blank text is left out";
}

TEST(ContainedSourceReaderTest, ReadsNothingOutsideTheProject)
{
    QTemporaryDir outside;
    QTemporaryDir project;
    // The file is closed when the lambda returns, so its content is written out before the reader
    // looks for it.
    const auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(project.filePath(u"quorl/main.quorl"_qs), "Text 'in'");
    write(outside.filePath(u"secret.txt"_qs), "secret");
    const PageSourceReader read = containedSourceReader(project.path());
    EXPECT_EQ(read(u"quorl/main.quorl"_qs), u"Text 'in'"_qs);
    EXPECT_EQ(read(project.filePath(u"quorl/main.quorl"_qs)), u"Text 'in'"_qs);
    EXPECT_EQ(read(outside.filePath(u"secret.txt"_qs)), std::nullopt);
    // Both temporary folders normally share a parent, so this relative path leads to a file that
    // exists. The empty answer then comes from the containment check and not from a missing file.
    EXPECT_EQ(read(u"../"_qs + QFileInfo(outside.path()).fileName() + u"/secret.txt"_qs),
              std::nullopt);
    // A page's stamp that names a file outside gives no source.
    EXPECT_FALSE(sourceFromDataQuorlSrc(outside.filePath(u"secret.txt"_qs) + u":0:1"_qs, read));
}

} // namespace
} // namespace quorl
