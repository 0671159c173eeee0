// The studio's sample screens in a real window on an X server, reached from the palette with
// real X input: the handoff screen's "Copy CSS" puts the heading's CSS on the X clipboard, where
// xclip reads it byte for byte, and the output theme's sample page turns dark and takes the red
// tint when asked.

#include "studio_process_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

using testing::countColour;
using testing::processEventsFor;

// The sample page's background in the dark palette and the brand tint on a dark page.
constexpr QRgb kDarkSamplePage = qRgb(0x10, 0x12, 0x1A);
constexpr QRgb kDarkBrandTint = qRgb(0xFF, 0x7A, 0x5C);

// Where the controls are in the 1280 x 800 window at the screen's top left corner: "Copy CSS" at
// the right end of the handoff screen's inspector header; the output theme's "Dark" card and the
// brand tint's switch.
constexpr int kCopyCssX = 1226;
constexpr int kCopyCssY = 135;
constexpr int kDarkCardX = 401;
constexpr int kDarkCardY = 286;
constexpr int kTintSwitchX = 519;
constexpr int kTintSwitchY = 416;

class SampleScreensWindowTest : public testing::StudioProcessTest {
protected:
    void SetUp() override
    {
        StudioProcessTest::SetUp();
        if (IsSkipped())
            return;
        m_xclip = QStandardPaths::findExecutable(u"xclip"_qs);
        if (m_xclip.isEmpty())
            GTEST_SKIP() << "xclip is not installed";
    }

    // Starts the editor and goes to the palette entry that `typed` finds, until the screen's
    // document `document` is on screen.
    void openFromThePalette(const QString& typed, const QString& document)
    {
        startEditor();
        ASSERT_TRUE(waitForOutput(u"FIRST FRAME past the gate"_qs)) << m_output.toStdString();
        ASSERT_TRUE(waitForOutput(u"quorl/home.quorl"_qs)) << m_output.toStdString();
        xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
        xdotool({u"key"_qs, u"ctrl+k"_qs});
        ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/components/command_palette.quorl"_qs))
            << m_output.toStdString();
        focusTheWindow();
        xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, typed});
        xdotool({u"key"_qs, u"Return"_qs});
        ASSERT_TRUE(waitForOutput(u"chrome on screen: "_qs + document)) << m_output.toStdString();
        processEventsFor(500);
    }

    void click(int x, int y)
    {
        xdotool({u"mousemove"_qs, QString::number(x), QString::number(y), u"click"_qs, u"1"_qs});
    }

    // The X clipboard's text as xclip prints it, waiting for it to become `expected`.
    QByteArray clipboardWhenItIs(const QByteArray& expected)
    {
        QByteArray text;
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            QProcess xclip;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"DISPLAY"_qs, m_screen.displayName());
            xclip.setProcessEnvironment(environment);
            xclip.start(m_xclip, {u"-o"_qs, u"-selection"_qs, u"clipboard"_qs});
            // The editor answers the request on its main thread: keep ours running meanwhile.
            QDeadlineTimer answered(5'000);
            while (xclip.state() != QProcess::NotRunning && !answered.hasExpired())
                processEventsFor(50);
            text = xclip.readAllStandardOutput();
            if (text == expected)
                break;
            processEventsFor(200);
        }
        return text;
    }

    // Waits until the screen shows at least `pixels` of each colour; the last capture.
    std::optional<QImage> waitForColours(std::initializer_list<QRgb> colours, int pixels)
    {
        std::optional<QImage> screen;
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            screen = m_screen.capture();
            bool all = screen.has_value();
            for (QRgb colour : colours)
                all = all && countColour(*screen, colour) > pixels;
            if (all)
                break;
            processEventsFor(100);
        }
        return screen;
    }

    QString keep(const QImage& screen, const QString& name)
    {
        const QString path = QDir::temp().filePath(name);
        screen.save(path);
        return path;
    }

    QString m_xclip;
};

TEST_F(SampleScreensWindowTest, CopyCssPutsTheHeadingsCssOnTheXClipboard)
{
    openFromThePalette(u"spec"_qs, u"chrome/spec_handoff.quorl"_qs);
    // "Copy CSS", at the right end of the inspector's header.
    click(kCopyCssX, kCopyCssY);
    const QByteArray expected = ".hero-title {\n"
                                "  font: 700 26px/1.15 Inter;\n"
                                "  letter-spacing: -0.4px;\n"
                                "  color: #FFFFFF;\n"
                                "  margin: 0 0 var(--sp-2);\n"
                                "}";
    const QByteArray copied = clipboardWhenItIs(expected);
    if (copied != expected) {
        if (const std::optional<QImage> screen = m_screen.capture())
            ADD_FAILURE() << "the screen is in "
                          << keep(*screen, u"quorl_spec_handoff.png"_qs).toStdString();
    }
    EXPECT_EQ(copied, expected);
}

TEST_F(SampleScreensWindowTest, TheOutputThemePageTurnsDarkAndTakesTheRedTint)
{
    openFromThePalette(u"output"_qs, u"chrome/output_theme.quorl"_qs);
    click(kDarkCardX, kDarkCardY);
    click(kTintSwitchX, kTintSwitchY);
    const std::optional<QImage> screen = waitForColours({kDarkSamplePage, kDarkBrandTint}, 500);
    ASSERT_TRUE(screen);
    EXPECT_GT(countColour(*screen, kDarkSamplePage), 100'000)
        << "the screen is in " << keep(*screen, u"quorl_output_theme.png"_qs).toStdString();
    EXPECT_GT(countColour(*screen, kDarkBrandTint), 500)
        << "the screen is in " << keep(*screen, u"quorl_output_theme.png"_qs).toStdString();
}

} // namespace
} // namespace quorl
