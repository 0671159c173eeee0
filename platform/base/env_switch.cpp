/*
 * Reads environment variables as optional text, and as switches that a set variable turns on
 * unless its text says otherwise.
 */
#include "base/env_switch.h"

#include <QtGlobal>

namespace quorl {

std::optional<QString> envText(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

bool envSwitch(const char* name)
{
    const std::optional<QString> text = envText(name);
    if (!text)
        return false;
    const QString v = text->trimmed().toLower();
    // Case and outer spaces do not matter: " OFF " is off, "2" is on.
    return !(v.isEmpty() || v == u"0" || v == u"false" || v == u"no" || v == u"off");
}

} // namespace quorl
