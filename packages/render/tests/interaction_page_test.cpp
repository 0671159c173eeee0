// The interaction fixture page: rendered the way "quorl render" renders it (no media host: the
// video shows its error slot) and compared with its reviewed image, then used through the
// tester with a scripted media host: taps, hover, a shortcut, an animation, a swipe and a video
// that plays.

#include "element_parser/expressions/callback_variable.h"
#include "fake_media_host.h"
#include "text_input_fixture.h"

#include "render/builders/media/video_element.h"
#include "render/document_render.h"

#include "fs/files.h"

#include "toolkit/testing/golden/image_golden.h"

#include <QImage>

namespace quorl::testing {
namespace {

const QString kPage = QStringLiteral(RENDER_TEST_DATA "/interaction_page/page.quorl");

class InteractionPageTest : public TextInputTest {
protected:
    // Registers a video builder that plays through the given host. The tests call it before
    // show(), so the page is built with the scripted host in place.
    void useMedia(std::shared_ptr<QuorlMediaInterface> media)
    {
        auto builder = std::make_shared<QuorlVideoBuilder>(std::move(media));
        builder->setName(u"Video"_qs);
        QuorlRegister::instance().addAllBuilders({builder});
    }
    QString source() const
    {
        // A failed read is recorded as a test failure and the test goes on with an empty page,
        // because the fatal ASSERT macros cannot be used in a function that returns a value.
        Result<QString> text = readTextFile(kPage);
        EXPECT_TRUE(text.has_value());
        return text.value_or(QString());
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
};

TEST_F(InteractionPageTest, ThePageRendersToItsGoldenImage)
{
    parse(source());
    Result<QByteArray> png = renderQuorlDocumentToPng(root, {.size = {420, 560}});
    // Fatal check, because the next statement dereferences the result.
    ASSERT_TRUE(png.has_value()) << png.error().message.toStdString();
    const tk::GoldenResult result =
        tk::matchesGolden(QImage::fromData(*png, "PNG"),
                          QStringLiteral(RENDER_TEST_DATA "/elements"), u"interaction_page"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
    EXPECT_TRUE(reports.empty());
}

TEST_F(InteractionPageTest, ThePageRespondsToItsUser)
{
    // The test keeps its own reference to the host, so it can read the log and drive the session
    // after the builder has taken its share.
    auto host = std::make_shared<FakeMediaHost>();
    useMedia(host);
    show(source(), {420, 560});
    tester.pump();

    tester.tap(tk::Finder::byKey(Value(u"counter"_qs)));
    tester.pump(Duration::fromMilliseconds(500));
    EXPECT_TRUE(shows(u"Taps: 1"_qs));

    press(tk::LogicalKeyboardKey::letter(u's'), tk::kControlModifier);
    EXPECT_TRUE(shows(u"Saved: 1"_qs));

    tester.hover(rectOf(u"hover"_qs).center());
    tester.pump();
    EXPECT_TRUE(shows(u"Hovered"_qs));

    EXPECT_DOUBLE_EQ(rectOf(u"bar"_qs).width(), 120);
    tester.tap(tk::Finder::byKey(Value(u"grow"_qs)));
    // Twelve frames of 16 ms make 192 ms, just under half of the 400 ms, so the width must lie
    // strictly between its start of 120 and its end of 340.
    for (int frame = 0; frame < 12; ++frame)
        tester.pump(Duration::fromMilliseconds(16));
    EXPECT_GT(rectOf(u"bar"_qs).width(), 120) << "half way through its 400 ms";
    EXPECT_LT(rectOf(u"bar"_qs).width(), 340);
    tester.pumpAndSettle();
    EXPECT_DOUBLE_EQ(rectOf(u"bar"_qs).width(), 340);

    EXPECT_TRUE(shows(u"Video: idle"_qs));
    (void)valueOf(u"play"_qs).hostAs<QuorlCallbackVariable>()->call();
    tester.pump();
    // One call of the page's callback must open the address first and then play it. Comparing the
    // whole log also rules out a second open or another logged call.
    EXPECT_EQ(host->log, (QStringList{u"open https://media.example/intro.mp4"_qs, u"play"_qs}));
    // The status text follows what the session reports, so the test sends a report and pumps a
    // frame before it looks for the new text.
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    EXPECT_TRUE(shows(u"Video: playing"_qs));
    EXPECT_FALSE(tester.findAll(tk::Finder::byKey(Value(u"surface"_qs))).empty());

    // The swipe of 400 pixels covers almost the whole 420-pixel width. Settling runs out any
    // animation that follows before the text is looked for.
    tester.drag(tk::Finder::byKey(Value(u"row"_qs)), {400, 0});
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Swipe me away"_qs));
}

TEST_F(InteractionPageTest, APlayingVideoShowsItsPictureUnderTheControlStrip)
{
    auto host = std::make_shared<FakeMediaHost>();
    useMedia(host);
    show(source(), {420, 560});
    (void)valueOf(u"play"_qs).hostAs<QuorlCallbackVariable>()->call();
    tester.pump();
    // Fixed duration and position keep the captured picture the same on each run.
    host->session()->reportDuration(3725);
    host->session()->reportPosition(1200);
    host->session()->reportStatus(QuorlMediaStatus::playing);
    tester.pump();
    const tk::GoldenResult result =
        tk::matchesGolden(tester.captureImage(1.0), QStringLiteral(RENDER_TEST_DATA "/elements"),
                          u"interaction_page_playing"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace quorl::testing
