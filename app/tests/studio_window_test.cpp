// The studio in a real window on an X server, driven with real X input from xdotool: the palette
// reached by keyboard alone, a recent project opened from it, a theme chosen in the top bar
// that survives a restart, and a project opened at launch: its files found by quick open, its
// mode kept across a restart; the header's film export, chosen and saved by keyboard, read back
// with ffprobe.

#include "studio_process_test.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace quorl {
namespace {

// The studio's page colour in the shipped interface's light and dark themes.
constexpr QRgb kStudioLightPage = qRgb(0xEE, 0xEC, 0xF6);
constexpr QRgb kStudioDarkPage = qRgb(0x0E, 0x08, 0x26);
// The page fills the window but for the sidebar.
constexpr int kPagePixels = 500'000;

using testing::countColour;
using testing::probeVideo;
using testing::processEventsFor;

class StudioWindowTest : public testing::StudioProcessTest {
protected:
    // Starts the editor with this test's home folder, until its first frame is past the gate.
    void start(const QStringList& arguments = {})
    {
        startEditor(arguments);
        ASSERT_TRUE(waitForOutput(u"FIRST FRAME past the gate"_qs)) << m_output.toStdString();
        // Keys go to the window under the pointer.
        xdotool({u"mousemove"_qs, u"640"_qs, u"400"_qs});
    }

    void stop() { stopEditor(); }

