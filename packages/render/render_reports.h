#pragma once

// What the renderer reports to its host through the report hooks (host_hooks.h): a render error
// of an element, and a parameter value that could not be coerced to the kind a builder asked for.

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct QuorlErrorInfo {
    // The element's name.
    QString element;
    // Any value; hosts show its text form.
    Value message;
    std::optional<QString> file;
    std::optional<std::int64_t> offset;
};

struct QuorlParamCoercion {
    // The key that was read: a text or an integer index.
    Value param;
    // The name of the kind asked for: "String", "double", "int", "Duration", "bool", "Color", ...
    QString expectedType;
    // The resolved value that failed.
    Value value;
    std::optional<QString> element;
    std::optional<QString> source;
    std::int64_t offset = -1;
};

} // namespace quorl
