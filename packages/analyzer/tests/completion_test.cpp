/*
 * Checks what completion offers at a caret in the markup, and in which order. Most tests write the
 * caret as ^ in the source; a helper splits it into clean text and offset, the text is parsed, and
 * the provider gets the result together with the vocabulary, the theme and, if given, imports. The
 * characters before the caret decide the context, such as element, parameter, value, macro,
 * variable or expression, and the label lists are compared whole, so order and absence count as
 * much as presence.
 */
#include "analyzer/completion/quorl_completion_provider.h"
#include "analyzer/expression_functions_ready.h"
#include "analyzer_test_support.h"
#include "base/value.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/markup/element.h"
#include "language_test_support.h"
#include "vocabulary/builder_registry.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

class CompletionTest : public AnalyzerTest {
protected:
    // Runs before every test body, so the expression functions are registered by the time a test
    // asks for their names.
    CompletionTest() { ensureExpressionFunctionsRegistered(); }

    std::vector<CompletionItem> complete(const QString& source,
                                         const AnalysisResult* importScope = nullptr,
                                         QStringList importPaths = {}) const
    {
        // Parsing uses the text without the caret mark, so the offset and the parse result refer
        // to the same characters.
        const MarkedSource at = marked(source);
        const QuorlCompletionProvider provider(m_registry, std::move(importPaths),
                                               [] { return languageThemeCatalog(); });
        return provider.complete(parsed(at.text), at.text, at.offset, importScope);
    }

    QStringList labels(const QString& source, const AnalysisResult* importScope = nullptr) const
    {
        QStringList out;
        for (const CompletionItem& item : complete(source, importScope))
            out << item.label;
        return out;
    }

    std::shared_ptr<const BuilderRegistry> m_registry = languageVocabulary();
};

// Listed in the order in which completion returns them, since callers compare whole lists.
QStringList allElements()
{
    return {u"Column"_s,          u"Text"_s,  u"TextField"_s, u"Scaffold"_s, u"Stack"_s,
            u"AnimatedOpacity"_s, u"Button"_s};
}

TEST_F(CompletionTest, ContextsDecideTheLabelsInOrder)
{
    struct Case {
        const char* name;
        QString source;
        QStringList labels;
    };
    // Ends with an indented, unfinished line, so whatever a case appends becomes a child line of
    // Column.
    const QString macros = u"@Card\n  Text \"a\"\n@Badge\n  Text \"b\"\nColumn\n  "_s;
    // In the variable case, Stack is the nearer ancestor, so its color and cool come first, and
    // Column adds count but not color a second time. String keys are offered whole, so ti finds
    // the dotted key tips.first. A blank inside a value ends the value context: after "a b" the
    // letter b is matched against parameter names and gives bold. With maxLines and id already on
    // the line, both are left out, while if is still offered.
    const Case cases[] = {
        {"offset 0 offers every element", u"^"_s, allElements()},
        {"a lone dollar offers the document's macros", macros + u"$^"_s, {u"Card"_s, u"Badge"_s}},
        {"a capital after the dollar filters macros", macros + u"$Ca^"_s, {u"Card"_s}},
        {"a small letter gives variables, innermost first, once",
         u"Column count:1 color:2\n  Stack color:3 cool:4\n    Text $co^"_s,
         {u"color"_s, u"cool"_s, u"count"_s}},
        {"an underscore is neither macro nor variable", u"Column\n$_x^"_s, {}},
        {"theme root segments", u"Text color:$theme.^"_s, {u"colors"_s, u"spacing"_s}},
        {"theme section members", u"Text color:$theme.colors.pri^"_s, {u"primary"_s}},
        {"string keys whole", u"Text $strings.ti^"_s, {u"title"_s, u"tips.first"_s}},
        {"a value context offers allowed values", u"Column mainAxisAlignment: s^"_s, {u"start"_s}},
        {"a value with a number and no allowed values", u"Column gap: 1^"_s, {}},
        {"a value holding a blank is no value context", u"Text text: a b^"_s, {u"bold"_s}},
        {"used names, id and if are left out",
         u"Text maxLines:1 id:x ^"_s,
         {u"color"_s, u"style"_s, u"overflow"_s, u"text"_s, u"bold"_s, u"if"_s}},
        {"a multi-view head adds nested element names",
         u"Column Te^"_s,
         {u"Text"_s, u"TextField"_s}},
        {"a child line under a multi-view element",
         u"Column\n  Te^"_s,
         {u"Text"_s, u"TextField"_s}},
        {"an empty step ends the classification", u"Text Col^"_s, {}},
        {"child macros of a slot element, then the views it takes by id",
         u"Scaffold ^"_s,
         [] {
             // The element's own parameter and its child macros come first, then id and if, then
             // every element, because a slot can be filled by a view that carries its id.
             QStringList labels{u"backgroundColor"_s, u"appBar"_s, u"body"_s, u"id"_s, u"if"_s};
             return labels + allElements();
         }()},
        {"a child line under a slot element", u"Scaffold\n  Te^"_s, {u"Text"_s, u"TextField"_s}},
        {"a child line under a one-child view",
         u"AnimatedOpacity opacity:1\n  Te^"_s,
         {u"Text"_s, u"TextField"_s}},
        {"a child line under a view that draws no child", u"Text \"a\"\n  Te^"_s, {}},
        {"an import line without paths", u"import ^"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.source), c.labels);
    }
}

