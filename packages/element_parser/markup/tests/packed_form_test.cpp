/*
 * Checks the packed document form, in which a #packed first line maps short aliases to full names
 * and ^N in front of a line gives its depth. The fixture parses under a path, so that dumps show
 * source offsets, and keeps the root so that a test can then ask it for the alias table. The cases
 * settle which tokens are looked up in that table and which stay as written.
 */
#include "element_parser/markup/element_parser.h"

#include "element_parser/markup/root_element.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::dumpTree;

class PackedFormTest : public testing::MarkupTest {
protected:
    QString dump(const QString& text)
    {
        m_root =
            QuorlElementParser::fromString(text, {&m_observer, QStringLiteral("packed.quorl")});
        return dumpTree(*m_root);
    }

    std::shared_ptr<QuorlRootElement> m_root;
    testing::RecordingObserver m_observer;
};

TEST_F(PackedFormTest, AliasesUnpackToTheirFullNames)
{
    // The header and its line break take offsets 0 to 24 and ^0 takes 25 and 26, so the element
    // starts at T, 27, and ends at 32.
    EXPECT_EQ(dump(QStringLiteral("#packed T:Text p:padding\n^0T p:8")),
              QStringLiteral("root [root]\n  single [Text] params: {padding: 8} @27-32\n"));
    EXPECT_TRUE(m_root->isPacked());
    EXPECT_EQ(m_root->getUnpackedKey(QStringLiteral("T")), QStringLiteral("Text"));
    // An unknown alias gives a null string, not the alias itself.
    EXPECT_TRUE(m_root->getUnpackedKey(QStringLiteral("x")).isNull());
    EXPECT_EQ(m_observer.lines.front(),
              QStringLiteral("parsed [#packed] params: {T: \"Text\", p: \"padding\"} 0-24"));
}

TEST_F(PackedFormTest, NamesAfterSigilsUnpackButValuesDoNot)
{
    // Names behind @ or $ unpack even as values, so v:@t gives value: "@title". Plain values do
    // not: t:T gives title: "T", and the t inside the interpolated string stays t.
    EXPECT_EQ(dump(QStringLiteral("#packed M:Card t:title T:Text v:value\n"
                                  "^0@M $t^1T $t v:@t^0$M 'T' t:T^0T $'t ${t}'")),
              QStringLiteral("root [root]\n"
                             "  macro [@Card] params: {0: \"$title\"} @40-45\n"
                             "    single [Text] params: {0: \"$title\", value: \"@title\"} @47-56\n"
                             "  expansion [Macros] params: {0: \"T\", title: \"T\"} @58-68\n"
                             "    single [Text] params: {0: \"$title\", value: \"@title\"} @47-56\n"
                             "  single [Text] params: {0: \"null\"} @70-81\n"
                             "    = 0: ['t ', '{', 't', '}'] template @72-81\n"));
}

TEST_F(PackedFormTest, HeaderValuesAreTextAndPositionalTokensMeanNothing)
{
    dump(QStringLiteral("#packed a:'x y' n:5 stray b:\"q\"\n^0a"));
    // stray has no key and adds no entry, which leaves a, n and b.
    EXPECT_EQ(m_root->packedKeys().size(), 3);
    EXPECT_EQ(m_root->getUnpackedKey(QStringLiteral("a")), QStringLiteral("x y"));
    EXPECT_EQ(m_root->getUnpackedKey(QStringLiteral("n")), QStringLiteral("5"));
    EXPECT_EQ(m_root->getUnpackedKey(QStringLiteral("b")), QStringLiteral("q"));
    EXPECT_EQ(m_root->children().front()->name(), QStringLiteral("x y"));
}

TEST_F(PackedFormTest, OnlyTheFirstLineCanMakeADocumentPacked)
{
    dump(QStringLiteral("Box\n#packed T:Text\nT"));
    EXPECT_FALSE(m_root->isPacked());
    EXPECT_EQ(m_root->children().back()->name(), QStringLiteral("T"));
}

} // namespace
} // namespace quorl
