/*
 * Exercises the lookup from a cursor position to a definition and the document outline, both on
 * freshly parsed text. Definition cases carry a "^" that is stripped before parsing, so that the
 * offset refers to the text the provider sees. The outline is compared as JSON where the whole
 * shape matters and as symbols where only nesting does. Large inputs check that deep and wide
 * sources are handled in full.
 */
#include "analyzer/navigation/definition_provider.h"
#include "analyzer/symbols/document_symbols_provider.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "language_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

using NavigationTest = AnalyzerTest;

// "line:column" of the definition's start, or "none".
QString definitionAt(const QString& source)
{
    const MarkedSource at = marked(source);
    const std::optional<SourceRange> range =
        DefinitionProvider::instance().findDefinition(parsed(at.text), at.text, at.offset);
    if (!range)
        return u"none"_s;
    return QString::number(range->start.line) + u':' + QString::number(range->start.column);
}

TEST_F(NavigationTest, DefinitionsOfMacrosAndVariables)
{
    const QString card = u"Column\n  $Card\n@Card\n  Text \"a\"\n"_s;
    struct Case {
        const char* name;
        QString source;
        QString at;
    };
    // A token covers its first character but not the position after its last: in "Column\n  $Card"
    // it spans offsets 9 to 13, so a cursor at 14 finds nothing. For a variable the answer is the
    // start of the element that holds it, not of the attribute, hence 1:2 for Stack user:2.
    const Case cases[] = {
        {"on the dollar of a macro use", u"Column\n  ^$Card\n@Card\n  Text \"a\"\n"_s, u"2:0"_s},
        {"on a letter of a macro use", u"Column\n  $Ca^rd\n@Card\n  Text \"a\"\n"_s, u"2:0"_s},
        {"a definition line answers itself", u"@Ca^rd\n  Text \"a\"\n"_s, u"0:0"_s},
        {"just after a token there is none", u"Column\n  $Card^\n@Card\n  Text \"a\"\n"_s,
         u"none"_s},
        {"a variable in the nearest holder", u"Column user:1\n  Stack user:2\n    Text $us^er"_s,
         u"1:2"_s},
        {"a member path looks up its variable", u"Column user:1\n  Text $us^er.name"_s, u"0:0"_s},
        {"a dollar inside a token", u"Column\n  Text a$^b"_s, u"none"_s},
        {"an element name has none", u"Col^umn\n"_s, u"none"_s},
        {"an unknown variable", u"Column\n  Text $no^pe"_s, u"none"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(definitionAt(c.source), c.at);
    }
    (void)card;
    // Offsets before the text and far past its end must merely return; the results are not
    // examined.
    for (int offset : {-1, 0, 1'000})
        (void)DefinitionProvider::instance().findDefinition(parsed(u"$"_s), u"$"_s, offset);
}

// One line of JSON per top-level symbol, with nested symbols inside their parent's line, so an
// empty source gives an empty string.
QString outline(const QString& source)
{
    QStringList parts;
    for (const DocumentSymbol& symbol :
         DocumentSymbolsProvider::instance().getSymbols(parsed(source)))
        parts << compactJson(symbol.toJson());
    return parts.join(u'\n');
}

TEST_F(NavigationTest, OutlineNestsByColumn)
{
    EXPECT_EQ(outline(QString()), QString());
    EXPECT_EQ(
        outline(u"import \"a.quorl\"\n@Card\n  Text \"a\"\n"_s),
        uR"j({"name":"import","kind":"import_","range":{"start":{"line":0,"column":0},"end":{"line":0,"column":16}}}
{"name":"@Card","kind":"macro","range":{"start":{"line":1,"column":0},"end":{"line":1,"column":5}},"children":[{"name":"Text","kind":"element","range":{"start":{"line":2,"column":2},"end":{"line":2,"column":10}}}]})j"_s);

    // Columns 0, 4 and 2: the one at column 2 is a sibling of the one at column 4.
    const std::vector<DocumentSymbol> symbols = DocumentSymbolsProvider::instance().getSymbols(
        parsed(u"Column\n    Text \"a\"\n  Text \"b\"\n"_s));
    ASSERT_EQ(symbols.size(), 1u);
    ASSERT_EQ(symbols[0].children.size(), 2u);
    EXPECT_EQ(symbols[0].children[0].range.start.column, 4);
    EXPECT_EQ(symbols[0].children[1].range.start.column, 2);
}

TEST_F(NavigationTest, DeepNestingDoesNotExhaustTheStack)
{
    // Each level is two columns further right, so the text grows with the square of the depth;
    // the parser nests at most a thousand levels.
    QString source;
    // At this depth the indentation alone is 2 * (0 + 1 + … + 999) = 999,000 characters, so a
    // greater depth quickly becomes costly as well as passing the parser's limit.
    constexpr int kDepth = 1'000;
    for (int i = 0; i < kDepth; ++i)
        source += QString(2 * i, u' ') + u"Column\n"_s;
    const AnalysisResult result = parsed(source);
    std::vector<DocumentSymbol> symbols = DocumentSymbolsProvider::instance().getSymbols(result);
    ASSERT_EQ(symbols.size(), 1u);
    int depth = 1;
    // Walks down the first children in a loop, so the test itself uses no stack per level. The
    // count starts at 1 for the root.
    for (const DocumentSymbol* at = &symbols[0]; !at->children.empty(); at = &at->children[0])
        ++depth;
    EXPECT_EQ(depth, kDepth);
    // Conversion to JSON has to survive the same depth as building the outline.
    const Value json = symbols[0].toJson();
    EXPECT_TRUE(json.isMap());

    // As many lines side by side.
    const QString flat = QString(u"Text \"a\"\n"_s).repeated(100'000);
    EXPECT_EQ(DocumentSymbolsProvider::instance().getSymbols(parsed(flat)).size(), 100'000u);
}

} // namespace
} // namespace quorl::testing