    // Waits until the screen shows at least `pixels` of the colour; the last capture.
    // The preview's app is a process of its own: on two cores shared with other sanitized tests
    // its first frame has taken more than 20 seconds.
    std::optional<QImage> waitForColour(QRgb colour, int pixels)
    {
        std::optional<QImage> screen;
        QDeadlineTimer deadline(90'000);
        while (!deadline.hasExpired()) {
            screen = m_screen.capture();
            if (screen && countColour(*screen, colour) > pixels)
                break;
            processEventsFor(100);
        }
        return screen;
    }

    // The rectangle `colour` covers on the screen once it has more than `pixels` of it and two
    // captures in a row agree on where it is: the screen file can be read while the server is
    // still putting a frame in it, with only part of the page there. None when it never settles.
    std::optional<QRect> waitForSettledArea(QRgb colour, int pixels)
    {
        QDeadlineTimer deadline(90'000);
        std::optional<QRect> before;
        while (!deadline.hasExpired()) {
            const std::optional<QImage> screen = waitForColour(colour, pixels);
            if (!screen || countColour(*screen, colour) <= pixels)
                return std::nullopt;
            const QRect area = areaOf(*screen, colour);
            if (before == area)
                return area;
            before = area;
            processEventsFor(200);
        }
        return std::nullopt;
    }

    static QRect areaOf(const QImage& screen, QRgb colour)
    {
        QRect area;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixel(x, y) == (colour | 0xFF000000u))
                    area |= QRect(x, y, 1, 1);
        return area;
    }

    // A project in `project` as `quorl new` makes it: its page opens in a tab, the preview's
    // source.
    static void createWithQuorlNew(const QString& project)
    {
        QProcess creating;
        creating.start(QStringLiteral(QUORL_PROGRAM), {u"new"_qs, project});
        ASSERT_TRUE(creating.waitForFinished(30'000) && creating.exitCode() == 0)
            << creating.readAll().toStdString();
    }

    static void writeText(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QString keep(const QImage& screen, const QString& name)
    {
        const QString path = QDir::temp().filePath(name);
        screen.save(path);
        return path;
    }
};

TEST_F(StudioWindowTest, ThePaletteByKeyboardAloneReachesProjects)
{
    start();
    ASSERT_TRUE(waitForOutput(u"quorl/home.quorl"_qs)) << m_output.toStdString();
    xdotool({u"key"_qs, u"ctrl+k"_qs});
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/components/command_palette.quorl"_qs))
        << m_output.toStdString();
    // A window manager gives a window the keyboard, and with it the input method that typed text
    // goes through; this screen has none.
    focusTheWindow();
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"proj"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(waitForOutput(u"quorl/projects.quorl"_qs)) << m_output.toStdString();
}

TEST_F(StudioWindowTest, ALightThemeChosenInTheTopBarIsLightAfterARestart)
{
    start();
    std::optional<QImage> screen = waitForColour(kStudioDarkPage, kPagePixels);
    ASSERT_TRUE(screen);
    ASSERT_GT(countColour(*screen, kStudioDarkPage), kPagePixels)
        << "the screen is in " << keep(*screen, u"quorl_studio_dark.png"_qs).toStdString();
    // The top bar's theme menu, then its first row, "Light".
    xdotool({u"mousemove"_qs, u"1208"_qs, u"28"_qs, u"click"_qs, u"1"_qs});
    xdotool({u"mousemove"_qs, u"1196"_qs, u"72"_qs, u"click"_qs, u"1"_qs});
    screen = waitForColour(kStudioLightPage, kPagePixels);
    ASSERT_GT(countColour(*screen, kStudioLightPage), kPagePixels)
        << "the screen is in " << keep(*screen, u"quorl_studio_light.png"_qs).toStdString();
    stop();

    start();
    screen = waitForColour(kStudioLightPage, kPagePixels);
    EXPECT_GT(countColour(*screen, kStudioLightPage), kPagePixels)
        << "the screen is in " << keep(*screen, u"quorl_studio_restart.png"_qs).toStdString();
    EXPECT_EQ(countColour(*screen, kStudioDarkPage), 0);
}

TEST_F(StudioWindowTest, EnterOnARecentProjectOpensItTheTitleNamesItAndTheLogoGoesBack)
{
    QTemporaryDir projects;
    const QString project = QDir(projects.path()).filePath(u"harbor-shop"_qs);
    ASSERT_TRUE(QDir().mkpath(project + u"/quorl"_qs));
    writeText(project + u"/project.json"_qs,
              u"{\"title\": \"Harbor shop\", \"entry\": \"quorl/main.quorl\"}\n"_qs);
    writeText(project + u"/quorl/main.quorl"_qs, u"Text 'harbor'\n"_qs);
    writeText(m_home.path() + u"/.quorl/projects.json"_qs,
              u"{\"projects\": [{\"path\": \""_qs + project +
                  u"\", \"openedAt\": 1798460000000}]}\n"_qs);

    start();
    ASSERT_TRUE(waitForOutput(u"quorl/home.quorl"_qs)) << m_output.toStdString();
    xdotool({u"key"_qs, u"ctrl+k"_qs});
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/components/command_palette.quorl"_qs))
        << m_output.toStdString();
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"harbor"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"quorl/studio.quorl"_qs)) << m_output.toStdString();
    QDeadlineTimer deadline(10'000);
    QString names;
    while (!deadline.hasExpired() && !names.contains(project)) {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, m_screen.displayName());
        search.setProcessEnvironment(environment);
        search.start(m_xdotool,
                     {u"search"_qs, u"--name"_qs, u"harbor"_qs, u"getwindowname"_qs, u"%@"_qs});
        search.waitForFinished(5'000);
        names = QString::fromUtf8(search.readAllStandardOutput());
        processEventsFor(200);
    }
    EXPECT_TRUE(names.contains(project)) << names.toStdString();

    // The header's first control, the logo, goes back to the home screen.
    focusTheWindow();
    ASSERT_TRUE(focusPane(u"header"_qs)) << m_output.toStdString();
    const qsizetype seen = m_output.size();
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(waitForOutput(u"REPLACED \"/studio\" with \"/home\""_qs, 30'000, seen))
        << m_output.toStdString();
}

// A project with a home screen and an entry screen, in a folder of its own.
QString writeProject(const QTemporaryDir& projects)
{
    const QString project = QDir(projects.path()).filePath(u"harbor-shop"_qs);
    QDir().mkpath(project + u"/quorl"_qs);
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    };
    write(project + u"/project.json"_qs,
          "{\"title\": \"Harbor shop\", \"entry\": \"quorl/main.quorl\"}\n");
    write(project + u"/quorl/main.quorl"_qs, "Text 'harbor'\n");
    write(project + u"/quorl/home.quorl"_qs, "Column\n  Text 'welcome home'\n");
    return project;
}

TEST_F(StudioWindowTest, QuickOpenOnAProjectOpenedAtLaunchOpensTheRowItsArrowKeysChose)
{
    QTemporaryDir projects;
    const QString project = writeProject(projects);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"quorl/studio.quorl"_qs)) << m_output.toStdString();
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    xdotool({u"key"_qs, u"ctrl+p"_qs});
    ASSERT_TRUE(waitForOutput(u"[studio] quick open shown"_qs)) << m_output.toStdString();
    // The query field takes typed text through the input method a window manager would hand it.
    focusTheWindow();
    // "m" finds main.quorl first (its name starts with it), then home.quorl.
    xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, u"m"_qs});
    // The file list is read on the first query; its rows land before the keys move in them.
    processEventsFor(1'000);
    xdotool({u"key"_qs, u"Down"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(
        waitForOutput(u"[studio] open file: "_qs + project + u"/quorl/home.quorl"_qs, 20'000))
        << m_output.toStdString();
}

// In a project's window Tab belongs to the code editor, so F6 goes from pane to pane; the tree is
// then walked with the keys and a file opened with Enter.
TEST_F(StudioWindowTest, F6ReachesTheFileTreeWhoseKeysOpenAFile)
{
    QTemporaryDir projects;
    const QString project = writeProject(projects);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    focusTheWindow();
    ASSERT_TRUE(focusPane(u"tree"_qs)) << m_output.toStdString();
    // Folders come first, so the last row is the project's own file, whatever folders the editor
    // and its agents added beside "quorl".
    for (const QString& key : {u"End"_qs, u"Up"_qs, u"Down"_qs, u"Return"_qs})
        xdotool({u"key"_qs, key});
    EXPECT_TRUE(waitForOutput(u"[studio] open file: "_qs + project + u"/project.json"_qs, 20'000))
        << m_output.toStdString();
}

// With no tab open the code pane shows the welcome page: F6 reaches its controls ("Open a
// folder…" first), Tab walks on to the project's recent files and Enter opens one.
TEST_F(StudioWindowTest, F6ReachesTheWelcomePagesRecentFilesWhichEnterOpens)
{
    QTemporaryDir projects;
    const QString project = writeProject(projects);
    writeText(project + u"/.quorl/state.json"_qs, u"{\"openTabs\": []}"_qs);
    writeText(project + u"/.quorl/recent_files.json"_qs,
              u"{\"files\": [\"project.json\", \"quorl/home.quorl\"]}"_qs);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    // The welcome page is on the screen once its document has loaded.
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/components/editor_empty.quorl"_qs))
        << m_output.toStdString();
    focusTheWindow();
    ASSERT_TRUE(focusPane(u"right"_qs)) << m_output.toStdString();
    for (const QString& key : {u"Tab"_qs, u"Tab"_qs, u"Return"_qs})
        xdotool({u"key"_qs, key});
    EXPECT_TRUE(
        waitForOutput(u"[studio] open file: "_qs + project + u"/quorl/home.quorl"_qs, 20'000))
        << m_output.toStdString();
}

// The right panel's tabs are a stop of the F6 ring; Tab walks them and Enter opens one.
TEST_F(StudioWindowTest, TheRightPanelsTabsAreReachedByF6AndOpenedByKeyboard)
{
    QTemporaryDir projects;
    const QString project = writeProject(projects);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    focusTheWindow();
    ASSERT_TRUE(focusPane(u"right-tabs"_qs)) << m_output.toStdString();
    // Inspector has the focus first; Tab moves on to App state, then to Design system.
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(waitForOutput(u"[studio] right panel: app-state"_qs, 20'000))
        << m_output.toStdString();
    xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(waitForOutput(u"[studio] right panel: design-system"_qs, 20'000))
        << m_output.toStdString();
}

// The running app in the preview keeps Tab and Shift+Tab for itself, so the toolbar above it is
// a stop of the F6 ring of its own: after the app has had the keys, F6 comes back to the toolbar,
// where Tab reaches the problem count, and Enter on it opens the problems strip under the code.
TEST_F(StudioWindowTest, F6ComesBackToThePreviewsToolbarWhoseProblemCountOpensTheProblems)
{
    QTemporaryDir projects;
    const QString project = projects.filePath(u"toolbar"_qs);
    ASSERT_NO_FATAL_FAILURE(createWithQuorlNew(project));
    // One warning (a theme token that is not there), which leaves the page drawn.
    writeText(
        project + u"/quorl/main.quorl"_qs,
        u"Container color:'#FF2E8B57'\n  Text 'app'\n    #style color:$theme.colors.nope\n"_qs);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] pane focus: right"_qs)) << m_output.toStdString();
    const QRgb green = qRgb(0x2E, 0x8B, 0x57);
    const std::optional<QImage> screen = waitForColour(green, 50'000);
    ASSERT_TRUE(screen && countColour(*screen, green) > 50'000) << "the app never showed\n"
                                                                << outputAndThreads().toStdString();
    focusTheWindow();
    ASSERT_TRUE(focusPane(u"preview"_qs)) << m_output.toStdString();
    ASSERT_TRUE(focusPane(u"preview-toolbar"_qs)) << m_output.toStdString();
    // The source's and the device's buttons and pickers, the orientation, the appearance, then
    // the problem count.
    for (int control = 0; control < 6; ++control)
        xdotool({u"key"_qs, u"Tab"_qs});
    xdotool({u"key"_qs, u"Return"_qs});
    EXPECT_TRUE(focusPane(u"problems"_qs)) << m_output.toStdString();
}

// The preview's select mode: an element clicked in the running app puts the code's caret on the
// line and column it was written at, so what is typed next lands there.
TEST_F(StudioWindowTest, AnElementPickedInThePreviewPutsTheCaretOnItsSource)
{
    QTemporaryDir projects;
    const QString project = projects.filePath(u"picked"_qs);
    ASSERT_NO_FATAL_FAILURE(createWithQuorlNew(project));
    const QString main = project + u"/quorl/main.quorl"_qs;
    writeText(main, u"Container color:'#FF2E8B57'\n  Center\n    Text 'Pick me'\n"
                    u"      #style fontSize:40\n"_qs);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    // The page's tab gives its text the keys once it is restored; that comes first, so the F6
    // below is not mistaken for it.
    ASSERT_TRUE(waitForOutput(u"[studio] pane focus: right"_qs)) << m_output.toStdString();
    const QRgb green = qRgb(0x2E, 0x8B, 0x57);
    const std::optional<QImage> screen = waitForColour(green, 50'000);
    ASSERT_TRUE(screen && countColour(*screen, green) > 50'000)
        << "the app never showed: "
        << (screen ? keep(*screen, u"quorl_pick_unshown.png"_qs).toStdString() : std::string())
        << "\n"
        << outputAndThreads().toStdString();
    // The middle of the app's green page is its text.
    const std::optional<QRect> page = waitForSettledArea(green, 50'000);
    ASSERT_TRUE(page) << "the app's page never settled: "
                      << keep(*screen, u"quorl_pick_unsettled.png"_qs).toStdString();
    // The toolbar's select button, then the text.
    xdotool({u"mousemove"_qs, u"750"_qs, u"66"_qs, u"click"_qs, u"1"_qs});
    processEventsFor(500);
    xdotool({u"mousemove"_qs, QString::number(page->center().x()),
             QString::number(page->center().y()), u"click"_qs, u"1"_qs});
    processEventsFor(500);
    // The code is the right panel's Code tab.
    ASSERT_TRUE(focusPane(u"right"_qs)) << m_output.toStdString();
    xdotool({u"type"_qs, u"Q"_qs});
    QDeadlineTimer deadline(20'000);
    QString text;
    while (!deadline.hasExpired() && !text.contains(u"QText"_qs)) {
        processEventsFor(200);
        QFile file(main);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(text.contains(u"    QText 'Pick me'"_qs))
        << text.toStdString() << keep(*screen, u"picked.png"_qs).toStdString() << "\n"
        << outputAndThreads().toStdString();
}

// A project opens where it was left, with its page in a tab: what is typed first goes into the
// page, without a click or F6 to reach it.
TEST_F(StudioWindowTest, AProjectThatOpensWithAFileInATabTypesIntoItAtOnce)
{
    QTemporaryDir projects;
    const QString project = projects.filePath(u"typed"_qs);
    ASSERT_NO_FATAL_FAILURE(createWithQuorlNew(project));
    const QString main = project + u"/quorl/main.quorl"_qs;
    writeText(main, u"Text 'typed'\n"_qs);
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] open file: "_qs + main)) << m_output.toStdString();
    ASSERT_TRUE(waitForOutput(u"[studio] pane focus: right"_qs)) << m_output.toStdString();
    focusTheWindow();
    xdotool({u"type"_qs, u"Q"_qs});
    QDeadlineTimer deadline(30'000);
    QString text;
    while (!deadline.hasExpired() && !text.startsWith(u"Q"_qs)) {
        processEventsFor(200);
        QFile file(main);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    const std::optional<QImage> screen = m_screen.capture();
    EXPECT_EQ(text, u"QText 'typed'\n"_qs)
        << (screen ? keep(*screen, u"typed.png"_qs).toStdString() : std::string()) << "\n"
        << outputAndThreads().toStdString();
}

TEST_F(StudioWindowTest, TheModeChosenByItsKeyIsTheModeAfterARestart)
{
    QTemporaryDir projects;
    const QString project = writeProject(projects);
    start({u"--open"_qs, project});
    // A project opened for the first time shows the tree and the code.
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    xdotool({u"key"_qs, u"ctrl+e"_qs});
    ASSERT_TRUE(waitForOutput(u"[studio] mode designer"_qs)) << m_output.toStdString();
    // The project's view state is written a second after the change.
    const QString state = project + u"/.quorl/state.json"_qs;
    QDeadlineTimer written(20'000);
    QByteArray text;
    while (!written.hasExpired() && !text.contains("\"design\"")) {
        processEventsFor(200);
        QFile file(state);
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    }
    ASSERT_TRUE(text.contains("\"design\"")) << text.toStdString();
    stop();

    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"quorl/studio.quorl"_qs)) << m_output.toStdString();
    EXPECT_TRUE(waitForOutput(u"[studio] mode designer"_qs)) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(u"[studio] mode developer"_qs)) << m_output.toStdString();
}

TEST_F(StudioWindowTest, TheHeadersExportWritesAnH264FilmOfTheChosenSize)
{
    if (QStandardPaths::findExecutable(u"ffprobe"_qs).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    QTemporaryDir projects;
    const QString project = projects.filePath(u"film"_qs);
    QProcess creating;
    creating.start(QStringLiteral(QUORL_PROGRAM),
                   {u"new"_qs, project, u"--template"_qs, u"short-film"_qs});
    ASSERT_TRUE(creating.waitForFinished(30'000) && creating.exitCode() == 0)
        << creating.readAll().toStdString();
    start({u"--open"_qs, project});
    ASSERT_TRUE(waitForOutput(u"[studio] mode developer"_qs)) << m_output.toStdString();
    // The preview shows the film once its yellow dot is on screen.
    const QRgb dot = qRgb(0xFF, 0xCC, 0x00);
    const std::optional<QImage> screen = waitForColour(dot, 300);
    ASSERT_TRUE(screen && countColour(*screen, dot) > 300)
        << "the film never showed: " << keep(*screen, u"quorl_film.png"_qs).toStdString();
    focusTheWindow();

    // The header's fifth control, Export (after the logo and three buttons).
    ASSERT_TRUE(focusPane(u"header"_qs)) << m_output.toStdString();
    xdotool({u"key"_qs, u"--delay"_qs, u"100"_qs, u"Tab"_qs, u"Tab"_qs, u"Tab"_qs, u"Tab"_qs,
             u"Return"_qs});
    ASSERT_TRUE(waitForOutput(u"chrome on screen: chrome/export.quorl"_qs))
        << m_output.toStdString();
    const auto tabs = [](int count) {
        QStringList keys{u"key"_qs, u"--delay"_qs, u"100"_qs};
        for (int i = 0; i < count; ++i)
            keys << u"Tab"_qs;
        return keys << u"Return"_qs;
    };
    // The dialog's first control, Maximise, has the focus once the dialog's document is shown.
    // Past Close, the codecs, the qualities and the size modes, the third size: 480p. Then past
    // the formats, the frame rates and "Save to project": Export.
    xdotool(tabs(11));
    xdotool(tabs(13));
    // The save dialog takes the typed path.
    QDeadlineTimer asked(60'000);
    bool saving = false;
    while (!asked.hasExpired() && !saving) {
        QProcess search;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_qs, m_screen.displayName());
        search.setProcessEnvironment(environment);
        search.start(m_xdotool, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"^Save$"_qs});
        saving = search.waitForFinished(10'000) && search.exitCode() == 0;
        if (!saving)
            processEventsFor(200);
    }
    ASSERT_TRUE(saving) << "no save dialog; " << m_output.toStdString();
    const QString film = project + u"/reel.mp4"_qs;
    xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, film});
    xdotool({u"key"_qs, u"Return"_qs});

    QDeadlineTimer exported(240'000);
    QString probed;
    while (!exported.hasExpired() && probed.isEmpty()) {
        processEventsFor(500);
        if (QFileInfo::exists(film))
            probed = probeVideo(film);
    }
    const std::optional<QImage> last = probed.isEmpty() ? m_screen.capture() : std::nullopt;
    EXPECT_EQ(probed, u"h264,854,480,91"_qs)
        << (last ? keep(*last, u"quorl_film_export.png"_qs).toStdString() : std::string()) << "\n"
        << outputAndThreads().toStdString();
}

} // namespace
} // namespace quorl
