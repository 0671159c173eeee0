#pragma once

// Where the Chrome-type browser is that the web preview's window and the agents' headless
// browser run: CHROME_EXECUTABLE when it names an existing file, else the first of Chromium,
// Chrome and Edge found on PATH.
//
// Pure apart from the look-ups; thread-safe.

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

namespace quorl {

// The program names looked for on PATH, in order.
[[nodiscard]] const QStringList& chromeProgramNames();

// `onPath` finds a program name on PATH (empty when absent); `exists` tests a file.
[[nodiscard]] std::optional<QString>
resolveChromeExecutable(const QProcessEnvironment& environment,
                        const std::function<bool(const QString&)>& exists,
                        const std::function<QString(const QString&)>& onPath);

// resolveChromeExecutable over this process's environment and PATH.
[[nodiscard]] std::optional<QString> findChrome();

} // namespace quorl
