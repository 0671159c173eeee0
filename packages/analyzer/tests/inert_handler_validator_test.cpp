/*
 * Checks the validator that flags an event handler whose braces hold an expression that only
 * yields a value, so that firing it would do nothing. Each source goes through the synchronous and
 * the asynchronous entry of the document analyzer, and handlerFindings() keeps the one diagnostic
 * code of interest. Calls, assignments, callbacks given by name and quoted action names must pass.
 * The longest test puts many similar handlers on one page and expects each to get the verdict it
 * gets on a page of its own.
 */
#include "analyzer/document_analyzer.h"
#include "analyzer/inert_handler_validator.h"
#include "async/task.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

class InertHandlerValidatorTest : public testing::AnalyzerTest {
protected:
    QuorlDocumentAnalyzer analyzer()
    {
        QuorlDocumentAnalyzer::Options options;
        options.registry = testing::fixtureVocabulary();
        // Starts from a fresh chain and adds just this validator, so the tests do not depend on
        // which validators the options bring by default.
        options.validators = ValidatorChain();
        options.validators.inertHandler = std::make_shared<InertHandlerValidator>();
        return QuorlDocumentAnalyzer(std::move(options));
    }

    std::vector<Diagnostic> analyzeSync(const QString& source)
    {
        return analyzer().analyze(source).diagnostics;
    }

    std::vector<Diagnostic> analyzeAsync(const QString& source)
    {
        // The continuation writes here through a reference. `task` is declared after it and is
        // therefore destroyed first, so the callback cannot outlive its target.
        std::optional<AnalysisResult> result;
        auto task = analyzer()
                        .analyzeAsync(source, u"pages/home.quorl"_s, nullptr)
                        .then([&](AnalysisResult done) { result.emplace(std::move(done)); });
        // The work proceeds on the fixture's clock, which moves only when told to. At most 100
        // steps of 5 ms are made, so an analysis that never finishes ends in a failed check
        // instead of a hang.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // nothing. The caller gets an empty list in that case.
        EXPECT_TRUE(result.has_value()) << "the analysis did not complete";
        return result ? result->diagnostics : std::vector<Diagnostic>();
    }
};

// Takes the list by value and filters that copy, so the caller's diagnostics stay complete.
std::vector<Diagnostic> handlerFindings(std::vector<Diagnostic> found)
{
    std::erase_if(found, [](const Diagnostic& diagnostic) {
        return diagnostic.code != u"callback_value_expression";
    });
    return found;
}

// Both entries give the same verdict: the asynchronous one prepares the unmounted expressions.
TEST_F(InertHandlerValidatorTest, ReportsHandlersThatNeitherCallNorAssign)
{
    // Declares the names the handlers use. The string ends with the line break and the indentation
    // of the next line, so its length is exactly the offset at which the Button appended to it
    // begins.
    const QString state = u"State @st:\"x\" @count:0 @stop:0 @go:0 @to:0\n  "_s;
    // The count is per handler, not per element: `onPressed:{st} onTap:{st}` gives 2 although both
    // findings start at the same Button. The first two rows differ only in form: the braces alone
    // read stop and go, while `(){…}` calls them.
    const struct {
        const char* name;
        QString handler;
        int findings;
    } cases[] = {
        {"branches that only read", u"onPressed:{st == \"playing\" ? stop : go}"_s, 1},
        {"handler form", u"onPressed:(){st == \"playing\" ? stop() : go()}"_s, 0},
        {"call", u"onPressed:{to(0)}"_s, 0},
        {"assignment", u"onPressed:{count = count + 1}"_s, 0},
        {"increment", u"onPressed:{count++}"_s, 0},
        {"callback by name", u"onPressed:$go"_s, 0},
        {"plain read", u"onPressed:{st}"_s, 1},
        {"quoted text names an action", u"onPressed:{\"save\"}"_s, 0},
        {"branches of quoted texts", u"onPressed:{st == \"a\" ? \"save\" : \"load\"}"_s, 0},
        {"list literal", u"onTap:{[1, 2]}"_s, 0},
        {"two inert handlers", u"onPressed:{st} onTap:{st}"_s, 2},
    };
    for (const auto& c : cases) {
        const QString source = state + u"Button "_s + c.handler;
        const std::vector<Diagnostic> sync = handlerFindings(analyzeSync(source));
        const std::vector<Diagnostic> async = handlerFindings(analyzeAsync(source));
        EXPECT_EQ(int(sync.size()), c.findings) << c.name << " (synchronous)";
        // The number is checked on the synchronous result alone. The asynchronous one is compared
        // with that, including positions, so a row needs just one expected value.
        EXPECT_EQ(findingsAt(async), findingsAt(sync)) << c.name << " (asynchronous)";
        for (const Diagnostic& diagnostic : sync) {
            EXPECT_EQ(diagnostic.code, u"callback_value_expression"_s);
            // The whole element's range.
            EXPECT_EQ(diagnostic.range.start.offset, int(state.size())) << c.name;
        }
    }
}

