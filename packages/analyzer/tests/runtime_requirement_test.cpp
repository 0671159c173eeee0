/*
 * Checks how the lowest runtime version a project needs is derived from its sources and stamped
 * into the manifest. The sources are scanned for causes, meaning features that carry a version;
 * the requirement is the highest of these versions, and the stamp compares it with the manifest's
 * previous number. The tests go from the causes found in one text, through the choice of decisive
 * causes, to the number written and its changed, rose and incomplete flags.
 */
#include "analyzer/runtime/runtime_requirement.h"
#include "analyzer_test_support.h"
#include "vocabulary/vocabulary_versions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl::testing {
namespace {

// Keeps the vocabulary small and fixed, so that a test knows which elements and parameters carry a
// version.
class RuntimeRequirementTest : public AnalyzerTest {
protected:
    // Element and parameter versions are literals, so the expected 90, 61 and 60 can be read off
    // here. Function versions come from functionSinceByName(), so the numbers expected for slugify
    // and sin have to agree with that table.
    static VocabularyVersions versions()
    {
        VocabularyVersions v;
        v.elements = {{u"Carousel"_s, 90}};
        v.parameters = {{u"Text.maxLines"_s, 60}, {u"Text.style.fontSize"_s, 61}};
        v.functions = functionSinceByName();
        return v;
    }

