#pragma once

// Running tasks to their end in tests: on real time by spinning the event loop, or on a fake
// clock by advancing it.

#include "async/event_waits.h"
#include "async/task.h"
#include "engine/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorl::testing_support {

template <class T> Task<> storeInto(Task<T> task, std::optional<T>* out)
{
    *out = co_await std::move(task);
}

inline Task<> markDone(Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        processEventsOrWait(10);
    }
    return true;
}

// Runs the task on real time.
template <class T> std::optional<T> runToEnd(Task<T> task, int timeoutMs = 15000)
{
    std::optional<T> result;
    auto keeper = storeInto(std::move(task), &result);
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, timeoutMs)) << "the task did not end";
    return result;
}

// Writes an executable shell script.
inline QString writeScript(const QString& path, const QByteArray& body, bool executable = true)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("#!/bin/sh\n" + body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

} // namespace quorl::testing_support
