#include "platform_dialog_fixture.h"

#include "async/event_waits.h"
#include "async/file_tasks.h"
#include "design_tokens/quorl_editor_theme.h"
#include "fs/files.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

namespace quorl::testing {

PlatformDialogFixture::~PlatformDialogFixture()
{
    closeWindow();
    workers.waitForDone();
}

void PlatformDialogFixture::closeWindow()
{
    tester.pumpView(tk::make<tk::SizedBox>({}));
    // The answers the window's tasks still wait for (the file worker's, the sync workers') arrive
    // and run now, while everything those tasks read is alive: a task resumed in a later test
    // would reach a fixture that is gone. Each round lets one more wait of a chain end.
    for (int round = 0; round < 20; ++round) {
        fileWorker().waitForDone();
        workers.waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        tester.pump(Duration::fromMilliseconds(50));
    }
}

void PlatformDialogFixture::openProject(const QByteArray& manifest, const QString& folder)
{
    root = workspace.path() + u"/"_qs + folder;
    QDir().mkpath(root + u"/quorl"_qs);
    EXPECT_TRUE(writeFileAtomically(root + u"/quorl/main.quorl"_qs, "Text 'one'\n"));
    EXPECT_TRUE(writeFileAtomically(root + u"/project.json"_qs, manifest));
    bool opened = false;
    auto opening = [](auto task, bool* done) -> Task<> {
        (void)co_await std::move(task);
        *done = true;
    }(state.setProjectRoot(root, RememberProject::No), &opened);
    ASSERT_TRUE(settle([&] { return opened && projects.isProject(); }));
}

bool PlatformDialogFixture::settle(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30'000);
    while (!done() && !deadline.hasExpired()) {
        tester.pump(Duration::fromMilliseconds(50));
        processEventsOrWait(5);
    }
    return done();
}

void PlatformDialogFixture::showWindow(std::function<tk::ViewPtr()> home, tk::Size size,
                                       const EditorLocalizations& texts)
{
    // A fresh window: the navigator builds its first route only once.
    tester.pumpView(tk::make<tk::SizedBox>({}));
    auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [home = std::move(home)](tk::BuildContext&, const tk::AnimationPtr&) {
            return home();
        }});
    tester.pumpView(EditorThemeScope::wrap(
                        QuorlEditorTheme::dark(),
                        tk::make<EditorLocalizationsScope>(
                            {.texts = &texts,
                             .child = tk::make<tk::AppRoot>(
                                 {.child = tk::make<tk::Navigator>({.initialRoutes = {route}})})})),
                    size);
    tester.pump();
}

bool PlatformDialogFixture::shows(const QString& text)
{
    return !tester.findAll(tk::Finder::byText(text)).empty();
}

bool PlatformDialogFixture::showsKey(const QString& key)
{
    return !tester.findAll(tk::Finder::byKey(Value(key))).empty();
}

void PlatformDialogFixture::tap(const QString& key)
{
    tester.tap(tk::Finder::byKey(Value(key)));
    tester.pump();
}

} // namespace quorl::testing
