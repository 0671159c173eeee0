#pragma once

// What travels on a method channel: a named call with arguments, and its one answer, which is a
// value, a platform error (code, message, details) or "not implemented" (nobody handles the
// method, or the handler dropped the call without answering).

#include "base/value.h"

#include "engine/engine_context.h"

#include <QString>

namespace quorl {

struct MethodCall {
    QString method;
    Value arguments;
    // The engine on whose channel the call travels: the calling engine for calls the platform
    // receives, the receiving engine for calls the platform makes.
    EngineId engine = 0;
};

struct PlatformError {
    QString code;
    QString message;
    Value details;
};

class MethodResponse {
public:
    enum class Kind { Success, Error, NotImplemented };

    [[nodiscard]] static MethodResponse success(Value value = {})
    {
        MethodResponse response(Kind::Success);
        response.m_value = std::move(value);
        return response;
    }
    [[nodiscard]] static MethodResponse error(PlatformError error)
    {
        MethodResponse response(Kind::Error);
        response.m_error = std::move(error);
        return response;
    }
    [[nodiscard]] static MethodResponse notImplemented()
    {
        return MethodResponse(Kind::NotImplemented);
    }

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }
    // The value of a success; null otherwise.
    const Value& value() const { return m_value; }
    // The error of an error response; empty otherwise.
    const PlatformError& error() const { return m_error; }

private:
    explicit MethodResponse(Kind kind)
        : m_kind(kind)
    {}

    Kind m_kind;
    Value m_value;
    PlatformError m_error;
};

} // namespace quorl
