/*
 * Checks reading and writing of a project's sync record against an in-memory file system. Each
 * test seeds or inspects raw file content at the path under the project root, and runs the cache's
 * asynchronous calls to completion through finish and the fixture's clock.
 */
#include "editor_core/project_sync_cache.h"

#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core_test_support.h"

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

class ProjectSyncCacheTest : public EngineTest {
protected:
    InMemoryEditorFileSystem files;
    // Built from files, so files has to be declared before it.
    ProjectSyncCache cache{files};
    const QString root = QStringLiteral("/work/site");
    const QString file = QStringLiteral("/work/site/.quorl/sync.json");
};

TEST_F(ProjectSyncCacheTest, UnusableFilesReadAsNeverSynchronised)
{
    // In turn: valid JSON that is not an object, a key of the wrong type, text that is not JSON,
    // and broken UTF-8, as 0xC3 needs a continuation byte and 0x28 is not one.
    const char* const bad[] = {"[]", "{\"contentHash\": 5}", "not json", "\xC3\x28"};
    EXPECT_TRUE(finish(*clock, cache.read(root)).isEmpty()) << "no file";
    for (const char* bytes : bad) {
        SCOPED_TRACE(bytes);
        files.putBytes(file, QByteArray(bytes));
        EXPECT_TRUE(finish(*clock, cache.read(root)).isEmpty());
    }
}

TEST_F(ProjectSyncCacheTest, WritesOnlyThePresentKeysInOrderAndReadsThemBack)
{
    ASSERT_TRUE(
        finish(*clock, cache.write(root, {std::nullopt, std::nullopt, QStringLiteral("abc")})));
    EXPECT_EQ(files.fileText(file), QStringLiteral("{\n  \"contentHash\": \"abc\"\n}\n"));

    const SyncCacheData full{QStringLiteral("rev-7"), QStringLiteral("v7"), QStringLiteral("abc")};
    ASSERT_TRUE(finish(*clock, cache.write(root, full)));
    EXPECT_EQ(files.fileText(file),
              QStringLiteral("{\n  \"lastSyncedRevisionId\": \"rev-7\",\n  \"revisionLabel\": "
                             "\"v7\",\n  \"contentHash\": \"abc\"\n}\n"));
    EXPECT_EQ(finish(*clock, cache.read(root)), full);
}

TEST_F(ProjectSyncCacheTest, WriteFailuresReachTheCaller)
{
    files.failWritesUnder(root);
    // Even a record with no keys has to reach the file system, or the forced failure would not
    // show.
    const Result<void> written = finish(*clock, cache.write(root, {}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, QStringLiteral("fs.write"));
}

} // namespace
} // namespace quorl
