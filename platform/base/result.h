#pragma once

// Expected failures are values: a function that can fail returns Result<T>, either the T or an
// Error. Error carries a machine-readable kind and the message a user (or a log) sees.
//
//   Result<Config> loadConfig(const QString& path);
//   TRY_ASSIGN(config, loadConfig(path));   // returns the error from the enclosing function
//   TRY(writeFile(path, bytes));            // for Result<void>

#include "base/error.h"

#include <tl/expected.hpp>

namespace quorl {

template <class T> using Result = tl::expected<T, Error>;

[[nodiscard]] inline tl::unexpected<Error> fail(QString kind, QString message, Value data = {})
{
    return tl::unexpected<Error>(Error(std::move(kind), std::move(message), std::move(data)));
}

} // namespace quorl

#define QUORL_CONCAT_INNER(a, b) a##b
#define QUORL_CONCAT(a, b) QUORL_CONCAT_INNER(a, b)

// Evaluates a Result<void> expression and returns its error from the enclosing function.
#define TRY(expr)                                                                                  \
    do {                                                                                           \
        auto&& quorl_try_result_ = (expr);                                                         \
        if (!quorl_try_result_)                                                                    \
            return tl::unexpected<::quorl::Error>(std::move(quorl_try_result_).error());           \
    } while (false)

// Declares `var` from the value of a Result expression, or returns its error.
#define TRY_ASSIGN(var, expr)                                                                      \
    auto&& QUORL_CONCAT(quorl_try_, __LINE__) = (expr);                                            \
    if (!QUORL_CONCAT(quorl_try_, __LINE__))                                                       \
        return tl::unexpected<::quorl::Error>(                                                     \
            std::move(QUORL_CONCAT(quorl_try_, __LINE__)).error());                                \
    auto var = std::move(*QUORL_CONCAT(quorl_try_, __LINE__))
