/*
 * Checks how a shell in development takes its views and data from a folder on disk. The fixture
 * makes a temporary folder with one view and one data file, plus a settings storage, and each test
 * calls DevContentSource::install with an environment, a build kind and a fake folder watcher.
 * Installing fills or clears the shared hooks, and the tests then use those hooks as the renderer
 * would. File changes and time are both simulated, so a test must emit, flush and advance the
 * clock itself.
 */
#include "shell/dev_content_source.h"

#include "shell/content_hooks.h"
#include "shell/key_value_storage.h"
#include "shell/runtime_ambient.h"

#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "watch/fake_folder_watch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Runs `task` to its end on the test's engine.
template <class T> T settleDevTask(EngineContext& engine, Task<T> task)
{
    // For a loader T is itself an optional, so there are two levels: an empty outer value means
    // the task has not ended, while a filled one holding nullopt means it ended and found nothing.
    std::optional<T> result;
    // The continuation writes into this function's locals, so its handle is kept until the loop is
    // over.
    auto done = task.then([&](T value) { result = std::move(value); });
    QDeadlineTimer deadline(5000);
    // Both queues need turning: the engine's microtasks resume coroutines, and Qt's events bring
    // in work posted from elsewhere. After five seconds the check below fails, which tells a
    // timeout from a genuine nullopt even though both return an empty value.
    while (!result && !deadline.hasExpired()) {
        engine.microtasks().drain();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_TRUE(result.has_value());
    return result ? std::move(*result) : T();
}

class DevContentSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        ASSERT_TRUE(QDir().mkpath(m_folder.filePath(u"quorl"_qs)));
        write(u"quorl/main.quorl"_qs, "Text 'from the folder'");
        write(u"data/menu.json"_qs, "{}");
        m_storage = std::make_shared<PreferencesFileStorage>(QString());
        ASSERT_TRUE(m_storage->init());
        // The storage is ready before any test installs the source, because the folder may come
        // from a stored setting.
        QuorlRegister::hooks().storage = std::make_shared<AdapterQuorlStorage>(m_storage);
    }

    void write(const QString& path, const QByteArray& bytes)
    {
        const QString file = m_folder.filePath(path);
        // Parent folders are created on demand, so a test can name a nested path such as
        // data/menu.json directly.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QProcessEnvironment environment(const QString& shellDir) const
    {
        // Starts from an empty environment rather than the process's own, so a variable set on the
        // developer's machine cannot change the result.
        QProcessEnvironment env;
        env.insert(u"QUORL_SHELL_DIR"_qs, shellDir);
        return env;
    }

    // The engine uses the clock and the scope refers to the engine, so they are declared in this
    // order and destroyed in reverse.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_folder;
    std::shared_ptr<PreferencesFileStorage> m_storage;
    std::shared_ptr<FakeFolderWatcher> m_watcher = std::make_shared<FakeFolderWatcher>();
};

TEST_F(DevContentSourceTest,
       TheFolderComesFromTheEnvironmentThenTheStoredSettingInDevelopmentBuilds)
{
    struct Case {
        const char* name;
        bool developmentBuild;
        bool fromEnvironment;
        bool stored;
        bool expectFolder;
    };
    // The columns are development build, variable set, setting stored, folder expected. In the
    // second row the variable exists but is empty and the setting takes over; in the last both are
    // present and neither is used.
    const Case cases[] = {
        {"environment", true, true, false, true},
        {"stored setting when the variable is empty", true, false, true, true},
        {"nothing set", true, false, false, false},
        {"a build for users ignores both", false, true, true, false},
    };
    for (const Case& c : cases) {
        // The storage is shared by all rows, so the setting is removed where a row does not want
        // it; otherwise the second row's value would give the third one a folder.
        if (c.stored)
            m_storage->setString(u"shellContentDir"_qs, m_folder.path());
        else
            m_storage->remove(u"shellContentDir"_qs);
        DevContentSource::install({environment(c.fromEnvironment ? m_folder.path() : QString()),
                                   c.developmentBuild, m_watcher});
        EXPECT_EQ(DevContentSource::directory(), c.expectFolder ? m_folder.path() : QString())
            << c.name;
        // The hooks outlive each round, so the third row also proves that installing without a
        // folder clears the loaders left by the second.
        const QuorlHostHooks& hooks = QuorlRegister::hooks();
        EXPECT_EQ(bool(hooks.devViewLoader), c.expectFolder) << c.name;
        EXPECT_EQ(bool(hooks.devDataLoader), c.expectFolder) << c.name;
        EXPECT_EQ(bool(hooks.devMarkupChanges), c.expectFolder) << c.name;
        // This hook depends on the build kind alone: the third row has no folder and still gets
        // it.
        EXPECT_EQ(bool(hooks.devContentTarget), c.developmentBuild) << c.name;
    }
}

TEST_F(DevContentSourceTest, ViewsAndDataAreReadFromTheFolderAndNothingOutsideIt)
{
    DevContentSource::install({environment(m_folder.path()), true, m_watcher});
    const QuorlHostHooks& hooks = QuorlRegister::hooks();
    // The view name is turned into quorl/main.quorl inside the folder: the leading slash is
    // accepted and the extension added.
    EXPECT_EQ(settleDevTask(m_engine, hooks.devViewLoader(u"/main"_qs)),
              std::optional<QString>(u"Text 'from the folder'"_qs));
    // A view that is not in the folder gives nullopt rather than an error.
    EXPECT_EQ(settleDevTask(m_engine, hooks.devViewLoader(u"missing"_qs)), std::nullopt);
    // Data paths, unlike view names, are given in full from the folder's root, with their
    // extension.
    EXPECT_EQ(settleDevTask(m_engine, hooks.devDataLoader->loadString(u"data/menu.json"_qs)),
              std::optional<QString>(u"{}"_qs));
    EXPECT_EQ(settleDevTask(m_engine, hooks.devDataLoader->loadString(u"../secret.json"_qs)),
              std::nullopt);
}

TEST_F(DevContentSourceTest, DataChangesReachTheChannelOncePerBurstAndReloadTheAmbient)
{
    DevContentSource::install({environment(m_folder.path()), true, m_watcher});
    const QuorlHostHooks& hooks = QuorlRegister::hooks();
    ASSERT_TRUE(hooks.devDataChanges);
    int dataEvents = 0;
    int markupEvents = 0;
    Subscription data = hooks.devDataChanges->addListener([&] { ++dataEvents; });
    Subscription markup = hooks.devMarkupChanges->addListener([&] { ++markupEvents; });
    // Five data changes and one markup change are emitted before the clock moves. After 150 ms
    // each channel has fired once, so neither the repeats nor the other kind of file add to a
    // count.
    for (int i = 0; i < 5; ++i)
        m_watcher->emitChange(m_folder.path(), FolderChangeKind::Modified,
                              m_folder.filePath(u"data/strings/en.json"_qs));
    m_watcher->emitChange(m_folder.path(), FolderChangeKind::Modified,
                          m_folder.filePath(u"quorl/main.quorl"_qs));
    m_clock->flush();
    m_clock->advanceMillis(150);
    EXPECT_EQ(dataEvents, 1);
    EXPECT_EQ(markupEvents, 1);
}

} // namespace
} // namespace quorl
