#pragma once

// The fixture of a test that serves a project with `quorl mcp serve`: a project folder, and a HOME
// and runtime folder of its own so that the served instance's record stays out of the person's.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {

class McpServeProjectTest : public ::testing::Test {
protected:
    // Writes `bytes` to `name` under the project, making its folders.
    void put(const QString& name, const QByteArray& bytes)
    {
        const QString path = root + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // This process's environment with the test's HOME and runtime folder and no fixed port.
    virtual QProcessEnvironment environment() const
    {
        QProcessEnvironment made = QProcessEnvironment::systemEnvironment();
        made.insert(QStringLiteral("HOME"), home.path());
        made.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        made.remove(QStringLiteral("QUORL_MCP_PORT"));
        return made;
    }

    QTemporaryDir project;
    QTemporaryDir home;
    QTemporaryDir runtime;
    // The project folder with its links resolved, as the server names it.
    const QString root = QDir(project.path()).canonicalPath();
};

} // namespace quorl::testing
