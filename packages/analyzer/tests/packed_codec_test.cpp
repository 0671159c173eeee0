/*
 * Unpacks element sources and checks that what comes back still describes the same element tree.
 * The decompressed text is parsed again and reduced by canonicalTreeDump, so two sources count as
 * equal when their dumps match, whatever their layout. Exact output text is asserted for a few
 * sources where the written form itself matters. The dump has tests of its own, because the
 * round-trip checks are only as strong as its power to tell trees apart.
 */
#include "analyzer/compression/quorl_compressor.h"
#include "analyzer/compression/tree_equivalence.h"
#include "analyzer_test_support.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class PackedCodecTest : public AnalyzerTest {
protected:
    static QString dumpOf(const QString& text)
    {
        return canonicalTreeDump(*QuorlElementParser::fromString(text));
    }

    // A failed result is recorded without stopping the test, since a fatal assertion cannot be
    // used in a function that returns a value. The caller then goes on with an empty string.
    static QString decompressed(const QString& text)
    {
        const Result<QString> plain = QuorlCompressor::instance().decompress(text);
        EXPECT_TRUE(plain.has_value());
        return plain.value_or(QString());
    }
};

TEST_F(PackedCodecTest, DecompressWritesOneLinePerElementAndKeepsTheCode)
{
    // Mixes lines that are dropped (the comment, the blank line) with parts that are rewritten:
    // 'hello world' moves behind the named style and gets double quotes. The nesting of #inner and
    // the :# line survive, and the final line break does not.
    const QString source = u"// A page\n"
                           u"Column spacing:4 gap:{a + 1}\n"
                           u"  #padding all 16\n"
                           u"\n"
                           u"    #inner x:1\n"
                           u"  Text 'hello world' style:\"a:b\"\n"
                           u"    :# 1 2\n"
                           u"  Text {count + 1} $count\n"
                           u"  Text \"say \\\"hi\\\"\" '5' ''\n"_s;
    EXPECT_EQ(decompressed(source), u"Column spacing:4 gap:{a + 1}\n"
                                    u"  #padding all 16\n"
                                    u"    #inner x:1\n"
                                    u"  Text style:\"a:b\" \"hello world\"\n"
                                    u"    :# 1 2\n"
                                    u"  Text {count + 1} $count\n"
                                    u"  Text \"say \\\"hi\\\"\" \"5\" \"\""_s);
    EXPECT_EQ(decompressed(QString()), QString());
}

TEST_F(PackedCodecTest, PackedSourcesComeBackAsTheSameTree)
{
    // The first three sources are packed, one of them a bare header with no elements. The others
    // are ordinary text, which goes through the same call.
    const QString cases[] = {
        u"#packed T:Text p:padding C:Column\n^0C spacing:4^1T p:8 'a b'^1T {x * 2}"_s,
        u"#packed M:Card t:title T:Text\n^0@M t:null^1T $t^0$M t:'x'"_s,
        u"#packed"_s,
        u"Column\n  #padding all 16\n  Row\n    Text 'a:b' color:#FF0000\n      :# k:1\n"_s,
        u"State @sizes:[s: 40, m: 'a b'] @wide:true\n"
        u"  AnimatedContainer duration:300ms curve:easeIn\n  AnimatedOpacity duration:1.5ms\n"_s,
        u"@Boxed title:'Box'\n  Column\n    Row child\n$Boxed title:'In'\n  Text 'child line'\n"_s,
        u"State @count:0 @items:['Milk', 'a b']\n  Text $'Pressed ${count} times'\n"
        u"  Button onPressed:() {count = count + 1} onChanged:(v, i) {x = v}\n"_s,
    };
    for (const QString& source : cases) {
        const QString plain = decompressed(source);
        // The parser reads the packed form too, so a decompressor that returned its input
        // unchanged would pass the dump comparison below. This check catches that.
        EXPECT_FALSE(plain.contains(u"#packed"_s)) << plain.toStdString();
        EXPECT_EQ(dumpOf(plain), dumpOf(source)) << source.toStdString() << "\n---\n"
                                                 << plain.toStdString();
    }
    // The header maps T to Text and the digit after ^ is the depth: ^0T becomes a top-level Text
    // and ^1T one indented by two spaces.
    EXPECT_EQ(decompressed(u"#packed T:Text\n^0T^1T"_s), u"Text\n  Text"_s);
    // 'Milk' loses its quotes because it reads as one bare word, while 'a b' needs them for its
    // space. The handler body is copied as it stands.
    EXPECT_EQ(decompressed(u"State @items:['Milk', 'a b']\n  Button onTap:(v) {x = v}"_s),
              u"State @items:[Milk, \"a b\"]\n  Button onTap:(v) {x = v}"_s);
}

TEST_F(PackedCodecTest, DumpsDifferExactlyWhereTheTreesDo)
{
    const QString base = u"Column a:1 b:2\n  Text 'x' :1\n"_s;
    const struct {
        const char* what;
        QString other;
        bool same;
    } cases[] = {
        {"named order", u"Column b:2 a:1\n  Text 'x' :1\n"_s, true},
        {"indentation, comments and blank lines",
         u"// top\nColumn a:1 b:2\n\n    // inner\n    Text 'x' :1\n"_s, true},
        {"a name", u"Row a:1 b:2\n  Text 'x' :1\n"_s, false},
        {"a value", u"Column a:1 b:3\n  Text 'x' :1\n"_s, false},
        {"positional order", u"Column a:1 b:2\n  Text :1 'x'\n"_s, false},
        {"nesting", u"Column a:1 b:2\nText 'x' :1\n"_s, false},
        {"inside an expression", u"Column a:{x + 1} b:2\n  Text 'x' :1\n"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dumpOf(c.other) == dumpOf(base), c.same) << c.what;
    // The content of an expression counts, but the spacing inside it does not.
    EXPECT_NE(dumpOf(u"Text {x + 1}\n"_s), dumpOf(u"Text {x + 2}\n"_s));
    EXPECT_EQ(dumpOf(u"Text {x+1}\n"_s), dumpOf(u"Text {x + 1}\n"_s));
}

TEST_F(PackedCodecTest, APackedReferenceDumpsWithItsFullName)
{
    // If the short name t reached the dump, a packed source could not match its unpacked text.
    const QString dump = dumpOf(u"#packed t:title T:Text\n^0T $t"_s);
    EXPECT_TRUE(dump.contains(u"$title"_s)) << dump.toStdString();
}

} // namespace
} // namespace quorl::testing