// Nothing declares the names here: a read stays a read, a call of a name or of a namespace's
// method stays a call, and the handler form is never judged.
TEST_F(InertHandlerValidatorTest, JudgesUndeclaredNamesByWhatTheExpressionDoes)
{
    // With no declarations the verdict has to come from the shape of the expression. `{a}` is
    // flagged, while `{to(0)}` and `{records.add(…)}` pass because they call something, known or
    // not. A look-up by a quoted key and a template pass as well, since their value may name an
    // action.
    const struct {
        const char* name;
        QString handler;
        int findings;
    } cases[] = {
        {"branches that only read", u"onPressed:{st == \"playing\" ? stop : go}"_s, 1},
        {"plain read", u"onPressed:{a}"_s, 1},
        {"handler form with calls", u"onPressed:(){st == \"playing\" ? stop() : go()}"_s, 0},
        {"empty handler form", u"onPressed:(){}"_s, 0},
        {"handler form with a branch", u"onPressed:(){cond ? a() : b()}"_s, 0},
        {"handler form with a parameter", u"onChanged:(v){value = v}"_s, 0},
        {"call of an unknown name", u"onPressed:{to(0)}"_s, 0},
        {"records method", u"onPressed:{records.add('intake', ml:250)}"_s, 0},
        {"navigator method", u"onPressed:{navigator.show('x')}"_s, 0},
        {"file method", u"onPressed:{file.open()}"_s, 0},
        {"assignment", u"onPressed:{count = count + 1}"_s, 0},
        {"callback by name", u"onPressed:$go"_s, 0},
        {"quoted text names an action", u"onPressed:{\"save\"}"_s, 0},
        {"look-up by a quoted key", u"onPressed:{actions['save']}"_s, 0},
        {"template names an action", u"onPressed:{$\"open-${id}\"}"_s, 0},
        {"branches of quoted texts", u"onPressed:{st == \"a\" ? \"save\" : \"load\"}"_s, 0},
        {"list literal", u"onTap:{[1, 2]}"_s, 0},
    };
    for (const auto& c : cases) {
        const QString source = u"Button "_s + c.handler;
        const std::vector<Diagnostic> sync = handlerFindings(analyzeSync(source));
        const std::vector<Diagnostic> async = handlerFindings(analyzeAsync(source));
        EXPECT_EQ(int(sync.size()), c.findings) << c.name << " (synchronous)";
        EXPECT_EQ(findingsAt(async), findingsAt(sync)) << c.name << " (asynchronous)";
    }
}

