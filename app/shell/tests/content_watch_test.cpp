/*
 * Drives QuorlContentWatch with a fake folder watcher and a fake clock, so the grouping of file
 * changes is checked to the millisecond without real files or waiting. The fixture opens the watch
 * with one callback each for markup, data and assets, which just count or store what arrives. A
 * test sends paths through change(), moves the clock and then reads those records.
 */
#include "shell/content_watch.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "watch/fake_folder_watch.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class ContentWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_watch = QuorlContentWatch::watch(
            m_root, m_watcher,
            {[this] { ++m_markupEvents; }, [this] { ++m_dataEvents; },
             [this](const QSet<QString>& paths) { m_assetEvents.push_back(paths); }});
        ASSERT_TRUE(m_watch);
    }

    void change(const QString& path)
    {
        m_watcher.emitChange(m_root, FolderChangeKind::Modified, path);
        m_clock->flush();
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    const QString m_root = QStringLiteral("/dev/shell");
    FakeFolderWatcher m_watcher;
    std::unique_ptr<QuorlContentWatch> m_watch;
    int m_markupEvents = 0;
    int m_dataEvents = 0;
    std::vector<QSet<QString>> m_assetEvents;
};

TEST_F(ContentWatchTest, BurstsCollapseIntoOneEventPerClass)
{
    // The changes fall at 0, 10, ... 90 ms, so after 150 quiet ms the markup event is due at 240,
    // while the loop leaves the clock at 100.
    for (int i = 0; i < 10; ++i) {
        change(m_root + QStringLiteral("/quorl/view_%1.quorl").arg(i));
        m_clock->advanceMillis(10);
    }
    change(m_root + QStringLiteral("/img/a.png"));
    m_clock->advanceMillis(100);
    // This change, at 200 ms, restarts the wait for assets, which moves their event from 250 to
    // 350. At 349 only markup has been delivered, and one more millisecond brings both images in a
    // single set.
    change(m_root + QStringLiteral("/img/b.PNG"));
    EXPECT_EQ(m_markupEvents, 0);
    m_clock->advanceMillis(149);
    EXPECT_EQ(m_markupEvents, 1);
    EXPECT_TRUE(m_assetEvents.empty());
    m_clock->advanceMillis(1);
    ASSERT_EQ(m_assetEvents.size(), 1u);
    // Paths arrive relative to the root with their case kept, and .PNG counts as an image just as
    // .png does.
    EXPECT_EQ(m_assetEvents[0],
              (QSet<QString>{QStringLiteral("img/a.png"), QStringLiteral("img/b.PNG")}));

    change(m_root + QStringLiteral("/data/strings/en.arb"));
    change(m_root + QStringLiteral("/data/theme/light.json"));
    m_clock->advanceMillis(150);
    EXPECT_EQ(m_dataEvents, 1);
}

TEST_F(ContentWatchTest, StateFoldersAndOtherFilesAreIgnored)
{
    change(m_root + QStringLiteral("/.quorl/editor_state.json"));
    // The extension alone would make this markup, so the state folder has to win over it, with
    // backslashes as well as slashes.
    change(m_root + QStringLiteral("\\.quorl\\cache.quorl"));
    change(m_root + QStringLiteral("/notes.txt"));
    m_clock->advanceMillis(1000);
    EXPECT_EQ(m_markupEvents + m_dataEvents, 0);
    EXPECT_TRUE(m_assetEvents.empty());
    EXPECT_EQ(classifyContentPath(QStringLiteral("a/b.svg")), ContentFileClass::asset);
    EXPECT_EQ(classifyContentPath(QStringLiteral("a/b.quorl")), ContentFileClass::markup);
}

} // namespace
} // namespace quorl
