#pragma once

// What an evaluation tells its host through the engine's hooks (QuorlExpressionContext::
// setOnDegrade, setOnEvalError): a degrade warning when it returned something other than what the
// author wrote, an evaluation error when it failed and answered null.

#include "base/error.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct QuorlExpressionDegradeWarning {
    // The expression's tokens joined by single blanks.
    QString expression;
    QString reason;
    // Null when unknown.
    QString sourcePath;
    std::optional<std::int64_t> sourceOffset;
};

struct QuorlExpressionEvalError {
    QString expression;
    // Hosts show its message.
    Error error;
    QString sourcePath;
    std::optional<std::int64_t> sourceOffset;
};

} // namespace quorl
