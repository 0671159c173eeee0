// The live preview on a real X server. "quorl preview PAGE --size WxH": the page runs in a preview
// process of its own and shows in the window at the device size, renders again when the file
// changes on disk, and comes back by itself when its preview process is killed. "quorl edit": the
// preview right of the code shows what is typed before it is saved.

#include "xvfb_screen.h"

#include "toolkit/testing/golden/image_golden.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace quorl {
// Named rather than anonymous: the unity build compiles the tests together.
namespace preview_command_test {

constexpr QRgb kBlue = 0xFF1E90FF;
constexpr QRgb kOrange = 0xFFFF8C00;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray page(const char* colour)
{
    return QByteArray("Container width:300 height:200 color:'") + colour + "'\n";
}

int countNear(const QImage& screen, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) <= 8 &&
                             std::abs(qGreen(pixel) - qGreen(colour)) <= 8 &&
                             std::abs(qBlue(pixel) - qBlue(colour)) <= 8
                         ? 1
                         : 0;
        }
    return count;
}

bool screenShows(const testing::XvfbScreen& display, QRgb colour, int millis = 60'000)
{
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        if (const std::optional<QImage> screen = display.capture())
            if (countNear(*screen, colour) >= 300 * 200 / 2)
                return true;
        QThread::msleep(100);
    }
    return false;
}

// The preview process of `parent`, 0 when none runs.
qint64 previewProcessOf(qint64 parent)
{
    for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() <= 3 || fields[3].toLongLong() != parent || fields[2] == "Z")
            continue;
        QFile cmdline(u"/proc/%1/cmdline"_qs.arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--bridge-fd=3"))
            return pid;
    }
    return 0;
}

