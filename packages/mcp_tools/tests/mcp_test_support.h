#pragma once

// Small helpers of the tool server's tests: running a task to its end on the test's event loop,
// reading the text of a tool result, and building argument maps from JSON.

#include "async/task.h"
#include "base/json.h"
#include "base/value_map.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace quorl::testing {

// Serves the event loop until the task ends; the value it gave, or rethrows what it threw.
template <class T> T awaitTask(Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr thrown;
    bool finished = false;
    auto runner = [](Task<T> inner, std::optional<T>& into, std::exception_ptr& error,
                     bool& done) -> Task<> {
        try {
            T value = co_await std::move(inner);
            into = std::move(value);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task), result, thrown, finished);
    QElapsedTimer waited;
    waited.start();
    while (!finished && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(finished) << "the task did not end";
    if (thrown)
        std::rethrow_exception(thrown);
    return result ? std::move(*result) : T();
}

inline Value json(const char* text)
{
    auto decoded = decodeJsonUtf8(QByteArrayView(text));
    EXPECT_TRUE(decoded.has_value()) << text;
    return decoded ? *decoded : Value();
}

inline QString jsonText(const Value& value)
{
    return QString::fromUtf8(encodeJsonUtf8(value).value_or(QByteArray("?")));
}

// The text of the first content item.
inline QString resultText(const Value& result)
{
    const Value content = result.isMap() ? result.toMap()->value(Value(u"content")) : Value();
    if (!content.isList() || content.toList()->empty())
        return u"<no content>"_qs;
    return content.toList()->front().toMap()->value(Value(u"text")).toString();
}

inline bool resultIsError(const Value& result)
{
    return result.isMap() && result.toMap()->value(Value(u"isError")) == Value(true);
}

} // namespace quorl::testing
