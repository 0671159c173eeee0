#pragma once

// One request as a pool thread runs it: its id, operation, repository folder and arguments, the
// cancel flag the reader thread sets, the engine configuration at the time it arrived, and the way
// back to the writer for progress events.

#include "quorl_git/git_failure.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl::git_engine {

struct EngineConfig {
    // ssh: the program, its key and the known-hosts file it records hosts in.
    std::optional<std::string> sshCommand;
    std::optional<std::string> sshKeyPath;
    std::optional<std::string> sshKnownHostsPath;
    // identity: the commit author and committer, when the editor knows one.
    std::optional<std::string> identityName;
    std::optional<std::string> identityEmail;
};

struct Request {
    std::int64_t id = 0;
    std::string op;
    std::optional<std::string> repo;
    Json args = Json::object();
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    EngineConfig config;
    // Sends an event line for this request; progress is thinned to at most ten a second.
    std::function<void(const char* event, Json data)> emit;

    bool isCancelled() const { return cancelled->load(); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw GitFailure("cancelled", op + " was cancelled");
    }
};

// ---- Argument readers: a missing key gives the fallback, a key of another type fails the request
// with invalid_request.

std::string argText(const Request& request, const char* key);
std::optional<std::string> optionalText(const Request& request, const char* key);
bool argFlag(const Request& request, const char* key, bool fallback);
std::int64_t argInteger(const Request& request, const char* key, std::int64_t fallback);
std::optional<std::vector<std::string>> optionalTexts(const Request& request, const char* key);

// The repository folder of the request; fails with invalid_request when it names none.
std::string repoPath(const Request& request);

} // namespace quorl::git_engine
