/*
 * Builds the nested map for the engine's configure operation, with toArgs calling the toJson of
 * each part that is set.
 */
#include "git/git_engine_config.h"

#include "base/value_map.h"

namespace quorl {

Value GitIdentity::toJson() const
{
    Value json = Value::map();
    json.toMap()->insert(u"name"_qs, name);
    json.toMap()->insert(u"email"_qs, email);
    return json;
}

Value SshConfig::toJson() const
{
    Value json = Value::map();
    json.toMap()->insert(u"command"_qs, command);
    // A missing key path is written as null, so the key itself is still in the map.
    json.toMap()->insert(u"keyPath"_qs, keyPath ? Value(*keyPath) : Value());
    json.toMap()->insert(u"knownHostsPath"_qs, knownHostsPath);
    return json;
}

Value GitEngineConfig::toArgs() const
{
    Value args = Value::map();
    args.toMap()->insert(u"ssh"_qs, ssh ? ssh->toJson() : Value());
    args.toMap()->insert(u"identity"_qs, identity ? identity->toJson() : Value());
    return args;
}

} // namespace quorl
