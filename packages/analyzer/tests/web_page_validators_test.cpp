/*
 * Tests two validators on small pages: one for scripts, captchas, assistants and HTML embeds, the
 * other for a video that shows its own controls under an overlay that also controls it. Most cases
 * run a single validator over the tree and compare the finding codes. The last test puts the video
 * validator into a full analyzer, because the synchronous and asynchronous entries present the
 * same page to it in different forms.
 */
#include "analyzer/author_web_validator.h"
#include "analyzer/document_analyzer.h"
#include "analyzer/video_double_controls_validator.h"
#include "async/task.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingCodes;

class WebPageValidatorsTest : public testing::AnalyzerTest {
protected:
    QStringList authorCodes(const QString& source)
    {
        return findingCodes(testing::runTreeValidator(AuthorWebValidator(), source));
    }
    QStringList videoCodes(const QString& source)
    {
        return findingCodes(testing::runTreeValidator(VideoDoubleControlsValidator(), source));
    }
};

TEST_F(WebPageValidatorsTest, PageAuthoringElements)
{
    const struct {
        const char* name;
        QString source;
        QStringList codes;
    } cases[] = {
        {"remote script in capitals",
         u"Column\n  Script src:\"  HTTPS://cdn.test/a.js\"\n"_s,
         {u"script_without_consent"_s}},
        {"project script", u"Column\n  Script src:\"scripts/a.js\"\n"_s, {}},
        {"script with consent",
         u"Column\n  Script src:\"http://cdn.test/a.js\" requiresConsent:\"analytics\"\n"_s,
         {}},
        {"captcha with child and handler",
         u"Captcha onVerified:(){send()}\n  Button \"Send\"\n"_s,
         {}},
        {"captcha with two children and handler",
         u"Captcha onVerified:(){send()}\n  Text \"a\"\n  Button \"Send\"\n"_s,
         {}},
        {"captcha alone",
         u"Column\n  Captcha\n"_s,
         {u"captcha_without_child"_s, u"captcha_never_sends"_s}},
        {"onVerified present but null", u"Captcha onVerified:null\n  Button \"Send\"\n"_s, {}},
        {"assistant with consent false", u"Assistant consent:false\n  TextField\n"_s, {}},
        {"assistant alone",
         u"Column\n  Assistant\n"_s,
         {u"assistant_without_child"_s, u"assistant_without_consent"_s}},
        {"embed without session",
         u"Column\n  HtmlEmbed src:\"a.html\"\n"_s,
         {u"html_embed_no_height"_s}},
        {"embed isolated as text",
         u"Session\n  HtmlEmbed src:\"a.html\" isolate:\"true\"\n"_s,
         {u"html_embed_no_height"_s}},
        {"embed isolated", u"Session\n  HtmlEmbed src:\"a.html\" isolate:true height:200\n"_s, {}},
        {"embed not isolated",
         u"Session\n  HtmlEmbed src:\"a.html\" isolate:false\n"_s,
         {u"html_embed_beside_session"_s, u"html_embed_no_height"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(authorCodes(c.source), c.codes) << c.name;
    const std::vector<Diagnostic> info =
        testing::runTreeValidator(AuthorWebValidator(), u"HtmlEmbed src:\"a.html\"\n"_s);
    // Stops the test here if the count is wrong, since the next line reads `info[0]`.
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].severity, DiagnosticSeverity::info);
}

TEST_F(WebPageValidatorsTest, AVideoWithItsOwnControlsAndAnOverlay)
{
    // Ends with a line break, so the lines appended in the cases, indented by two blanks, become
    // children of the Video. `play:@playIt` names the command that an overlay can then use.
    const QString video = u"Video src:\"a.mp4\" play:@playIt\n"_s;
    // The command's name must match as a whole: `playItNow` begins with `playIt` but gives no
    // finding. A mere mention as `$playIt` in a text is enough, and it may stand in any child, as
    // the case with two children shows. With `controls:false`, or without a command output on the
    // Video, the same button is accepted.
    const struct {
        const char* name;
        QString source;
        QStringList codes;
    } cases[] = {
        {"overlay calls the command",
         video + u"  Button onPressed:{playIt()}\n"_s,
         {u"video_double_controls"_s}},
        {"overlay mentions it in a text",
         video + u"  Text \"$playIt\"\n"_s,
         {u"video_double_controls"_s}},
        {"two overlay children",
         video + u"  Text \"x\"\n  Button onPressed:{playIt()}\n"_s,
         {u"video_double_controls"_s}},
        {"a longer name", video + u"  Button onPressed:{playItNow()}\n"_s, {}},
        {"controls off",
         u"Video src:\"a.mp4\" play:@playIt controls:false\n  Button onPressed:{playIt()}\n"_s,
         {}},
        {"no command outputs", u"Video src:\"a.mp4\"\n  Button onPressed:{playIt()}\n"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(videoCodes(c.source), c.codes) << c.name;
}

// The synchronous entry mounts the tree, so the output is a variable and the handler a prepared
// expression; the asynchronous one reads the `@name` text and the expression's text.
TEST_F(WebPageValidatorsTest, BothEntriesSeeTheOverlay)
{
    QuorlDocumentAnalyzer::Options options;
    options.registry = testing::fixtureVocabulary();
    // Starts from a default-constructed chain and sets only the validator under test. This has to
    // happen before `options` is moved into the analyzer.
    options.validators = ValidatorChain();
    options.validators.videoDoubleControls = std::make_shared<VideoDoubleControlsValidator>();
    const QuorlDocumentAnalyzer analyzer(std::move(options));
    for (const QString& handler : {u"playIt()"_s, u"playItNow()"_s}) {
        // State declares `playItNow`, so the second handler refers to a name that exists on the
        // page and differs from the command only by its longer ending. The Button is indented
        // below the Video and so forms its overlay.
        const QString source = u"State @playItNow:0\n  Video src:\"a.mp4\" play:@playIt\n    "
                               "Button onPressed:{"_s +
                               handler + u"}\n"_s;
        const QStringList expected =
            handler == u"playIt()" ? QStringList{u"video_double_controls"_s} : QStringList();
        // `filter` keeps the codes that contain this text, so findings of other kinds do not
        // disturb the comparison, and a page without the finding gives an empty list.
        EXPECT_EQ(testing::findingCodes(analyzer.analyze(source).diagnostics)
                      .filter(u"video_double_controls"_s),
                  expected)
            << handler.toStdString() << " (synchronous)";
        std::optional<AnalysisResult> result;
        auto task = analyzer.analyzeAsync(source, u"pages/home.quorl"_s, nullptr)
                        .then([&](AnalysisResult done) { result.emplace(std::move(done)); });
        // The analysis proceeds as the clock moves, for at most 100 steps of 5 ms. `result` is new
        // for each handler, so the loop cannot stop on the previous answer.
        for (int step = 0; step < 100 && !result; ++step)
            m_clock->advanceMillis(5);
        // Must be fatal, because `result` is dereferenced right after it.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(testing::findingCodes(result->diagnostics).filter(u"video_double_controls"_s),
                  expected)
            << handler.toStdString() << " (asynchronous)";
    }
}

} // namespace
} // namespace quorl