TEST_F(CompletionTest, ItemsCarryKindsDetailsAndInsertTexts)
{
    struct Case {
        const char* name;
        QString source;
        QString firstItemJson;
    };
    // The raw strings use the delimiter j because some details end in a bracket followed by a
    // quote, which would close a plain raw string early. Optional keys are missing when they do
    // not apply: nested appears when it is true, and documentation when there is some. The label
    // and the inserted text differ on purpose of syntax: an object parameter inserts # and a
    // trailing blank, a plain one a colon, a variable its dollar sign.
    const Case cases[] = {
        {"element", u"Co^"_s,
         uR"j({"label":"Column","kind":"elementName","detail":"multiWidget","documentation":"Lays its children out in a vertical run.","insertText":"Column"})j"_s},
        {"nested element", u"Column Te^"_s,
         uR"j({"label":"Text","kind":"elementName","detail":"widget","documentation":"A run of text.","insertText":"Text","nested":true})j"_s},
        {"object parameter", u"Text st^"_s,
         uR"j({"label":"style","kind":"paramName","detail":"TextStyle?","insertText":"#style ","nested":true})j"_s},
        {"plain parameter", u"Text max^"_s,
         uR"j({"label":"maxLines","kind":"paramName","detail":"int?","insertText":"maxLines:"})j"_s},
        {"theme leaf", u"Text color:$theme.sp^"_s,
         uR"j({"label":"spacing","kind":"variableName","detail":"8","documentation":"base","insertText":"spacing"})j"_s},
        {"theme group", u"Text color:$theme.co^"_s,
         uR"j({"label":"colors","kind":"variableName","detail":"(section)","insertText":"colors"})j"_s},
        {"macro", u"@Card\n  Text \"a\"\nColumn\n  $^"_s,
         uR"j({"label":"Card","kind":"macroName","detail":"macro","insertText":"$Card"})j"_s},
        {"variable", u"Column count:1\n  Text $c^"_s,
         uR"j({"label":"count","kind":"variableName","detail":"variable","insertText":"$count"})j"_s},
        {"implicit", u"Text i^"_s,
         uR"j({"label":"id","kind":"paramName","detail":"implicit","insertText":"id:"})j"_s},
        {"allowed value", u"Column mainAxisAlignment: c^"_s,
         uR"j({"label":"center","kind":"paramValue","detail":"mainAxisAlignment","insertText":"center"})j"_s},
        {"required child macro", u"Scaffold bo^"_s,
         uR"j({"label":"body","kind":"macroName","detail":"child macro (required)","insertText":"@Macros id:body"})j"_s},
        {"params variant adds a second object form", u"Button fi^"_s,
         uR"j({"label":"fill","kind":"paramName","detail":"Fill?","insertText":"fill:"})j"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CompletionItem> items = complete(c.source);
        ASSERT_FALSE(items.empty());
        // Compares the first item alone; further matches may follow, as the fill parameter below
        // shows.
        EXPECT_EQ(compactJson(items.front().toJson()), c.firstItemJson);
    }
    // This parameter can be written in two ways, so one name gives two items: the plain form
    // first, then the # form, which is marked as nested.
    const std::vector<CompletionItem> fill = complete(u"Button fi^"_s);
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_EQ(fill[1].label, u"#fill"_s);
    EXPECT_TRUE(fill[1].nested);
}

TEST_F(CompletionTest, PositionalLinesOfferEveryAllowedValueUnfiltered)
{
    // Built by hand to hold a single element whose one parameter is positional and has a fixed
    // list of values.
    auto registry = std::make_shared<BuilderRegistry>();
    auto stack = std::make_shared<BuilderMetadata>();
    stack->name = u"Stack"_s;
    ParamDescriptor alignment;
    alignment.name = u"arg0"_s;
    alignment.isPositional = true;
    alignment.allowedValues = QStringList{u"topLeft"_s, u"center"_s};
    stack->params.push_back(alignment);
    registry->registerBuilder(stack);
    const QuorlCompletionProvider provider(registry, {}, nullptr);
    // The typed t does not filter on a positional line: center is offered as well as topLeft. With
    // # after the colon the line is a list item, and topLeft must not appear.
    for (const QString& source : {u"Stack\n  :t^"_s, u"Stack\n  :#t^"_s}) {
        const MarkedSource at = marked(source);
        QStringList got;
        for (const CompletionItem& item :
             provider.complete(parsed(at.text), at.text, at.offset, nullptr))
            got << item.label;
        if (source.contains(u":#"))
            EXPECT_FALSE(got.contains(u"topLeft"_s)) << "a list item line is no positional line";
        else
            EXPECT_EQ(got, (QStringList{u"topLeft"_s, u"center"_s}));
    }
}

TEST_F(CompletionTest, ImportScopeAddsImportedMacrosAndVariablesAfterTheDocumentsOwn)
{
    // Must outlive the call below, which receives it by pointer. Its Card has the same name as the
    // document's own.
    const AnalysisResult imported = parsed(u"@Card\n  Text \"x\"\n@Shared\n  Text \"y\"\n"_s);
    const QString source = u"@Card\n  Text \"a\"\nColumn\n  $^"_s;
    const std::vector<CompletionItem> items = complete(source, &imported);
    // Two items, not three: the document's Card hides the imported one and keeps the detail macro,
    // and Shared follows it as an imported macro.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].detail, u"macro"_s);
    EXPECT_EQ(items[1].label, u"Shared"_s);
    EXPECT_EQ(items[1].detail, u"imported macro"_s);

    // On an import line the candidates are the paths given to the provider, filtered by what is
    // typed, so b leaves out a.quorl.
    const std::vector<CompletionItem> paths =
        complete(u"import b^"_s, nullptr, {u"a.quorl"_s, u"b/c.quorl"_s});
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].label, u"b/c.quorl"_s);
    EXPECT_EQ(paths[0].kind, CompletionKind::importPath);
}

