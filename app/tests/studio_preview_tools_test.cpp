// The live preview as an agent meets it: the studio open on a project in a real window, and the
// official MCP SDK client against the editor's own tool server. A screenshot of the preview is a
// PNG of the page on screen, the device is changed and read back, and a contact sheet of three
// moments comes back as a picture, kept in the project beside its caption; a film of the
// short-film template is exported through the tool and read back with ffprobe.

#include "mcp_sdk_calls.h"
#include "studio_process_test.h"

#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The preview's app is a process of its own: on two cores shared with other sanitized tests (and
// the browser checks' Chromium) its first frame has taken more than 30 seconds.
constexpr int kPreviewDrawDeadlineMs = 90'000;

using testing::countColour;
using testing::probeVideo;

constexpr QRgb kPageGreen = qRgb(0x2E, 0x8B, 0x57);

class StudioPreviewToolsTest : public testing::StudioProcessTest {
protected:
    Value field(const Value& map, const char16_t* key)
    {
        return map.isMap() ? map.toMap()->value(Value(QString::fromUtf16(key))) : Value();
    }

    QTemporaryDir projects;
    QTemporaryDir runtime;
};

TEST_F(StudioPreviewToolsTest, TheSdkClientSeesThePreviewSetsItsDeviceAndGetsASheet)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    const QString project = QDir(projects.path()).canonicalPath() + u"/filmed"_qs;
    QProcess creating;
    creating.start(QStringLiteral(QUORL_PROGRAM), {u"new"_qs, project});
    ASSERT_TRUE(creating.waitForFinished(30'000) && creating.exitCode() == 0)
        << creating.readAll().toStdString();
    {
        QFile main(project + u"/quorl/main.quorl"_qs);
        ASSERT_TRUE(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
        main.write("Container color:'#FF2E8B57'\n  Center\n    Text 'Filmed'\n");
    }
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startEditor({u"--open"_qs, project}, {{u"XDG_RUNTIME_DIR"_qs, runtime.path()}});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    // The page is on screen: the preview has drawn it.
    QDeadlineTimer drawn(kPreviewDrawDeadlineMs);
    std::optional<QImage> screen;
    while (!drawn.hasExpired() && !(screen && countColour(*screen, kPageGreen) > 20'000)) {
        testing::processEventsFor(200);
        screen = m_screen.capture();
    }
    ASSERT_TRUE(screen && countColour(*screen, kPageGreen) > 20'000) << "the preview never drew";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, m_home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    const Value results = testing::callMcpThroughSdk(environment, project, R"([
        ["quorl_screenshot_preview", {}],
        ["quorl_set_preview_device", {"preset": "iphone se"}],
        ["quorl_get_preview_state", {}],
        ["quorl_contact_sheet", {"from": 0, "to": 1, "count": 3}],
        ["quorl_set_preview_device", {"preset": "Pager"}],
        ["quorl_text_metrics", {"texts": ["Hello there, a longer line"], "style": {"fontSize": 20},
                                "maxWidth": 80}],
        ["quorl_screen", {}],
        ["quorl_screen_check", {}]
    ])");
    ASSERT_TRUE(results.isList() && results.toList()->size() == 8) << m_output.toStdString();
    const ValueList& r = *results.toList();

    const Value shot = r[0];
    ASSERT_EQ(field(shot, u"isError"), Value(false)) << field(shot, u"text").toString().toStdString();
    ASSERT_TRUE(field(shot, u"images").isList()) << "the screenshot came without a picture";
    const ValueList& shotImages = *field(shot, u"images").toList();
    ASSERT_EQ(shotImages.size(), 1u);
    EXPECT_EQ(field(shotImages[0], u"mimeType"), Value(u"image/png"));
    EXPECT_EQ(field(shotImages[0], u"head"), Value(u"89504e470d0a1a0a"));

    EXPECT_EQ(field(r[1], u"text"), Value(u"✓ Preview device → iPhone SE"));
    EXPECT_TRUE(field(r[2], u"text").toString().contains(u"Device: iPhone SE"_qs))
        << field(r[2], u"text").toString().toStdString();

    const Value sheet = r[3];
    ASSERT_EQ(field(sheet, u"isError"), Value(false))
        << field(sheet, u"text").toString().toStdString();
    ASSERT_TRUE(field(sheet, u"images").isList()) << "the sheet came without a picture";
    EXPECT_EQ(field(field(sheet, u"images").toList()->front(), u"mimeType"), Value(u"image/png"));
    EXPECT_TRUE(field(sheet, u"text").toString().startsWith(
        u"3 frames from 0s to 1s, left to right, top to bottom. The preview now stands on 1s"_qs))
        << field(sheet, u"text").toString().toStdString();
    // The kept sheet: three frames of the 375 x 667 phone side by side in one row, captioned below.
    const QImage kept(project + u"/.quorl/sheets/sheet-0-1.png"_qs);
    ASSERT_FALSE(kept.isNull());
    EXPECT_GE(kept.width(), 3 * 375) << kept.width() << "x" << kept.height();
    EXPECT_TRUE(kept.height() >= 667 && kept.height() < 800) << kept.width() << "x" << kept.height();
    EXPECT_GT(countColour(kept.convertToFormat(QImage::Format_RGB32), kPageGreen), 3 * 375 * 600);

    EXPECT_TRUE(field(r[4], u"isError") == Value(true) &&
                field(r[4], u"text").toString().contains(u"iPhone SE"_qs))
        << field(r[4], u"text").toString().toStdString();

    // The preview measures the text with its own layout: at 80 pixels it wraps.
    const QString metrics = field(r[5], u"text").toString();
    EXPECT_EQ(field(r[5], u"isError"), Value(false)) << metrics.toStdString();
    EXPECT_TRUE(metrics.startsWith(u"Measured in logical pixels (no scene in the preview).\n"_qs))
        << metrics.toStdString();
    EXPECT_TRUE(metrics.contains(u"| Hello there, a longer line | "_qs)) << metrics.toStdString();
    EXPECT_FALSE(metrics.contains(u"| Hello there, a longer line | 1 |"_qs))
        << "the text wraps at 80 pixels: " << metrics.toStdString();

    // The outline of the phone's screen names the page's text, and the check finds the white
    // text on the green page too faint for its size.
    const QString outline = field(r[6], u"text").toString();
    EXPECT_EQ(field(r[6], u"isError"), Value(false)) << outline.toStdString();
    EXPECT_TRUE(outline.startsWith(u"## Screen — viewport 375×"_qs)) << outline.toStdString();
    EXPECT_TRUE(outline.contains(u"Container e0 0,0 375×"_qs)) << outline.toStdString();
    EXPECT_TRUE(outline.contains(
        QRegularExpression(u"\\n    Text e2 [0-9,]+ \\d+×\\d+ \"Filmed\" !contrast 3\\.3$"_qs)))
        << outline.toStdString();
    const QString report = field(r[7], u"text").toString();
    EXPECT_EQ(field(r[7], u"isError"), Value(false)) << report.toStdString();
    EXPECT_EQ(report,
              u"## Screen check — 1 finding\n\nW contrast e2 · Text \"Filmed\" has contrast "
              u"3.3:1 against #2E8B57 — below the 4.5:1 this text size needs · "
              u"quorl/main.quorl"_qs);
}

TEST_F(StudioPreviewToolsTest, TheSdkClientExportsTheShortFilmAsAnH264Film)
{
    ASSERT_TRUE(
        QFileInfo::exists(QStringLiteral(MCPCHECK_DIR "/node_modules/@modelcontextprotocol/sdk")));
    if (QStandardPaths::findExecutable(u"ffprobe"_qs).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    const QString project = QDir(projects.path()).canonicalPath() + u"/film"_qs;
    QProcess creating;
    creating.start(QStringLiteral(QUORL_PROGRAM),
                   {u"new"_qs, project, u"--template"_qs, u"short-film"_qs});
    ASSERT_TRUE(creating.waitForFinished(30'000) && creating.exitCode() == 0)
        << creating.readAll().toStdString();
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startEditor({u"--open"_qs, project}, {{u"XDG_RUNTIME_DIR"_qs, runtime.path()}});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    // The film is on screen once its yellow dot is.
    const QRgb dot = qRgb(0xFF, 0xCC, 0x00);
    QDeadlineTimer drawn(kPreviewDrawDeadlineMs);
    std::optional<QImage> screen;
    while (!drawn.hasExpired() && !(screen && countColour(*screen, dot) > 300)) {
        testing::processEventsFor(200);
        screen = m_screen.capture();
    }
    ASSERT_TRUE(screen && countColour(*screen, dot) > 300) << "the preview never drew the film";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, m_home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    const QString film = project + u"/films/half a second.mp4"_qs;
    const Value results = testing::callMcpThroughSdk(
        environment, project,
        u"[[\"quorl_export\", {\"from\": 0, \"to\": 0.5, \"fps\": 30, \"path\": \""_qs
            .append(film)
            .append(u"\"}]]"_qs)
            .toUtf8());
    ASSERT_TRUE(results.isList() && results.toList()->size() == 1) << m_output.toStdString();
    const Value exported = results.toList()->front();
    const QString reply = field(exported, u"text").toString();
    ASSERT_EQ(field(exported, u"isError"), Value(false)) << reply.toStdString();
    // "Wrote PATH — 16 frames from 0s to 0.5s at 30 fps, W×H."
    const QRegularExpressionMatch said =
        QRegularExpression(u"^Wrote (.+) — 16 frames from 0s to 0\\.5s at 30 fps, (\\d+)×(\\d+)\\."_qs)
            .match(reply);
    ASSERT_TRUE(said.hasMatch()) << reply.toStdString();
    EXPECT_EQ(said.captured(1), film);
    EXPECT_EQ(probeVideo(film),
              u"h264,"_qs + said.captured(2) + u',' + said.captured(3) + u",16"_qs);
}

} // namespace
} // namespace quorl
