/*
 * Picks the browser to run by trying an environment override and then a fixed list of program
 * names, with the file test and PATH search passed in as functions.
 */
#include "web_preview/chrome_executable.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quorl {

const QStringList& chromeProgramNames()
{
    static const QStringList names = {
        QStringLiteral("chromium"),       QStringLiteral("chromium-browser"),
        QStringLiteral("google-chrome"),  QStringLiteral("google-chrome-stable"),
        QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-stable"),
    };
    return names;
}

std::optional<QString> resolveChromeExecutable(const QProcessEnvironment& environment,
                                               const std::function<bool(const QString&)>& exists,
                                               const std::function<QString(const QString&)>& onPath)
{
    const QString chosen = environment.value(QStringLiteral("CHROME_EXECUTABLE"));
    // An override that fails the file test is passed over without an error, and the search goes on
    // through PATH.
    if (!chosen.isEmpty() && exists(chosen))
        return chosen;
    for (const QString& name : chromeProgramNames()) {
        const QString found = onPath(name);
        if (!found.isEmpty() && exists(found))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> findChrome()
{
    // isFile() is false for a folder, so a CHROME_EXECUTABLE naming one falls through to the PATH
    // search too.
    return resolveChromeExecutable(
        QProcessEnvironment::systemEnvironment(),
        [](const QString& path) { return QFileInfo(path).isFile(); },
        [](const QString& name) { return QStandardPaths::findExecutable(name); });
}

} // namespace quorl
