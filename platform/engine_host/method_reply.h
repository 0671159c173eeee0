#pragma once

// The one answer to a method call. The handler that receives a call gets its MethodReply and
// answers with success(), error() or notImplemented(), at once or later, from any thread. Only
// the first answer counts; a reply destroyed without an answer answers "not implemented", so
// every call is answered exactly once, also when a handler forgets it or the call is dropped on
// its way (its engine ended).
//
// Move-only. Answering does not wait for the caller: the answer is queued to the caller's thread
// and dropped there when the caller's engine has ended.

#include "engine_host/method_call.h"

#include <QByteArray>

#include <functional>

namespace quorl {

class MethodReply {
public:
    using Sender = std::function<void(QByteArray envelope)>;

    MethodReply() = default;
    explicit MethodReply(Sender send)
        : m_send(std::move(send))
    {}
    ~MethodReply();
    MethodReply(MethodReply&& other) noexcept;
    MethodReply& operator=(MethodReply&& other) noexcept;
    MethodReply(const MethodReply&) = delete;
    MethodReply& operator=(const MethodReply&) = delete;

    void success(Value value = {});
    void error(QString code, QString message = {}, Value details = {});
    void notImplemented();
    void respond(const MethodResponse& response);

    // False once answered (or for a reply that belongs to no call).
    bool isPending() const { return bool(m_send); }

private:
    Sender m_send;
};

} // namespace quorl
