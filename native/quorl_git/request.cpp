/*
 * Reads typed values out of a request's JSON arguments and turns a wrong shape into a GitFailure
 * with invalid_request. The readers look a key up through member, which treats an explicit null
 * like an absent key, and check the type before converting. wrongType throws and does not return,
 * so the conversion after it runs only on a value of the right type.
 */
#include "quorl_git/request.h"

namespace quorl::git_engine {

namespace {

// The pointer leads into request.args and holds only while that object stays unchanged.
const Json* member(const Request& request, const char* key)
{
    auto it = request.args.find(key);
    if (it == request.args.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* wanted)
{
    throw GitFailure("invalid_request", std::string("\"") + key + "\" must be " + wanted);
}

} // namespace

// There is no fallback here: a missing or null key fails, while an empty text passes.
std::string argText(const Request& request, const char* key)
{
    auto text = optionalText(request, key);
    if (!text)
        throw GitFailure("invalid_request", std::string("\"") + key + "\" is missing");
    return *text;
}

std::optional<std::string> optionalText(const Request& request, const char* key)
{
    const Json* value = member(request, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return value->get<std::string>();
}

bool argFlag(const Request& request, const char* key, bool fallback)
{
    const Json* value = member(request, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "true or false");
    return value->get<bool>();
}

// A fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int64_t argInteger(const Request& request, const char* key, std::int64_t fallback)
{
    const Json* value = member(request, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number");
    return static_cast<std::int64_t>(value->get<double>());
}

// An empty list gives an empty vector, distinct from the nullopt of a missing key.
std::optional<std::vector<std::string>> optionalTexts(const Request& request, const char* key)
{
    const Json* value = member(request, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongType(key, "a list of texts");
    std::vector<std::string> texts;
    for (const Json& item : *value) {
        if (!item.is_string())
            wrongType(key, "a list of texts");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

std::string repoPath(const Request& request)
{
    if (!request.repo || request.repo->empty())
        throw GitFailure("invalid_request", request.op + " needs a repository folder");
    return *request.repo;
}

} // namespace quorl::git_engine
