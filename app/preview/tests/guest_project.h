#pragma once

// A project folder P of a test, with P/project.json, into which the test writes its files.

#include "fs/files.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {

class GuestProject {
public:
    GuestProject() { write(u"project.json"_qs, u"{\"name\": \"Guest\"}"_qs); }
    QString path(const QString& relative) const { return m_folder.path() + u'/' + relative; }
    // Writes `text` at `relative` (its folders made) and answers the file's path.
    QString write(const QString& relative, const QString& text) const
    {
        const QString file = path(relative);
        EXPECT_TRUE(writeTextFileAtomically(file, text).has_value()) << file.toStdString();
        return file;
    }
    QString root() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

} // namespace quorl