TEST(PreviewCommand, ShowsThePageFollowsTheFileAndComesBackAfterItsProcessIsKilled)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1024, 768})) << "Xvfb did not start";
    QTemporaryDir project;
    QTemporaryDir home;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));

    QProcess preview;
    QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    environment.insert(u"HOME"_qs, home.path());
    preview.setProcessEnvironment(environment);
    preview.setProcessChannelMode(QProcess::MergedChannels);
    preview.start(QStringLiteral(QUORL_PROGRAM),
                  {u"preview"_qs, main, u"--size"_qs, u"320x240"_qs});
    ASSERT_TRUE(preview.waitForStarted(5'000));
    const auto output = [&preview] { return QString::fromUtf8(preview.readAll()).toStdString(); };

    EXPECT_TRUE(screenShows(display, kBlue)) << output();
    ASSERT_TRUE(writeFile(main, page("#FF8C00")));
    EXPECT_TRUE(screenShows(display, kOrange)) << "the saved change shows: " << output();

    const qint64 first = previewProcessOf(preview.processId());
    ASSERT_NE(first, 0);
    ::kill(pid_t(first), SIGKILL);
    QDeadlineTimer deadline(30'000);
    qint64 second = 0;
    while (!deadline.hasExpired() && (second == 0 || second == first)) {
        QThread::msleep(100);
        second = previewProcessOf(preview.processId());
    }
    EXPECT_NE(second, 0) << "a new preview process started";
    EXPECT_NE(second, first);
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));
    EXPECT_TRUE(screenShows(display, kBlue)) << "the new preview renders: " << output();

    preview.kill();
    preview.waitForFinished(5'000);
}

TEST(PreviewCommand, TheEditorShowsThePageRightOfTheCodeAndFollowsWhatIsTyped)
{
    if (testing::XvfbScreen::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing::XvfbScreen display;
    ASSERT_TRUE(display.start({1600, 1000})) << "Xvfb did not start";
    const QString xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    QTemporaryDir project;
    QTemporaryDir home;
    ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
    const QString main = project.path() + u"/quorl/main.quorl"_qs;
    ASSERT_TRUE(writeFile(main, page("#1E90FF")));

    QProcess editor;
    QProcessEnvironment environment = testing::windowProgramEnvironment(display);
    environment.insert(u"HOME"_qs, home.path());
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::MergedChannels);
    editor.start(QStringLiteral(QUORL_PROGRAM), {u"edit"_qs, main});
    ASSERT_TRUE(editor.waitForStarted(5'000));
    const auto output = [&editor] { return QString::fromUtf8(editor.readAll()).toStdString(); };
    EXPECT_TRUE(screenShows(display, kBlue)) << output();

    // The colour typed into the code, unsaved, shows in the preview.
    const auto xdo = [&](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(testing::windowProgramEnvironment(display));
        tool.start(xdotool, arguments);
        tool.waitForFinished(10'000);
    };
    xdo({u"mousemove"_qs, u"300"_qs, u"40"_qs, u"click"_qs, u"1"_qs});
    xdo({u"key"_qs, u"End"_qs});
    for (int i = 0; i < 7; ++i)
        xdo({u"key"_qs, u"BackSpace"_qs});
    xdo({u"type"_qs, u"--delay"_qs, u"40"_qs, u"FF8C00'"_qs});
    EXPECT_TRUE(screenShows(display, kOrange, 10'000)) << output();

    ::kill(pid_t(editor.processId()), SIGTERM);
    EXPECT_TRUE(editor.waitForFinished(10'000));
    QFile saved(main);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), page("#FF8C00")) << "the edit is written as the editor ends";
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Edit mode in a real window, driven with real X input: a Column of three coloured children, and
// a drag of the second one below the third, which writes the children reordered.
class EditModeWindowTest : public ::testing::Test {
protected:
    static constexpr char kBefore[] = "Column crossAxisAlignment:stretch\n"
                                      "  Container color:'#FF1E90FF' height:120\n"
                                      "  Container color:'#FFFF8C00' height:120\n"
                                      "  Container color:'#FF2E8B57' height:120\n";
    static constexpr char kAfter[] = "Column crossAxisAlignment:stretch\n"
                                     "  Container color:'#FF1E90FF' height:120\n"
                                     "  Container color:'#FF2E8B57' height:120\n"
                                     "  Container color:'#FFFF8C00' height:120\n";

    void SetUp() override
    {
        if (testing::XvfbScreen::program().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        m_xdotool = QStandardPaths::findExecutable(u"xdotool"_qs);
        if (m_xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        main = project.path() + u"/quorl/main.quorl"_qs;
        ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs, "{}"));
        ASSERT_TRUE(writeFile(main, kBefore));
    }
    void TearDown() override
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_program.processId()), SIGTERM);
        if (!m_program.waitForFinished(10'000))
            m_program.kill();
        m_program.waitForFinished(5'000);
    }

    // Starts `quorl ARGUMENTS` on a screen of that size, until the orange child shows.
    void startProgram(QSize screen, const QStringList& arguments)
    {
        ASSERT_TRUE(display.start(screen)) << "Xvfb did not start";
        startWithoutWaiting(arguments);
        ASSERT_TRUE(screenShows(display, kOrange, 60'000)) << output();
    }
    // Starts `quorl ARGUMENTS` on the running screen.
    void startWithoutWaiting(const QStringList& arguments)
    {
        QProcessEnvironment environment = testing::windowProgramEnvironment(display);
        environment.insert(u"HOME"_qs, home.path());
        for (const QString& name : extraEnvironment.keys())
            environment.insert(name, extraEnvironment.value(name));
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(QStringLiteral(QUORL_PROGRAM), arguments);
        ASSERT_TRUE(m_program.waitForStarted(5'000));
    }
    std::string output() { return QString::fromUtf8(m_program.readAll()).toStdString(); }
    qint64 programId() const { return m_program.processId(); }
    const QString& xdotoolProgram() const { return m_xdotool; }
    bool waitForProgramEnd(int millis) { return m_program.waitForFinished(millis); }
    // Reads what the program wrote, waiting at most `millis` for something new.
    std::string outputWithin(int millis)
    {
        m_program.waitForReadyRead(millis);
        return output();
    }
    void xdo(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(testing::windowProgramEnvironment(display));
        tool.start(m_xdotool, arguments);
        tool.waitForFinished(10'000);
    }
    bool fileBecomes(const QByteArray& text, int millis)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            if (readAll(main) == text)
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // Drags the child at 165-285 (the guest's top at 45) below the one at 285-405, at `x`. Until
    // the guest's element tree has reached the overlay a drag does nothing: it tries again.
    bool dragTheSecondChildBelowTheThird(int x)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            xdo({u"mousemove"_qs, QString::number(x), u"225"_qs});
            xdo({u"mousedown"_qs, u"1"_qs});
            for (int y = 235; y <= 395; y += 20)
                xdo({u"mousemove"_qs, QString::number(x), QString::number(y)});
            xdo({u"mouseup"_qs, u"1"_qs});
            if (fileBecomes(kAfter, 3'000))
                return true;
        }
        return false;
    }

    testing::XvfbScreen display;
    QTemporaryDir project;
    QTemporaryDir home;
    QString main;
    // Set for the program beside the window's environment.
    QProcessEnvironment extraEnvironment;

private:
    QString m_xdotool;
    QProcess m_program;
};

// "quorl preview --edit": the drag is written, and Ctrl+Z on the preview writes it back.
TEST_F(EditModeWindowTest, EditModeWritesADraggedChildAndUndoesIt)
{
    startProgram({1024, 900}, {u"preview"_qs, main, u"--edit"_qs});
    // The window sits at the screen's origin; the guest fills the area under the 45-pixel toolbar.
    ASSERT_TRUE(dragTheSecondChildBelowTheThird(200)) << readAll(main).toStdString() << output();
    // A click selects (and focuses the overlay); Ctrl+Z writes the file as it was.
    xdo({u"mousemove"_qs, u"200"_qs, u"100"_qs, u"click"_qs, u"1"_qs});
    xdo({u"key"_qs, u"ctrl+z"_qs});
    EXPECT_TRUE(fileBecomes(kBefore, 10'000)) << readAll(main).toStdString() << output();
}

// In "quorl edit", Edit on the preview's toolbar lays the overlay over the guest; a dragged child
// goes through the code editor's buffer as one undo step, which Ctrl+Z in the code takes back.
TEST_F(EditModeWindowTest, TheEditorsEditModeWritesADragThroughTheCodeAsOneUndoStep)
{
    startProgram({1600, 1000}, {u"edit"_qs, main});
    // The 1440-pixel window at the origin: the preview's Edit toggle, and the guest's children
    // at 45-165, 165-285 and 285-405 under its toolbar.
    xdo({u"mousemove"_qs, u"1024"_qs, u"21"_qs, u"click"_qs, u"1"_qs});
    ASSERT_TRUE(dragTheSecondChildBelowTheThird(900)) << readAll(main).toStdString() << output();
    // One Ctrl+Z in the code takes the whole edit back.
    xdo({u"mousemove"_qs, u"300"_qs, u"500"_qs, u"click"_qs, u"1"_qs});
    xdo({u"key"_qs, u"ctrl+z"_qs});
    xdo({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(fileBecomes(kBefore, 10'000)) << readAll(main).toStdString() << output();
}

// "quorl edit" on a motion project: the scene timeline shows under the preview, a keyframe
// dragged along its track is written through the code editor's buffer as one undo step, and one
// Ctrl+Z in the code takes it back.
class MotionTimelineWindowTest : public EditModeWindowTest {
protected:
    static constexpr char kScene[] = "*Scene duration:4 fps:30 size:[640, 360]\n"
                                     "  *Track value:@x\n"
                                     "    *Keyframe at:0 v:0\n"
                                     "    *Keyframe at:2 v:1\n";
    static constexpr char kMoved[] = "*Scene duration:4 fps:30 size:[640, 360]\n"
                                     "  *Track value:@x\n"
                                     "    *Keyframe at:0 v:0\n"
                                     "    *Keyframe at:3 v:1\n";

    void SetUp() override
    {
        EditModeWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(writeFile(project.path() + u"/project.json"_qs,
                              "{\"configurations\": [{\"name\": \"film\", \"target\": "
                              "\"motion\", \"kind\": \"motion\"}]}\n"));
        ASSERT_TRUE(writeFile(main, kScene));
    }

    static constexpr int kLaneY = 734;
    static constexpr int kLaneLeft = 849;
    static constexpr int kLaneRight = 1139;

    // Whether the lane's pixel at `x` has a colour of its own (a keyframe's diamond) beside the
    // lane's ground a diamond's width to its left, in two captures in a row.
    bool laneShowsAKeyframeAt(int x, int millis)
    {
        QDeadlineTimer deadline(millis);
        int agreeing = 0;
        while (!deadline.hasExpired() && agreeing < 2) {
            const std::optional<QImage> screen = display.capture();
            const bool drawn = screen && screen->pixel(x, kLaneY) != screen->pixel(x - 12, kLaneY);
            agreeing = drawn ? agreeing + 1 : 0;
            QThread::msleep(100);
        }
        return agreeing >= 2;
    }
    // The lane's row as runs of one colour ("849-993 #1c1830, 994-995 #8b7cf6, ..."), so that a
    // failed drag tells whether the timeline was there and where its keyframes were drawn.
    std::string describeLane() const
    {
        const std::optional<QImage> screen = display.capture();
        if (!screen)
            return "\nthe screen could not be read\n";
        std::string runs = "\nthe lane at y " + std::to_string(kLaneY) + ":";
        int start = kLaneLeft;
        for (int x = kLaneLeft + 1; x <= kLaneRight + 1; ++x) {
            if (x <= kLaneRight && screen->pixel(x, kLaneY) == screen->pixel(start, kLaneY))
                continue;
            runs += " " + std::to_string(start) + "-" + std::to_string(x - 1) + " " +
                    QColor(screen->pixel(start, kLaneY)).name().toStdString();
            start = x;
        }
        return runs + "\n";
    }
};

TEST_F(MotionTimelineWindowTest, AKeyframeDraggedOnTheTimelineIsOneUndoStepOfTheCode)
{
    ASSERT_TRUE(display.start({1600, 1000})) << "Xvfb did not start";
    startWithoutWaiting({u"edit"_qs, main});
    // The 1440-pixel window at the origin: the timeline's lanes span x 849-1139 under the
    // preview (72.5 px a second), the track's lane at y 734; the keyframe at 2 s sits at x 994.
    // The drags start once the keyframe is drawn there; a drag the window took before its
    // timeline was ready does nothing, and the next one tries again.
    ASSERT_TRUE(laneShowsAKeyframeAt(994, 60'000)) << describeLane() << output();
    bool moved = false;
    for (int attempt = 0; attempt < 10 && !moved; ++attempt) {
        xdo({u"mousemove"_qs, u"994"_qs, u"734"_qs});
        xdo({u"mousedown"_qs, u"1"_qs});
        for (int x = 1004; x <= 1064; x += 20)
            xdo({u"mousemove"_qs, QString::number(x), u"734"_qs});
        xdo({u"mousemove"_qs, u"1066"_qs, u"734"_qs});
        xdo({u"mouseup"_qs, u"1"_qs});
        moved = fileBecomes(kMoved, 5'000);
    }
    ASSERT_TRUE(moved) << readAll(main).toStdString() << describeLane() << output();
    xdo({u"mousemove"_qs, u"300"_qs, u"500"_qs, u"click"_qs, u"1"_qs});
    xdo({u"key"_qs, u"ctrl+z"_qs});
    xdo({u"key"_qs, u"ctrl+s"_qs});
    EXPECT_TRUE(fileBecomes(kScene, 10'000)) << readAll(main).toStdString() << output();
}

// Whether `pid` names a process that has not ended (a zombie has ended).
bool processRuns(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 2 && fields[2] != "Z";
}

// How many memory-file segments (the shared frame surfaces) `pid` holds or has mapped.
int memorySegmentsOf(qint64 pid)
{
    int count = 0;
    const QString folder = u"/proc/%1/fd"_qs.arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(folder + u'/' + fd).symLinkTarget().contains(u"memfd:") ? 1 : 0;
    QFile maps(u"/proc/%1/maps"_qs.arg(pid));
    if (maps.open(QIODevice::ReadOnly))
        count += int(maps.readAll().count("/memfd:"));
    return count;
}

// Select mode in "quorl edit": the page runs in a preview process of its own and shows in the
// editor's window as a texture of shared frames. The preview toolbar's picker turns select mode
// on; then three clicks on one spot outline the button, its row and its column with their name
// badges, each selection taken with its place in the source. Closing the window ends the preview
// process with it, and the preview journal tells each step.
class SelectModeWindowTest : public EditModeWindowTest {
protected:
    static constexpr char kForm[] = "Column crossAxisAlignment:start\n"
                                    "  Text 'Form'\n"
                                    "  Row mainAxisSize:min\n"
                                    "    Text 'Name'\n"
                                    "    ElevatedButton onPressed:'go'\n"
                                    "      Text 'Save'\n";
    // The 1440-pixel window at the origin: the toolbar's picker, a point on the button's padding
    // left of its label, and the guest's top left under the toolbar.
    static constexpr int kPickerX = 1089;
    static constexpr int kButtonX = 745;
    static constexpr int kButtonY = 86;
    static constexpr QRect kArea{699, 45, 440, 140};

    void SetUp() override
    {
        EditModeWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(writeFile(main, kForm));
    }
    // The guest's area once it shows the page (not the guest's plain ground with its waiting
    // line below the area) and two captures in a row agree.
    std::optional<QImage> settledArea()
    {
        std::optional<QImage> last;
        QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired()) {
            QThread::msleep(150);
            const std::optional<QImage> screen = display.capture();
            if (!screen)
                continue;
            const QImage area = screen->copy(kArea).convertToFormat(QImage::Format_ARGB32);
            if (last && *last == area && !isPlain(area))
                return area;
            last = area;
        }
        return std::nullopt;
    }
    static bool isPlain(const QImage& image)
    {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first)
                    return false;
        return true;
    }
    bool outputShows(const QString& text, int millis)
    {
        QDeadlineTimer deadline(millis);
        while (!deadline.hasExpired()) {
            m_seen += outputWithin(100);
            if (QString::fromStdString(m_seen).contains(text))
                return true;
        }
        return false;
    }
    QString window()
    {
        QProcess search;
        search.setProcessEnvironment(testing::windowProgramEnvironment(display));
        search.start(xdotoolProgram(),
                     {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Quorl - "_qs});
        search.waitForFinished(10'000);
        return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n').value(0).trimmed();
    }

    std::string m_seen;
};

TEST_F(SelectModeWindowTest, ThreeClicksOutlineTheButtonItsRowAndItsColumnAndClosingEndsTheGuest)
{
    ASSERT_TRUE(display.start({1600, 1000})) << "Xvfb did not start";
    startWithoutWaiting({u"edit"_qs, main});
    const QByteArray journalPath = (home.path() + u"/.quorl/preview.log"_qs).toUtf8();
    QDeadlineTimer started(60'000);
    while (!started.hasExpired() && !readAll(QString::fromUtf8(journalPath)).contains("FIRST FRAME"))
        QThread::msleep(100);
    // The page runs in a preview process, which a slow machine (the sanitizer build) may start
    // after the journal's first line: wait for it, then for the page to settle.
    qint64 guest = 0;
    QDeadlineTimer running(60'000);
    while (!running.hasExpired() && (guest = previewProcessOf(programId())) == 0)
        QThread::msleep(100);
    ASSERT_NE(guest, 0) << "the page runs in a preview process\n"
                        << readAll(QString::fromUtf8(journalPath)).toStdString() << outputWithin(2'000);
    ASSERT_TRUE(settledArea()) << "the page shows";
    EXPECT_GE(memorySegmentsOf(programId()), 1) << "its frames come through a shared segment";

    xdo({u"mousemove"_qs, QString::number(kPickerX), u"21"_qs, u"click"_qs, u"1"_qs});
    struct Pick {
        const char* golden;
        QString selected;
    };
    const QString file = main;
    const Pick picks[] = {
        {"select_window_button", u" ElevatedButton at "_qs + file + u":5:4, chain of 1"_qs},
        {"select_window_row", u" Row at "_qs + file + u":3:2, chain of 1"_qs},
        {"select_window_column", u" Column at "_qs + file + u":1:0, chain of 1"_qs},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.golden);
        xdo({u"mousemove"_qs, QString::number(kButtonX), QString::number(kButtonY), u"click"_qs,
             u"1"_qs});
        // Each pick is taken as the window's selection, with its place in the source.
        ASSERT_TRUE(outputShows(pick.selected, 30'000)) << m_seen;
        const std::optional<QImage> area = settledArea();
        ASSERT_TRUE(area);
        const tk::GoldenResult result =
            tk::matchesGolden(*area, QStringLiteral(APP_GOLDEN_DIR), QString::fromLatin1(pick.golden),
                              {.channelTolerance = 8, .maxDifferingRatio = 0.01});
        EXPECT_TRUE(result.matches) << result.message.toStdString();
    }

    ASSERT_TRUE(testing::askWindowToClose(display, window()));
    ASSERT_TRUE(waitForProgramEnd(30'000)) << m_seen;
    EXPECT_FALSE(processRuns(guest)) << "the preview process ended with the window";
    const QByteArray journal = readAll(QString::fromUtf8(journalPath));
    for (const char* step : {"=== Linux", "started pid=", "FIRST FRAME", "ending pid="})
        EXPECT_TRUE(journal.contains(step)) << step << "\n" << journal.toStdString();
    m_seen += output();
    EXPECT_EQ(journal.count("started pid="), 1) << "no guest started while closing\n"
                                                << journal.toStdString() << m_seen;
}

// "quorl preview --edit" on a translated text: a click selects it, the toolbar's text button opens
// the in-place editor on the translation, and a click outside writes the new text into the
// locale's translation file, with the other entries as they were.
TEST_F(EditModeWindowTest, ATranslatedTextEditedInPlaceIsWrittenToItsTranslationFile)
{
    ASSERT_TRUE(writeFile(main, "Column crossAxisAlignment:start\n"
                                "  Text {strings.greeting}\n"
                                "    #style fontSize:24\n"
                                "  Container color:'#FFFF8C00' height:200\n"));
    const QString strings = project.path() + u"/data/strings/en.arb"_qs;
    ASSERT_TRUE(writeFile(strings, "{\n  \"title\": \"Shop\",\n  \"greeting\": \"Hello\",\n"
                                   "  \"bye\": \"Bye\"\n}\n"));
    startProgram({1024, 900}, {u"preview"_qs, main, u"--edit"_qs});
    // The text's first line under the 45-pixel toolbar; once selected, the text button sits
    // under its left end (there is no room above the text for it and the text's label), 6
    // pixels below the line. Until the guest's element tree has reached the overlay a click
    // does nothing: it tries again.
    const QByteArray written = "{\n  \"title\": \"Shop\",\n  \"greeting\": \"Welcome\",\n"
                               "  \"bye\": \"Bye\"\n}\n";
    bool done = false;
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
        xdo({u"mousemove"_qs, u"25"_qs, u"60"_qs, u"click"_qs, u"1"_qs});
        QThread::msleep(300);
        xdo({u"mousemove"_qs, u"15"_qs, u"97"_qs, u"click"_qs, u"1"_qs});
        QThread::msleep(300);
        xdo({u"key"_qs, u"ctrl+a"_qs});
        xdo({u"type"_qs, u"--delay"_qs, u"40"_qs, u"Welcome"_qs});
        xdo({u"mousemove"_qs, u"300"_qs, u"600"_qs, u"click"_qs, u"1"_qs});
        QDeadlineTimer deadline(3'000);
        while (!deadline.hasExpired() && !(done = readAll(strings) == written))
            QThread::msleep(100);
    }
    EXPECT_EQ(readAll(strings), written) << output();
    EXPECT_EQ(readAll(main).count("strings.greeting"), 1) << "the markup keeps its key";
}

// An app of two routes: /b with two variants of a switcher, /a with the three children.
class BoardWindowTest : public EditModeWindowTest {
protected:
    void SetUp() override
    {
        EditModeWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(writeFile(main, "AppMainBuilder\n  AppRoute '/b'\n  AppRoute '/a'\n"));
        ASSERT_TRUE(writeFile(screenA, kBefore));
        ASSERT_TRUE(writeFile(project.path() + u"/quorl/b.quorl"_qs,
                              "Column\n  Switcher $tab\n    Container color:'#FF8A2BE2' height:300\n"
                              "    Container color:'#FFDC143C' height:300 id: login\n"));
    }
    // Waits until the screen shows `colour` at each point.
    bool shows(const std::vector<std::pair<QPoint, QRgb>>& points)
    {
        const auto all = [&] {
            const std::optional<QImage> screen = display.capture();
            return screen && std::all_of(points.begin(), points.end(), [&](const auto& point) {
                       return screen->pixel(point.first) == point.second;
                   });
        };
        QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired() && !all())
            QThread::msleep(100);
        return all();
    }
    // Drags at `x` from `fromY` down to `toY` until /a's file is written reordered. Until the
    // artboard's element tree has reached its overlay a drag does nothing: it tries again.
    bool dragOnTheBoard(int x, int fromY, int toY)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            xdo({u"mousemove"_qs, QString::number(x), QString::number(fromY)});
            xdo({u"mousedown"_qs, u"1"_qs});
            for (int y = fromY + 5; y <= toY; y += 10)
                xdo({u"mousemove"_qs, QString::number(x), QString::number(y)});
            xdo({u"mouseup"_qs, u"1"_qs});
            QDeadlineTimer deadline(3'000);
            while (!deadline.hasExpired())
                if (readAll(screenA) == kAfter)
                    return true;
                else
                    QThread::msleep(100);
        }
        return false;
    }
    bool screenABecomes(const QByteArray& text)
    {
        QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired() && readAll(screenA) != text)
            QThread::msleep(100);
        return readAll(screenA) == text;
    }

    const QString screenA = project.path() + u"/quorl/a.quorl"_qs;
};

// "quorl preview --board": one artboard per route and screen variant, two rows here, and an
// artboard of the second row takes a drag like the live preview: its child is written
// reordered, and Ctrl+Z on the board writes it back.
TEST_F(BoardWindowTest, TheBoardShowsEveryRouteAndVariantAndEditsAnArtboardOfItsSecondRow)
{
    ASSERT_TRUE(display.start({1300, 900})) << "Xvfb did not start";
    startWithoutWaiting({u"preview"_qs, main, u"--board"_qs});
    // The two variants of /b side by side in the first row, /a under them.
    ASSERT_TRUE(shows({{{540, 100}, qRgb(0x8A, 0x2B, 0xE2)},
                       {{722, 100}, qRgb(0xDC, 0x14, 0x3C)},
                       {{540, 515}, qRgb(0xFF, 0x8C, 0x00)}}))
        << "both variants of /b and /a show: " << output();
    // /a's children at y 440-491, 491-541 and 541-591: the second dragged below the third.
    ASSERT_TRUE(dragOnTheBoard(540, 515, 580)) << readAll(screenA).toStdString() << output();
    xdo({u"key"_qs, u"ctrl+z"_qs});
    EXPECT_TRUE(screenABecomes(kBefore)) << output();
}

// In "quorl edit", Edit on the preview's toolbar shows the app's screens on the board in place
// of the live preview; a drag on an artboard is written, and Live brings the preview back.
TEST_F(BoardWindowTest, TheEditorsEditModeShowsTheBoardOfAnAppWithRoutes)
{
    // The clicks below aim at the toolbar's English labels, whatever the test's own locale is.
    extraEnvironment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    extraEnvironment.insert(u"LANG"_qs, u"C.UTF-8"_qs);
    ASSERT_TRUE(display.start({1600, 1000})) << "Xvfb did not start";
    startWithoutWaiting({u"edit"_qs, main});
    // The live preview shows the first route's screen: the switcher's first variant.
    ASSERT_TRUE(shows({{{900, 200}, qRgb(0x8A, 0x2B, 0xE2)}})) << output();
    // The 1440-pixel window at the origin: Edit, then /a's children at y 450-496, 496-542 and
    // 542-588 of the board.
    xdo({u"mousemove"_qs, u"1024"_qs, u"21"_qs, u"click"_qs, u"1"_qs});
    ASSERT_TRUE(shows({{{827, 518}, qRgb(0xFF, 0x8C, 0x00)}})) << "the board shows" << output();
    ASSERT_TRUE(dragOnTheBoard(827, 518, 585)) << readAll(screenA).toStdString() << output();
    xdo({u"mousemove"_qs, u"984"_qs, u"21"_qs, u"click"_qs, u"1"_qs});
    EXPECT_TRUE(shows({{{900, 200}, qRgb(0x8A, 0x2B, 0xE2)}})) << "the live preview is back";
}

// The preview toolbar of "quorl edit" by real clicks: the device menu frames the page in an
// iPhone 15 Pro, the orientation button turns it to landscape and the appearance button makes
// the page light.
TEST_F(EditModeWindowTest, TheToolbarsClicksChangeTheDeviceOrientationAndAppearance)
{
    ASSERT_TRUE(writeFile(main, "Column\n  Text {strings.greeting}\n    #style fontSize:40\n"
                                "  Container color:'#FFFF8C00' height:200\n"));
    ASSERT_TRUE(writeFile(project.path() + u"/data/strings/en.arb"_qs,
                          "{\n  \"greeting\": \"Hello\"\n}\n"));
    ASSERT_TRUE(writeFile(project.path() + u"/data/strings/ru.arb"_qs,
                          "{\n  \"greeting\": \"Здравствуйте\"\n}\n"));
    // The page starts in English whatever the test's own locale is.
    extraEnvironment.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    extraEnvironment.insert(u"LANG"_qs, u"C.UTF-8"_qs);
    startProgram({1600, 1000}, {u"edit"_qs, main});
    const auto pixelBecomes = [&](QPoint at, const std::function<bool(QRgb)>& wanted) {
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            if (const std::optional<QImage> screen = display.capture())
                if (wanted(screen->pixel(at)))
                    return true;
            QThread::msleep(100);
        }
        return false;
    };
    // Clicks a toolbar button until the menu it opens covers `item` (a loaded machine can take
    // longer than a fixed pause to show it).
    const auto openMenu = [&](int buttonX, QPoint item) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::optional<QImage> closed = display.capture();
            xdo({u"mousemove"_qs, QString::number(buttonX), u"21"_qs, u"click"_qs, u"1"_qs});
            if (closed && pixelBecomes(item, [&](QRgb pixel) { return pixel != closed->pixel(item); }))
                return true;
            xdo({u"key"_qs, u"Escape"_qs});
        }
        return false;
    };
    const auto orange = [](QRgb pixel) { return pixel == qRgb(0xFF, 0x8C, 0x00); };
    const auto light = [](QRgb pixel) {
        return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230;
    };
    // The 1440-pixel window at the origin: the device menu, then its iPhone 15 Pro item. The
    // page fills the preview (x 699-1139) until it is framed in the 393-wide phone.
    ASSERT_TRUE(pixelBecomes({720, 150}, orange)) << output();
    ASSERT_TRUE(openMenu(765, {822, 156})) << "the device menu opens: " << output();
    xdo({u"mousemove"_qs, u"822"_qs, u"156"_qs, u"click"_qs, u"1"_qs});
    EXPECT_TRUE(pixelBecomes({720, 150}, std::not_fn(orange))) << "framed: " << output();
    EXPECT_TRUE(pixelBecomes({900, 150}, orange)) << output();
    // Landscape: the phone lies across the middle of the area.
    xdo({u"mousemove"_qs, u"798"_qs, u"21"_qs, u"click"_qs, u"1"_qs});
    EXPECT_TRUE(pixelBecomes({900, 150}, std::not_fn(orange))) << "landscape: " << output();
    EXPECT_TRUE(pixelBecomes({900, 400}, orange)) << output();
    // The light appearance: the page under the orange box turns white.
    xdo({u"mousemove"_qs, u"826"_qs, u"21"_qs, u"click"_qs, u"1"_qs});
    EXPECT_TRUE(pixelBecomes({900, 500}, light)) << "light: " << output();
}

} // namespace preview_command_test
} // namespace quorl
