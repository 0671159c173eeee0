#pragma once

// Test support: a running quorl-git spoken to over its pipes, and the real git command run on the
// repositories the tests make and read back.

#include "quorl_git/git_failure.h"

#include <QTemporaryDir>

#include "git/testing/loopback_git_servers.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quorl::git_engine::testing {

using ProcessResult = git_testing::CommandResult;

// Runs a program with an argument list in `dir` and waits for it.
inline ProcessResult runProgram(const std::vector<std::string>& argv, const std::string& dir = {},
                                const std::vector<std::string>& extraEnv = {})
{
    return git_testing::runCommand(argv, dir, extraEnv);
}

// Runs git in `dir`; fails the test when it exits non-zero unless `allowFailure`.
std::string git(const std::string& dir, const std::vector<std::string>& args,
                bool allowFailure = false);

// One engine process. Lines are read with a time limit so a silent engine fails the test, not
// hangs it.
class EngineProcess {
public:
    EngineProcess();
    ~EngineProcess();

    Json hello() const { return m_hello; }
    void writeRaw(const std::string& text);
    std::int64_t send(const std::string& op, const std::optional<std::string>& repo,
                      Json args = Json::object());
    // The next output line that is not an event; nothing after `limit`.
    std::optional<Json> nextReply(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The reply for `id`, skipping events and other replies (which it keeps for later).
    Json replyFor(std::int64_t id, std::chrono::milliseconds limit = std::chrono::seconds(60));
    // send + replyFor; returns the whole reply line.
    Json call(const std::string& op, const std::optional<std::string>& repo,
              Json args = Json::object());
    // call, expecting success; returns the result.
    Json ok(const std::string& op, const std::optional<std::string>& repo,
            Json args = Json::object());
    // call, expecting failure; returns the error's code.
    std::string failCode(const std::string& op, const std::optional<std::string>& repo,
                         Json args = Json::object());
    std::vector<Json> events() const { return m_events; }
    // Waits for the process to end; its exit code, or nothing after `limit`.
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    void closeInput();

private:
    std::optional<Json> readLine(std::chrono::milliseconds limit);

    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    std::int64_t m_nextId = 1;
    Json m_hello;
    std::vector<Json> m_events;
    std::vector<Json> m_held;
};

// A fresh temporary HOME with a git identity, shared by the test binary: set once.
void useTestHome();
const std::string& testHome();

// Writes a file below `dir`, making folders.
void writeFile(const std::string& dir, const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

// Makes a repository with git: `git init -b main` and one commit of "a.txt".
std::string makeRepo(QTemporaryDir& tmp, const std::string& name = "repo");

} // namespace quorl::git_engine::testing