    // Stamps an unnumbered manifest from a single file and flattens the causes to "name version"
    // strings in the order they are returned, so the comparison covers order as well as content.
    static QStringList causesOf(const QString& text, const VocabularyVersions& v = versions())
    {
        // Only the stamp is used; the manifest is bound because a structured binding must name
        // both parts.
        const auto [manifest, stamp] =
            stampRuntimeRequirement(ProjectManifest(), {{u"quorl/a.quorl"_s, text}}, v);
        QStringList causes;
        for (const RuntimeCause& cause : stamp.requirement.causes)
            causes.append(cause.name + u' ' + QString::number(cause.version));
        return causes;
    }
};

// The expected lists run from the highest version down, and in these rows equal versions keep
// their order in the text: consent.allow and analytics.goal at 110 precede consent.open at 109,
// though consent.open stands between them in the source.
TEST_F(RuntimeRequirementTest, FindsWhatNeedsANewerRuntime)
{
    // A function used twice in one text is one cause. Calls count inside expressions and template
    // interpolations but not inside plain strings or comments. A length counts only with a unit,
    // so `50vh` and `'10%'` need 73 while a plain 50 needs nothing. A brace counts as a multi-line
    // expression only when it is open at the end of a line and outside a string or comment.
    const struct {
        const char* what;
        QString text;
        QStringList causes;
    } cases[] = {
        {"nothing versioned", u"Column\n  Text 'a'\n"_s, {}},
        {"namespace methods",
         u"Button onPressed:{consent.allow(); consent.open(); analytics.goal('x'); file.save(a); records.add(t, i); navigator.show('/'); theme.set('d')}\n"_s,
         {u"consent.allow 110"_s, u"analytics.goal 110"_s, u"consent.open 109"_s,
          u"file.save 8"_s}},
        {"functions, once per text",
         u"Text {slugify(a) + sin(1) + sin(2)}\n"_s,
         {u"slugify 82"_s, u"sin 70"_s}},
        {"a template's interpolation counts", u"Text $'x ${sin(1)}'\n"_s, {u"sin 70"_s}},
        {"strings and comments do not", u"Text 'sin(1)'\n// Text {sin(1)}\n"_s, {}},
        {"unit lengths",
         u"SizedBox width:50vh\nSizedBox height:'10%'\nSizedBox width:50\n"_s,
         {u"SizedBox.width 73"_s, u"SizedBox.height 73"_s}},
        {"inside a box parameter",
         u"Container\n  #padding all 5vw\n"_s,
         {u"Container.padding 73"_s}},
        {"elements and parameters of the vocabulary",
         u"Carousel\n  Text 'a' maxLines:2\n    #style fontSize:12\n"_s,
         {u"Carousel 90"_s, u"Text.style.fontSize 61"_s, u"Text.maxLines 60"_s}},
        {"an open brace at a line's end",
         u"Button onPressed:{\n  x = 1\n}\nText \"{\"\n"_s,
         {u"многострочное выражение 24"_s}},
        {"a brace in a string or a comment is no expression", u"Text \"a { b\"\n// {\n"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(causesOf(c.text), c.causes) << c.what;
}

TEST_F(RuntimeRequirementTest, DecisiveCausesAndTheirText)
{
    // The requirement is built by hand with a lower cause between two at 82. decisive() keeps
    // those that equal the required version, so sin at 70 drops out and b.quorl moves from index 2
    // to index 1.
    RuntimeRequirement requirement{82,
                                   {{u"slugify"_s, 82, u"a.quorl"_s, RuntimeCauseKind::function},
                                    {u"sin"_s, 70, u"a.quorl"_s, RuntimeCauseKind::function},
                                    {u"slugify"_s, 82, u"b.quorl"_s, RuntimeCauseKind::function}}};
    ASSERT_EQ(requirement.decisive().size(), 2u);
    EXPECT_EQ(requirement.decisive()[1].file, u"b.quorl"_s);
    EXPECT_EQ(requirement.causes[0].toString(), u"slugify (function, since 82) in a.quorl"_s);
}

// changed() means the new number differs from the previous one, and rose() that it went up: 70 to
// 82 sets both, 90 to 82 only the first. Losing the number altogether, 70 to none, is a change but
// not a rise.
TEST_F(RuntimeRequirementTest, StampsChangeAndRise)
{
    // Both files need the same function, which also serves the last check below: a cause is
    // recorded per file, not merged by name.
    const SourceFiles slugify = {{u"a.quorl"_s, u"Text {slugify(a)}\n"_s},
                                 {u"b.quorl"_s, u"Text {slugify(b)}\n"_s}};
    const struct {
        const char* what;
        std::optional<std::int64_t> previous;
        SourceFiles files;
        std::optional<std::int64_t> stamped;
        bool changed;
        bool rose;
    } cases[] = {
        {"up", 70, slugify, 82, true, true},
        {"down", 90, slugify, 82, true, false},
        {"same", 82, slugify, 82, false, false},
        {"nothing versioned drops the number",
         70,
         {{u"a.quorl"_s, u"Text 'a'\n"_s}},
         std::nullopt,
         true,
         false},
        {"nothing before and after",
         std::nullopt,
         {{u"a.quorl"_s, u"Text 'a'\n"_s}},
         std::nullopt,
         false,
         false},
    };
    for (const auto& c : cases) {
        const auto [manifest, stamp] = stampRuntimeRequirement(
            ProjectManifest().withMinRuntime(c.previous), c.files, versions());
        // The number is checked in the stamp and again in the returned manifest, as the two must
        // not drift apart.
        EXPECT_EQ(stamp.stamped, c.stamped) << c.what;
        EXPECT_EQ(manifest.minRuntime, c.stamped) << c.what;
        EXPECT_EQ(stamp.changed(), c.changed) << c.what;
        EXPECT_EQ(stamp.rose(), c.rose) << c.what;
        EXPECT_FALSE(stamp.incomplete) << c.what;
    }
    const auto [twoFiles, stamp] = stampRuntimeRequirement(ProjectManifest(), slugify, versions());
    EXPECT_EQ(stamp.requirement.causes.size(), 2u);
}

// An empty vocabulary makes the result incomplete: an element or parameter that needs a newer
// runtime could go unnoticed. The old number then acts as a floor, so 73 found against 100
// recorded leaves 100 in place.
TEST_F(RuntimeRequirementTest, IncompleteInputNeverLowersTheNumber)
{
    const auto [manifest, stamp] =
        stampRuntimeRequirement(ProjectManifest().withMinRuntime(100),
                                {{u"a.quorl"_s, u"SizedBox width:50vh\n"_s}}, VocabularyVersions());
    EXPECT_TRUE(stamp.incomplete);
    // The requirement still reports what was really found; the floor is applied only to the
    // stamped number.
    EXPECT_EQ(stamp.requirement.version, 73);
    EXPECT_EQ(stamp.stamped, 100);
    EXPECT_EQ(manifest.minRuntime, 100);
    EXPECT_FALSE(stamp.changed());
    // It may still rise.
    const auto [raised, up] = stampRuntimeRequirement(
        ProjectManifest().withMinRuntime(10), {{u"a.quorl"_s, u"Text {consent.allow()}\n"_s}},
        VocabularyVersions());
    // 110 is found even though the vocabulary is empty, so versions of namespace methods do not
    // depend on it. Being above the old 10, it is written despite the incomplete input.
    EXPECT_EQ(up.stamped, 110);
    EXPECT_TRUE(up.rose());
}

} // namespace
} // namespace quorl::testing
