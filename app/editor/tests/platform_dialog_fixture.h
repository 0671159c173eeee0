#pragma once

// A headless editor window over the in-memory platform, for the dialogs and bars that talk to the
// cloud: the project state, project service and cloud sync they read, a project folder opened
// from a temporary workspace, and the window's theme, language and navigator.

#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "platform_client/fake/fake_platform.h"
#include "watch/fake_folder_watch.h"

#include "toolkit/testing/view_tester.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorl::testing {

class PlatformDialogFixture : public ::testing::Test {
protected:
    ~PlatformDialogFixture() override;

    // The window goes before the services its views and tasks read: a fixture that owns more of
    // them closes it in its own destructor.
    void closeWindow();

    // Writes `manifest` as the project.json of workspace/<folder> beside a one-line screen, opens
    // the folder and waits until it is the project.
    void openProject(const QByteArray& manifest, const QString& folder);
    // Frames on the tester's fake time and the file workers' answers until `done`.
    bool settle(const std::function<bool()>& done);
    // A window in the editor's dark theme and the given language whose navigator shows `home`.
    void showWindow(std::function<tk::ViewPtr()> home, tk::Size size,
                    const EditorLocalizations& texts = EditorLocalizations::english());

    bool shows(const QString& text);
    bool showsKey(const QString& key);
    void tap(const QString& key);

    tk::ViewTester tester;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    FixedPlatformAccount platformAccount{u"http://127.0.0.1:9911"_qs, FakePlatform::bundle(platform)};
    QTemporaryDir home;
    QTemporaryDir workspace;
    QString root;
    ProjectHistory history{{home.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService projects{state, files, watcher};
    QThreadPool workers;
    PlatformSyncService sync{platformAccount, projects, state, files, {.fileWorkers = &workers}};
};

} // namespace quorl::testing
