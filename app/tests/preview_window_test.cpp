// "quorl --preview DOCUMENT" as the editor starts it: a window of the guest's own on a real X
// server that shows the document, its warning banner and a parse failure in place.

#include "xvfb_screen.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace quorl {
namespace {

// A colour only the document paints, and the colour of the guest's failure texts.
constexpr QRgb kDocumentColour = 0xFF1E90FF;
constexpr QRgb kFailureText = 0xFFFFA657;
// The warning banner's band over the document's colour, and two colours of the code highlighter
// (element names and strings).
constexpr QRgb kBannerOverDocument = 0xFF542833;
constexpr QRgb kCodeElementName = 0xFF0451A5;
constexpr QRgb kCodeString = 0xFFA31515;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

int countNear(const QImage& screen, QRgb colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                             std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                             std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance
                         ? 1
                         : 0;
        }
    return count;
}

// Whether the screen comes to show `enough` pixels near `colour` within the time.
bool screenShows(const testing::XvfbScreen& display, QRgb colour, int enough, int millis)
{
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        if (const std::optional<QImage> screen = display.capture())
            if (countNear(*screen, colour, 8) >= enough)
                return true;
        QThread::msleep(100);
    }
    return false;
}

// The widest run of pixels near `colour` on any row.
int widestRun(const QImage& screen, QRgb colour)
{
    int widest = 0;
    for (int y = 0; y < screen.height(); ++y) {
        int run = 0;
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            const bool near = std::abs(qRed(pixel) - qRed(colour)) <= 8 &&
                              std::abs(qGreen(pixel) - qGreen(colour)) <= 8 &&
                              std::abs(qBlue(pixel) - qBlue(colour)) <= 8;
            run = near ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

class GuestProgram {
public:
    GuestProgram(const testing::XvfbScreen& display, const QStringList& arguments)
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(display);
        environment.insert(u"HOME"_qs, m_home.path());
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QUORL_PROGRAM), arguments);
        EXPECT_TRUE(m_process.waitForStarted(5'000));
    }
    ~GuestProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }
    QString output() { return m_output += QString::fromUtf8(m_process.readAll()); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_output;
};

TEST(PreviewWindow, ShowsTheStartDocumentWithItsBannerAndAParseFailure)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1024, 768})) << "Xvfb did not start";

    QTemporaryDir project;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(
        main, "import missing_card\nColumn\n  Container width:300 height:200 color:'#1E90FF'\n"));
    {
        GuestProgram guest(display, {u"--preview"_qs, main});
        EXPECT_TRUE(screenShows(display, kDocumentColour, 300 * 200 / 2, 60'000))
            << guest.output().toStdString();
    }

    // A document whose import is no text cannot be parsed: the guest says so in its window.
    ASSERT_TRUE(
        writeFile(project.path() + u"/quorl/binary.quorl"_qs, QByteArray::fromHex("fffe00626164")));
    ASSERT_TRUE(writeFile(main, "import binary\nContainer width:300 height:200 color:'#1E90FF'\n"));
    GuestProgram broken(display, {u"--preview"_qs, main});
    EXPECT_TRUE(screenShows(display, kFailureText, 20, 60'000)) << broken.output().toStdString();
    const std::optional<QImage> screen = display.capture();
    ASSERT_TRUE(screen);
    EXPECT_LT(countNear(*screen, kDocumentColour, 8), 100) << "the content is not shown";
}

// What the project declares holds in the guest's own window: its design width (the page laid
// out 256 units wide and scaled to the window), a key missing from its string table in the
// banner, and a Markdown code block coloured by the highlighter.
TEST(PreviewWindow, LaysTheProjectOutAtItsDesignWidthWithItsBannerAndColouredCode)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1024, 768})) << "Xvfb did not start";

    QTemporaryDir project;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, R"({"designWidth": 256})"));
    ASSERT_TRUE(writeFile(project.path() + u"/data/strings/app_en.json"_qs, R"({"hi": "Hi"})"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(main, "Column crossAxisAlignment:start\n"
                                "  Container width:200 height:60 color:'#1E90FF'\n"
                                "  Text {strings.t('farewell')}\n"
                                "  Markdown text:'```quorl\\nColumn\\n  Text \"hi\"\\n```\\n'\n"));
    GuestProgram guest(display, {u"--preview"_qs, main});
    ASSERT_TRUE(screenShows(display, kBannerOverDocument, 1'000, 60'000))
        << "no banner over the document\n"
        << guest.output().toStdString();
    ASSERT_TRUE(screenShows(display, kCodeString, 20, 30'000)) << guest.output().toStdString();
    const std::optional<QImage> screen = display.capture();
    ASSERT_TRUE(screen);
    // 200 of 256 design units: most of the window's width, where unscaled it would be 200 pixels.
    EXPECT_GT(widestRun(*screen, kDocumentColour), 2 * 200);
    EXPECT_GT(countNear(*screen, kCodeElementName, 8), 20) << "the element name is coloured";
}

} // namespace
} // namespace quorl
