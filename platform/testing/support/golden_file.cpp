/*
 * Checks a test's text against a stored file, or rewrites that file while the environment switch
 * is on, and reports failures through GoogleTest.
 */
#include "testing/support/golden_file.h"

#include "base/env_switch.h"
#include "fs/files.h"

#include <gtest/gtest.h>

namespace quorl::testing {

bool updatingGoldens()
{
    return envSwitch(kUpdateGoldenSwitch);
}

void expectGoldenText(const QString& path, const QString& actual)
{
    if (updatingGoldens()) {
        const Result<void> written = writeTextFileAtomically(path, actual);
        // ASSERT_TRUE returns only from this function; the calling test runs on after the failure.
        ASSERT_TRUE(written.has_value()) << written.error().message.toStdString();
        return;
    }
    const Result<QString> expected = readTextFile(path);
    // Fatal, so the comparison below never dereferences an empty result.
    ASSERT_TRUE(expected.has_value()) << "missing golden file " << path.toStdString()
                                      << "; run with " << kUpdateGoldenSwitch << "=1 to create it";
    EXPECT_EQ(actual.toStdString(), expected->toStdString())
        << "golden file " << path.toStdString() << " (run with " << kUpdateGoldenSwitch
        << "=1 to rewrite it, then review the difference)";
}

} // namespace quorl::testing
