/*
 * Runs five layout validators over short sources and compares what they report with expected
 * lists. The two concerned with viewports and scrollers also take a vocabulary, because its
 * viewport flag decides which elements they look at; the other three get the tree alone. A finding
 * is compared as its code with a zero-based line and column, and an empty list means the validator
 * must stay silent. Where wording or severity matters, the test reads the diagnostics themselves.
 */
#include "analyzer/border_style_validator.h"
#include "analyzer/decoration_conflict_validator.h"
#include "analyzer/nested_scroller_validator.h"
#include "analyzer/viewport_intrinsics_validator.h"
#include "analyzer/visibility_instead_of_if_validator.h"
#include "diagnostics/diagnostic.h"
#include "vocabulary/builder_registry.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingsAt;

class LayoutValidatorsTest : public testing::AnalyzerTest {
protected:
    // Builds a registry from source text. A text that does not read fails the test but still
    // yields an empty registry, so the pointer can be dereferenced. It touches no members, which
    // matters because the initialiser of m_viewports calls it while the fixture is still being
    // constructed.
    std::shared_ptr<const BuilderRegistry> vocabulary(const QString& source)
    {
        Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(source);
        EXPECT_TRUE(registry.has_value());
        return registry ? *registry : std::make_shared<BuilderRegistry>();
    }

    // ListView and SingleChildScrollView carry the viewport flag and Text does not.
    // IntrinsicHeight and IntrinsicWidth are not declared, so the findings expected below cannot
    // depend on vocabulary entries for them.
    std::shared_ptr<const BuilderRegistry> m_viewports =
        vocabulary(u"Builder \"ListView\" type:\"multiWidget\" viewport:true\n"
                   "Builder \"SingleChildScrollView\" viewport:true\nBuilder \"Text\"\n"_s);
};

// A fixed size between the two silences the finding only if it fixes the dimension being measured:
// under IntrinsicHeight, height:200 does and width:200 does not. The macro case expects silence
// because the viewport and the measurer meet only through the $Card call, not in the tree as
// written.
TEST_F(LayoutValidatorsTest, AViewportUnderAnIntrinsicMeasurer)
{
    const ViewportIntrinsicsValidator validator;
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"directly under", u"IntrinsicHeight\n  ListView\n"_s, {u"viewport_under_intrinsic 1:2"_s}},
        {"height fixed between", u"IntrinsicHeight\n  SizedBox height:200\n    ListView\n"_s, {}},
        {"only width fixed",
         u"IntrinsicHeight\n  SizedBox width:200\n    ListView\n"_s,
         {u"viewport_under_intrinsic 2:4"_s}},
        {"viewport with several children",
         u"IntrinsicHeight\n  ListView\n    Text \"a\"\n    Text \"b\"\n"_s,
         {u"viewport_under_intrinsic 1:2"_s}},
        {"inside a macro body", u"@Card\n  ListView\nIntrinsicHeight\n  $Card\n"_s, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingsAt(testing::runVocabularyValidator(validator, *m_viewports, c.source)),
                  c.findings)
            << c.name;
    }
    // With two measurers above the viewport there is one finding, not two. It names the nearer,
    // IntrinsicWidth, and so advises fixing the width.
    const std::vector<Diagnostic> nearer = testing::runVocabularyValidator(
        validator, *m_viewports, u"IntrinsicHeight\n  IntrinsicWidth\n    ListView\n"_s);
    ASSERT_EQ(nearer.size(), 1u);
    EXPECT_EQ(nearer[0].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(nearer[0].message.contains(u"but 'IntrinsicWidth' above it asks for one"_s));
    EXPECT_TRUE(nearer[0].message.contains(u"(`SizedBox width:…`)"_s));

    // The same element name without the viewport flag gives nothing, which shows that the flag and
    // not the name is what counts.
    const auto none = vocabulary(u"Builder \"ListView\"\n"_s);
    EXPECT_TRUE(
        testing::runVocabularyValidator(validator, *none, u"IntrinsicHeight\n  ListView\n"_s)
            .empty());
}

