#pragma once

// A project folder on disk, opened in an editor project state and project service, with the
// cloud sync service over a FakePlatform the account is signed in to.

#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "editor_core_test_support.h"
#include "platform_client/fake/fake_platform.h"
#include "watch/fake_folder_watch.h"

#include <QTemporaryDir>
#include <QThreadPool>

namespace quorl::editor_core_test {

inline const QString kFakeServer = QStringLiteral("http://127.0.0.1:9911");

class PlatformSyncTest : public EngineTest {
protected:
    PlatformSyncTest();
    ~PlatformSyncTest() override;

    // Writes a file under the folder (relative path), creating folders.
    static void put(const QString& folder, const QString& relative, const QByteArray& bytes);
    [[nodiscard]] static QByteArray bytesAt(const QString& folder, const QString& relative);
    // The relative paths of every file under the folder, sorted.
    [[nodiscard]] static QStringList filesUnder(const QString& folder);
    // project.json with a remote on the fake server (or the given host).
    [[nodiscard]] static QByteArray linkedManifest(const QString& projectId,
                                                   const QString& host = kFakeServer);
    void open(const QString& folder);

    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
    FixedPlatformAccount account{kFakeServer, FakePlatform::bundle(platform)};
    QTemporaryDir home;
    QTemporaryDir workspace;
    QString root;
    ProjectHistory history{{home.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService projects{state, files, watcher};
    QThreadPool workers;
    PlatformSyncService sync{account, projects, state, files, {.fileWorkers = &workers}};
};

} // namespace quorl::editor_core_test
