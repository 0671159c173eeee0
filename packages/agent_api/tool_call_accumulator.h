#pragma once

// Assembles the tool calls of one reply from the fragments the stream delivers: per fragment
// index, the id (replaced when given), the name and the arguments (appended). Indexes over 127 are
// dropped with a warning: the service never sends that many calls, and a wild index must not
// make the reply run thousands of tools. Not thread-safe.

#include "agent_api/api_chat_records.h"

#include <functional>
#include <map>

namespace quorl {

class ToolCallAccumulator {
public:
    static constexpr std::int64_t kMaxIndex = 127;

    explicit ToolCallAccumulator(std::function<void(const QString&)> warn = {});

    void add(const Value& fragments);
    // The calls in ascending index order; a call without an id gets "call_" and its index.
    [[nodiscard]] std::vector<ApiToolCall> build() const;

private:
    struct Partial {
        std::optional<QString> id;
        QString name;
        QString arguments;
    };
    std::map<std::int64_t, Partial> m_partials;
    std::function<void(const QString&)> m_warn;
};

} // namespace quorl
