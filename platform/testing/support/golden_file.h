#pragma once

// Golden files: reviewed expected output (element trees, generated files, rendered images) that a
// test's output must match. One switch rewrites them all instead of comparing:
// QUORL_UPDATE_GOLDEN, read like every environment switch ("0", "false", "no" and "off" leave it
// off). Review the rewritten files like code before committing them.

#include <QString>

namespace quorl::testing {

inline constexpr char kUpdateGoldenSwitch[] = "QUORL_UPDATE_GOLDEN";

// Whether this run rewrites golden files instead of comparing with them.
[[nodiscard]] bool updatingGoldens();

// Compares `actual` with the text of the golden file at `path`, byte for byte, and fails the
// test when they differ or the file is missing. While updating goldens, writes `actual` there
// instead (atomically, creating missing folders).
void expectGoldenText(const QString& path, const QString& actual);

} // namespace quorl::testing