// Handlers of one text share a compile only where their scopes answer alike: the same handler
// beside another value of the name it reads (its own parameter, an ancestor's, a declaration, none)
// gets the verdict it gets alone, in either order, on both entries.
TEST_F(InertHandlerValidatorTest, SameHandlerInOtherScopesKeepsItsOwnVerdict)
{
    const QString header = u"State @count:0\n  Column\n"_s;
    // Several entries share the handler text `{label}` and differ only in where label comes from:
    // a string or a number on the Button itself, a parameter of the Column around it, a
    // declaration, or nowhere. The four blanks in front place each entry under the Column of the
    // header.
    const QStringList buttons{
        u"    Button label:'Save' onTap:{label}"_s,
        u"    Button onTap:{label}"_s,
        u"    Button label:'Load' onTap:{label}"_s,
        u"    Button label:1 onTap:{label}"_s,
        u"    Column label:'Open'\n      Button onTap:{label}"_s,
        u"    State @label:'x'\n      Button onTap:{label}"_s,
        u"    Button label:'Save' onTap:{label == 'Save' ? count : label}"_s,
        u"    Button onTap:{label == 'Save' ? count : label}"_s,
        u"    Button onTap:{count = count + 1}"_s,
        u"    Button onTap:{open(1)}"_s,
    };
    // Whether each button is flagged on a page of its own.
    std::vector<bool> alone;
    for (const QString& button : buttons)
        alone.push_back(!handlerFindings(analyzeSync(header + button)).empty());
    // The next two checks make sure the entries include both verdicts. If all were alike, a shared
    // result handed to the wrong handler could not be noticed.
    EXPECT_NE(std::count(alone.begin(), alone.end(), true), 0) << "no button is flagged alone";
    EXPECT_NE(std::count(alone.begin(), alone.end(), false), 0) << "every button is flagged alone";

    // Both orders matter, because a shared compile takes its scope from whichever handler comes
    // first. An error of that kind could stay hidden in one order and show in the other.
    for (const bool reversed : {false, true}) {
        QStringList order = buttons;
        std::vector<bool> expected = alone;
        if (reversed) {
            std::reverse(order.begin(), order.end());
            std::reverse(expected.begin(), expected.end());
        }
        QString page = header;
        std::vector<int> buttonLines;
        for (const QString& button : order) {
            buttonLines.push_back(int(page.count(u'\n')) + int(button.count(u'\n')));
            page += button + u'\n';
        }
        // One flag per line. Each entry ends in a line break, so the number of breaks equals the
        // number of text lines and each finding's line fits as an index.
        std::vector<bool> expectedFlags(std::size_t(page.count(u'\n')), false);
        for (qsizetype i = 0; i < order.size(); ++i)
            expectedFlags[std::size_t(buttonLines[std::size_t(i)])] = expected[std::size_t(i)];
        // Marks each line that has a finding and compares the whole page at once, so a finding on
        // a line without a Button fails too.
        const auto flaggedLines = [&](const std::vector<Diagnostic>& found) {
            std::vector<bool> flags(expectedFlags.size(), false);
            for (const Diagnostic& diagnostic : handlerFindings(found))
                flags[std::size_t(diagnostic.range.start.line)] = true;
            return flags;
        };
        EXPECT_EQ(flaggedLines(analyzeSync(page)), expectedFlags)
            << (reversed ? "reversed, " : "") << "synchronous";
        EXPECT_EQ(flaggedLines(analyzeAsync(page)), expectedFlags)
            << (reversed ? "reversed, " : "") << "asynchronous";
    }
}

TEST_F(InertHandlerValidatorTest, MessageNamesTheHandlerKey)
{
    // The two handlers stand in the source in the opposite order to the one expected, so the check
    // on order cannot pass by accident.
    const std::vector<Diagnostic> found =
        handlerFindings(analyzeSync(u"State @a:0 @b:0\n  Button onTap:{a} onPressed:{b}"_s));
    ASSERT_EQ(found.size(), 2u);
    // In the order of the handler keys, not of the source.
    EXPECT_TRUE(found[0].message.startsWith(u"`onPressed` is a value expression"));
    EXPECT_TRUE(found[1].message.startsWith(u"`onTap` is a value expression"));
    // The suggested handler form at the end is built with the key at hand, `onTap` here, not with
    // a fixed name.
    EXPECT_TRUE(found[1].message.endsWith(u"(`onTap:(){cond ? a() : b()}`)."));
}

} // namespace
} // namespace quorl
