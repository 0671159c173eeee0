#pragma once

// The standard method codec: method calls and their answers as bytes, built on the standard
// message codec. A call is the method name followed by the arguments. An answer is an envelope:
// a 0 byte and the value (success), a 1 byte and the code, message and details (platform error),
// or no bytes at all (not implemented).
//
// Thread-safe: the functions share no state.

#include "engine_host/method_call.h"

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace quorl {

[[nodiscard]] Result<QByteArray> encodeMethodCall(const QString& method, const Value& arguments);
// The method and arguments; MethodCall::engine is left 0 for the receiver to fill in.
[[nodiscard]] Result<MethodCall> decodeMethodCall(QByteArrayView bytes);

[[nodiscard]] Result<QByteArray> encodeMethodResponse(const MethodResponse& response);
[[nodiscard]] Result<MethodResponse> decodeMethodResponse(QByteArrayView bytes);

} // namespace quorl
