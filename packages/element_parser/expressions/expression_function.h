#pragma once

// The contract of every named expression function (padLeft(name, 8), plural(n, one: 'файл')).
// Functions live in the engine's function table (function_table.h), which
// QuorlExpressionContext::registerFunction and getFunction reach; the function library registers
// its groups there at start-up.
//
// A function gets its arguments in one map: positional values under the integer keys 0, 1, 2 …,
// named values under their names. A positional argument that was not written has no key; one
// written as null has its key with a null value. A function that cannot use an argument files a
// report with QuorlExpressionContext::reportArgumentDegraded and answers null; it may charge work
// with QuorlWork::charge. Failing (an Error) abandons the whole evaluation.
//
// Functions hold no state between calls and run on their engine's thread.

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorl {

class Value;
class ValueMap;

enum class QuorlArgType : std::uint8_t {
    any,
    number,
    string,
    list,
    map,
    collection, // a list or a map
    callback,
};

// What the analyzer and the schema tool know of a function. Evaluation never checks it.
struct QuorlFnSignature {
    std::int64_t minArgs = 0;
    // Ignored when variadic.
    std::int64_t maxArgs = 0;
    // 0-based positions that take a callback literal.
    std::vector<std::int64_t> callbackArgs;
    // One name per parameter.
    QStringList paramNames;
    // One type per leading position.
    std::vector<QuorlArgType> argTypes;
    // No maximum.
    bool variadic = false;

    // The declared type at a position: from argTypes, else `callback` when the position is listed
    // in callbackArgs, else `any`.
    [[nodiscard]] QuorlArgType argTypeAt(std::int64_t position) const;
};

class QuorlExpressionFunction {
public:
    virtual ~QuorlExpressionFunction();

    // The name it is registered under.
    virtual QString name() const = 0;
    virtual const QuorlFnSignature& signature() const = 0;
    // Null means nothing.
    [[nodiscard]] virtual Result<Value> call(const ValueMap& args) const = 0;
};

} // namespace quorl