TEST_F(CompletionTest, ExpressionsAndNamespacesComeBeforeTokens)
{
    // The expected names are taken from the registered functions, so adding a function with this
    // prefix does not break the test.
    QStringList functions;
    for (const QString& name : QuorlExpressionContext::functionNames()) {
        if (name.startsWith(u"le"))
            functions << name;
    }
    // Without this check, an empty expectation would match an empty answer and the comparison
    // below would prove nothing.
    ASSERT_FALSE(functions.isEmpty());
    EXPECT_EQ(labels(u"Text text:{$theme.le^"_s), functions)
        << "an open brace on the line beats the theme context";

    const QuorlNamespace* records = quorlNamespace(u"records"_s);
    ASSERT_NE(records, nullptr);
    QStringList methods;
    for (const QString& name : records->methodNames()) {
        if (name.startsWith(u"pu"))
            methods << name;
    }
    ASSERT_FALSE(methods.isEmpty());
    const std::vector<CompletionItem> items = complete(u"Button onPressed:records.pu^"_s);
    QStringList got;
    for (const CompletionItem& item : items)
        got << item.label;
    EXPECT_EQ(got, methods);
    // Inserting a method also opens its argument list, so the text ends in a bracket.
    EXPECT_EQ(items.front().insertText, methods.front() + u'(');
    EXPECT_TRUE(items.front().detail->startsWith(u"records." + methods.front() + u'('));
    // The namespace counts only as a bare word: a dollar sign makes it a variable, and a preceding
    // a. makes it a member of something else.
    EXPECT_NE(labels(u"Button onPressed:$records.pu^"_s), methods);
    EXPECT_NE(labels(u"Button onPressed:a.records.pu^"_s), methods);
}

TEST_F(CompletionTest, BadInputGivesAnswersNotCrashes)
{
    const QuorlCompletionProvider provider(m_registry, {}, [] { return languageThemeCatalog(); });
    // The emoji takes two UTF-16 units, at 6 and 7, so offset 7 in the loop below falls between
    // its halves. The other offsets lie before the text, at both of its ends and 5 past it; there
    // the call merely has to return.
    const QString surrogate = u"Text \"\U0001F600\"\r\nCol"_s;
    const AnalysisResult result = parsed(surrogate);
    for (int offset : {-1, 0, 7, int(surrogate.size()), int(surrogate.size()) + 5})
        (void)provider.complete(result, surrogate, offset, nullptr);
    EXPECT_EQ(provider.complete(result, surrogate, -1, nullptr),
              provider.complete(result, surrogate, 0, nullptr))
        << "an offset before the text is clamped to 0";
    // With no elements and a null theme callback, both an element prefix and a theme path must
    // give an empty list. The offsets 2 and 12 are the lengths of the two texts.
    const QuorlCompletionProvider empty(std::make_shared<BuilderRegistry>(), {}, nullptr);
    EXPECT_TRUE(empty.complete(parsed(u"Te"_s), u"Te"_s, 2, nullptr).empty());
    EXPECT_TRUE(empty.complete(parsed(u"Text $theme."_s), u"Text $theme."_s, 12, nullptr).empty());
    // A line of a million characters after the colon: the result is ignored, and the test passes
    // once the call returns.
    const QString longLine = u"Text text:"_s + QString(1'000'000, u'a');
    (void)provider.complete(parsed(longLine), longLine, int(longLine.size()), nullptr);
}

} // namespace
} // namespace quorl::testing
