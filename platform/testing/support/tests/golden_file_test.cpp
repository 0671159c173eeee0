/*
 * Tests the golden file helper in both of its modes by setting the real environment variable
 * around each check. A scoped object changes the variable and puts it back, so no test depends on
 * how the run was started. Expected failures are provoked in free functions and caught with
 * GoogleTest's own failure macros.
 */
#include "testing/support/golden_file.h"

#include "fs/files.h"

#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Sets the update switch for one test and restores what was there.
class UpdateSwitch {
public:
    explicit UpdateSwitch(const char* value)
        : m_wasSet(qEnvironmentVariableIsSet(kUpdateGoldenSwitch))
        , m_previous(qgetenv(kUpdateGoldenSwitch))
    {
        if (value)
            qputenv(kUpdateGoldenSwitch, value);
        else
            qunsetenv(kUpdateGoldenSwitch);
    }
    ~UpdateSwitch()
    {
        // An unset variable and an empty one both read as empty bytes, so the flag decides whether
        // to write the old value back or remove the variable.
        if (m_wasSet)
            qputenv(kUpdateGoldenSwitch, m_previous);
        else
            qunsetenv(kUpdateGoldenSwitch);
    }

private:
    bool m_wasSet;
    QByteArray m_previous;
};

TEST(GoldenFileTest, TheSwitchIsReadLikeEveryEnvironmentSwitch)
{
    struct Case {
        const char* value;
        bool updating;
    };
    const Case cases[] = {{nullptr, false}, {"", false},    {"0", false}, {"false", false},
                          {"No", false},    {"off", false}, {"1", true},  {"yes", true},
                          {"true", true},   {"on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Built anew in each round, so the variable is restored before the next case sets it.
        const UpdateSwitch setting(c.value);
        EXPECT_EQ(updatingGoldens(), c.updating);
    }
}

// EXPECT_FATAL_FAILURE runs its statement where the test's local variables are out of reach, so
// this function makes its own folder.
void compareWithAMissingFile()
{
    QTemporaryDir folder;
    expectGoldenText(folder.filePath(QStringLiteral("missing.txt")), QStringLiteral("x"));
}

void compareWithADifferentFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tree.txt"));
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("Box\n  Text\n")).has_value());
    expectGoldenText(path, QStringLiteral("Box\n"));
}

TEST(GoldenFileTest, ComparesWithTheFileAndFailsOnADifferenceOrAMissingFile)
{
    const UpdateSwitch off("0");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tree.txt"));
    ASSERT_TRUE(writeTextFileAtomically(path, QStringLiteral("Box\n  Text\n")).has_value());

    expectGoldenText(path, QStringLiteral("Box\n  Text\n"));
    // A difference is a non-fatal failure, while a missing file is fatal, hence the two macros.
    EXPECT_NONFATAL_FAILURE(compareWithADifferentFile(), "golden file");
    EXPECT_FATAL_FAILURE(compareWithAMissingFile(), "QUORL_UPDATE_GOLDEN=1 to create it");
}

TEST(GoldenFileTest, UpdatingWritesTheActualTextInNewFolders)
{
    const UpdateSwitch on("1");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new/golden/tree.txt"));
    expectGoldenText(path, QStringLiteral("Row\n"));
    EXPECT_EQ(readTextFile(path).value_or(QString()), QStringLiteral("Row\n"));
}

} // namespace
} // namespace quorl::testing
