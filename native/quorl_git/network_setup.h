#pragma once

// The engine's network plumbing: Debian's CA bundle, a socket stream that a cancel can interrupt
// while it waits on a silent server, and the SSH transport that runs the configured ssh program.
// Each network operation binds a NetworkScope on its pool thread; the stream and the transport,
// which libgit2 calls on that same thread, read the request and record why they failed.

#include "quorl_git/request.h"

#include <string>

namespace quorl::git_engine {

// Call once at start, before any pool thread runs.
void setUpNetwork();

struct NetworkScope {
    explicit NetworkScope(const Request& request);
    ~NetworkScope();
    NetworkScope(const NetworkScope&) = delete;
    NetworkScope& operator=(const NetworkScope&) = delete;

    const Request& request;
    // Set by the transports and the credential callback when they know the wire code of a failure.
    std::string failureCode;
    std::string failureMessage;
    // The SSH program's standard error, without user information, for the failure's detail.
    std::string sshStderr;

    static NetworkScope* current();
    // Records a failure and hands libgit2 the same message, so it does not report a stale one.
    int failWith(const std::string& code, const std::string& message);
};

} // namespace quorl::git_engine
