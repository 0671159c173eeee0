#pragma once

// The one failure type inside the git engine: a wire code, a message and a detail object.
// Operations throw it; the request dispatcher turns it into the failure reply. Thrown and caught on
// the pool thread that runs the request.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace quorl::git_engine {

using Json = nlohmann::ordered_json;

class GitFailure : public std::runtime_error {
public:
    GitFailure(std::string code, const std::string& message, Json detail = Json::object())
        : std::runtime_error(message)
        , m_code(std::move(code))
        , m_detail(std::move(detail))
    {}

    const std::string& code() const { return m_code; }
    const Json& detail() const { return m_detail; }

private:
    std::string m_code;
    Json m_detail;
};

// Throws the failure that a libgit2 return code and its last error message stand for, when `rc` is
// negative; returns `rc` otherwise. `what` prefixes the message ("open /path: ...").
int check(int rc, const std::string& what = {});

// The wire code for a libgit2 error class and return code, by the table in SEMANTICS.md.
std::string wireCodeFor(int rc, int errorClass, const std::string& message);

// Removes user information ("user:token@") from every URL in a text, so that no credential reaches
// a reply, a log or stderr.
std::string withoutUserInfo(std::string text);

} // namespace quorl::git_engine
