/*
 * Exercises the JSON file that lists running editor instances, in a temporary folder. The
 * single-process tests build a new bridge for every call, so what they read back has gone through
 * the file and not through an object's memory. Liveness there comes from a set of pids the tests
 * edit. The last test forks real processes that register at the same time as their parent, and
 * leaves that set out.
 */
#include "editor/instance_registry_bridge.h"

#include "base/json.h"
#include "base/value_map.h"
#include "mcp_tools/tool_args.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl {
namespace {

class InstanceRegistryTest : public ::testing::Test {
protected:
    InstanceRegistryBridge bridge(qint64 pid)
    {
        return InstanceRegistryBridge({.path = path, .pid = pid, .isRunning = [this](qint64 p) {
                                           return running.count(p) > 0;
                                       }});
    }
    // A missing file and an empty one both give an empty array, so a list without rows has to be
    // told apart by its "[]".
    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before `path`, whose initializer asks it for a file name. Only the temporary folder
    // exists at the start; the .quorl_mcp folder inside it does not.
    QTemporaryDir home;
    QString path = home.filePath(u".quorl_mcp/instances.json"_qs);
    std::set<qint64> running{100, 200};
};

TEST_F(InstanceRegistryTest, AFirstRunMakesTheFolderAndOneRow)
{
    const Result<QString> id = bridge(100).registerInstance(u"/p"_qs);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, u"100");
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // The mask keeps just the rights that must be absent, so the owner's own bits do not matter.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    const QByteArray text = fileBytes();
    // The comparison stops at the opening quote of startedAt, because the time differs on each
    // run. Everything before it, key order and indentation included, has to match byte for byte.
    EXPECT_TRUE(
        text.startsWith("[\n  {\n    \"id\": \"100\",\n    \"pid\": 100,\n    \"workspace\": "
                        "\"/p\",\n    \"startedAt\": \""))
        << text.constData();
    EXPECT_FALSE(text.contains("mcpPort"));
    ASSERT_TRUE(bridge(100).updateMcpPort(u"100"_qs, 7349).has_value());
    EXPECT_TRUE(fileBytes().contains("\"version\": \"1.0.0\",\n    \"mcpPort\": 7349\n  }\n]"));
}

TEST_F(InstanceRegistryTest, RowsOfEndedEditorsGoAndARegisterReplacesItsOwnRow)
{
    ASSERT_TRUE(bridge(100).registerInstance(u"/a"_qs).has_value());
    ASSERT_TRUE(bridge(200).registerInstance(u"/b"_qs).has_value());
    // The second registration of 100 moves its row to the end: 100, 200 becomes 200, 100, and the
    // old workspace /a is gone.
    ASSERT_TRUE(bridge(100).registerInstance(u"/a2"_qs).has_value());
    ValueList rows = bridge(100).activeRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(tool_args::field(rows[0], u"id"), Value(u"200"));
    EXPECT_EQ(tool_args::field(rows[1], u"workspace"), Value(u"/a2"));

    running.erase(200);
    // No row has the id "none", yet the update has to succeed.
    ASSERT_TRUE(bridge(100).updateMcpPort(u"none"_qs, 1).has_value());
    rows = bridge(100).activeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tool_args::field(rows[0], u"id"), Value(u"100"));
    ASSERT_TRUE(bridge(100).unregisterInstance(u"100"_qs).has_value());
    // An exact "[]" shows that the row of 200 has left the file itself and was not merely filtered
    // out on reading.
    EXPECT_EQ(fileBytes(), QByteArray("[]"));
}

TEST_F(InstanceRegistryTest, AFileOfAnotherShapeCountsAsEmpty)
{
    // In turn: no JSON, an object in place of the list, a list item that is no object, a pid given
    // as a string, no pid, and text cut off before its brackets close. The string pid is 100,
    // which is running, so only its type can rule the row out.
    const char* bodies[] = {"not json",
                            "{\"a\":1}",
                            "[1]",
                            "[{\"id\":\"1\",\"pid\":\"100\"}]",
                            "[{\"id\":\"1\"}]",
                            "[{\"id\":\"100\",\"pid\":100"};
    for (const char* body : bodies) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        EXPECT_TRUE(bridge(100).activeRows().empty()) << body;
        // Registering over the bad content must leave exactly one row, with nothing of the old
        // body carried along.
        ASSERT_TRUE(bridge(200).registerInstance(u"/b"_qs).has_value());
        const ValueList rows = bridge(200).activeRows();
        ASSERT_EQ(rows.size(), 1u) << body;
        EXPECT_EQ(tool_args::field(rows[0], u"id"), Value(u"200"));
    }
}

TEST_F(InstanceRegistryTest, TwoProcessesRegisteringAtOnceKeepBothRows)
{
    // Real processes with the real liveness test: the children stay until the parent has read.
    int release[2];
    // Nobody writes to this pipe. The children block reading it until the last write end closes,
    // so each child must first close its own copy or it would wait for itself.
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        const pid_t child = ::fork();
        // The child has to leave through _exit: returning from the test body would run the copied
        // fixture's destructor, which removes the shared temporary folder.
        if (child == 0) {
            ::close(release[1]);
            InstanceRegistryBridge own({.path = path});
            const bool ok = own.registerInstance(u"/child"_qs).has_value();
            char byte;
            (void)::read(release[0], &byte, 1);
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    InstanceRegistryBridge parent({.path = path});
    ASSERT_TRUE(parent.registerInstance(u"/parent"_qs).has_value());
    // Every child has written once its row is there.
    for (int attempt = 0; attempt < 200 && parent.activeRows().size() < 5; ++attempt)
        ::usleep(10'000);
    // Four children and the parent make five. The loop gives up after 200 waits of 10 ms, about
    // two seconds, and a missing row then shows up here.
    EXPECT_EQ(parent.activeRows().size(), 5u);
    ::close(release[1]);
    ::close(release[0]);
    for (const pid_t child : children) {
        // Collecting the children also matters for the check below, since an ended child keeps its
        // pid until it is waited for.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The children have ended: their rows go at the next change.
    ASSERT_TRUE(parent.updateWorkspace(*parent.registerInstance(u"/p"_qs), u"/q"_qs).has_value());
    // The nested call registered the parent again, which replaced its row and supplied the id to
    // update, so one row with /q remains.
    const ValueList rows = parent.activeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tool_args::field(rows[0], u"workspace"), Value(u"/q"));
}

} // namespace
} // namespace quorl
