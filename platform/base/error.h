#pragma once

#include "base/value.h"

#include <QString>

namespace quorl {

// An expected failure: a machine-readable kind and the message a user (or a log line) sees.
struct Error {
    // Machine-readable kind, for example "json.syntax", "EngineFailure", "GitError".
    QString kind;
    // The text a user or a log line shows.
    QString message;
    // Optional structured details (a code, a position, a nested cause).
    Value data;

    Error() = default;
    Error(QString kind, QString message, Value data = {})
        : kind(std::move(kind))
        , message(std::move(message))
        , data(std::move(data))
    {}
};

} // namespace quorl
