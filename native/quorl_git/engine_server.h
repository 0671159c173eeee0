#pragma once

// The engine's process loop. The reader thread (the caller of run) takes one line of standard input
// at a time; "cancel", "configure" and "shutdown" are answered at once, every other request runs on
// a pool thread with its own repository handle. All output goes through one writer, a line at a
// time, so replies and events never interleave.

#include "quorl_git/operations.h"
#include "quorl_git/request.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace quorl::git_engine {

// The greeting, printed first and for --version.
Json helloLine();

class EngineServer {
public:
    explicit EngineServer(unsigned workers);
    ~EngineServer();

    // Reads requests from `input` until it closes or "shutdown" arrives; returns the exit code.
    int run(std::FILE* input);

    // Waits until no request runs, at most `limit`.
    void waitIdle(std::chrono::milliseconds limit);

    // Writes one line to standard output (thread-safe).
    void writeLine(const Json& line);

private:
    void handleLine(const std::string& line);
    void dispatch(Request request);
    void runRequest(Request& request);
    void reply(std::int64_t id, Json result);
    void fail(std::int64_t id, const GitFailure& failure);
    void configure(std::int64_t id, const Json& args);
    void cancelAll();
    void workerLoop();

    std::mutex m_outputMutex;
    std::mutex m_stateMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Request> m_queue;
    std::map<std::int64_t, std::shared_ptr<std::atomic<bool>>> m_running;
    EngineConfig m_config;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

// Lines longer than this are refused with invalid_request without being parsed.
inline constexpr std::size_t kMaxRequestLineBytes = 64u * 1024u * 1024u;

} // namespace quorl::git_engine