// A finding needs both scrollers to be active on the same axis. Without scrollDirection both
// elements count as vertical, a Column between them does not hide the outer one, and physics:never
// on either is enough for silence.
TEST_F(LayoutValidatorsTest, AScrollerInsideOneOfTheSameAxis)
{
    const NestedScrollerValidator validator;
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"vertical in vertical",
         u"SingleChildScrollView\n  Column\n    ListView\n"_s,
         {u"nested_scroller 2:4"_s}},
        {"horizontal in vertical",
         u"SingleChildScrollView\n  ListView scrollDirection:horizontal\n"_s,
         {}},
        {"inner switched off", u"SingleChildScrollView\n  ListView physics:never\n"_s, {}},
        {"outer switched off", u"SingleChildScrollView physics:never\n  ListView\n"_s, {}},
        {"three deep",
         u"SingleChildScrollView\n  ListView\n    Text \"a\"\n    ListView\n"_s,
         {u"nested_scroller 1:2"_s, u"nested_scroller 3:4"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingsAt(testing::runVocabularyValidator(validator, *m_viewports, c.source)),
                  c.findings)
            << c.name;
    }
    // Three scrollers on one path give two findings, since an inner one is compared with its
    // nearest scroller and not with each one above. The ListView at 3:4 is therefore reported
    // against the ListView at 1:2, not against the outermost element.
    const std::vector<Diagnostic> three = testing::runVocabularyValidator(
        validator, *m_viewports,
        u"SingleChildScrollView\n  ListView\n    Text \"a\"\n    ListView\n"_s);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_TRUE(three[0].message.startsWith(
        u"'ListView' scrolls vertically inside 'SingleChildScrollView', which"_s));
    EXPECT_TRUE(three[1].message.startsWith(u"'ListView' scrolls vertically inside 'ListView'"_s));
    const auto none = vocabulary(u"Builder \"ListView\"\n"_s);
    EXPECT_TRUE(
        testing::runVocabularyValidator(validator, *none, u"ListView\n  ListView\n"_s).empty());
}

// A style may be unknown altogether, or known but unsuited to the kind of border: dashed is
// accepted with "all" or with no kind and reported with "only". The expected strings are fragments
// of the messages, not whole texts.
TEST_F(LayoutValidatorsTest, BorderStyles)
{
    const BorderStyleValidator validator;
    const struct {
        const char* name;
        QString border;
        QStringList messages;
    } cases[] = {
        {"unknown style on a side",
         u"#border\n        #top style:dotted\n"_s,
         {u"'dotted' is not a border style this renderer knows."_s}},
        {"dashed on an edge border",
         u"#border only style:dashed\n"_s,
         {u"On a single edge ('only')"_s}},
        {"dashed on all", u"#border all style:dashed\n"_s, {}},
        {"dashed without a kind", u"#border style:dashed\n"_s, {}},
        {"solid on an edge border", u"#border only style:solid\n"_s, {}},
    };
    for (const auto& c : cases) {
        // The border lands at column 4, inside #decoration. The #top line in the first case is
        // indented by 8 to nest under #border in turn.
        const QString source = u"Container\n  #decoration\n    "_s + c.border;
        const std::vector<Diagnostic> found = testing::runTreeValidator(validator, source);
        // The sizes must agree before the loop below indexes messages by the position of the
        // finding.
        ASSERT_EQ(found.size(), std::size_t(c.messages.size())) << c.name;
        for (std::size_t k = 0; k < found.size(); ++k) {
            EXPECT_TRUE(found[k].message.contains(c.messages[int(k)])) << c.name;
            EXPECT_EQ(found[k].severity, DiagnosticSeverity::warning);
        }
    }
}

TEST_F(LayoutValidatorsTest, ColourAndGradientOnOneDecoration)
{
    const DecorationConflictValidator validator;
    // Two decorations on one element, each with a colour and a gradient, must give a finding
    // apiece, and the start of the message tells which one is meant.
    const QString both = u"Container\n  #decoration color:red\n    #gradient\n"
                         "  #foregroundDecoration color:red\n    #gradient\n"_s;
    const std::vector<Diagnostic> found = testing::runTreeValidator(validator, both);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].message.startsWith(u"'#decoration' sets both"_s));
    EXPECT_TRUE(found[0].message.contains(u"the gradient wins"_s));
    EXPECT_TRUE(found[1].message.startsWith(u"'#foregroundDecoration' sets both"_s));
    EXPECT_TRUE(
        testing::runTreeValidator(validator, u"Container\n  #decoration color:red\n"_s).empty());
}

// An if is reported on a top-level element and accepted one level down. Visibility is reported
// only when it has a sibling and does not ask to keep its state; children of its own do not count
// as siblings and do not hide the finding either.
TEST_F(LayoutValidatorsTest, ConditionsAndVisibility)
{
    const VisibilityInsteadOfIfValidator validator;
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"if on a top-level element", u"Text \"a\" if:{true}\n"_s, {u"if_on_root 0:0"_s}},
        {"if one level down", u"Column\n  Text \"a\" if:{true}\n"_s, {}},
        {"if on a promoted element one level down",
         u"Column\n  Padding if:{true}\n    Text \"a\"\n    Text \"b\"\n  Text \"c\"\n"_s,
         {}},
        {"only child", u"Column\n  Visibility\n"_s, {}},
        {"with a sibling",
         u"Column\n  Visibility\n  Text \"a\"\n"_s,
         {u"visibility_instead_of_if 1:2"_s}},
        {"keeps its state", u"Column\n  Visibility maintainState:true\n  Text \"a\"\n"_s, {}},
        {"with children of its own, before a sibling",
         u"Column\n  Visibility\n    Text \"a\"\n    Text \"b\"\n  Text \"c\"\n"_s,
         {u"visibility_instead_of_if 1:2"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findingsAt(testing::runTreeValidator(validator, c.source)), c.findings) << c.name;
    }
}

} // namespace
} // namespace quorl
