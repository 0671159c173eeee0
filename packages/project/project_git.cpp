/*
 * Converts git settings to and from their JSON value and makes changed copies, leaving the
 * original untouched.
 */
#include "project/project_git.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

namespace quorl {

using namespace json_fields;
using namespace value_fields;

std::optional<ProjectGit> ProjectGit::fromJson(const Value& value)
{
    const ValueMap* object = mapOf(value);
    if (!object)
        return std::nullopt;
    ProjectGit git;
    git.remote = nonEmptyTextOf(field(*object, u"remote"));
    // The fallback is the member's own initial value, so the default branch name is defined in one
    // place, the struct.
    git.defaultBranch =
        nonEmptyTextOf(field(*object, u"defaultBranch")).value_or(git.defaultBranch);
    // Called even when the key is absent, which leaves the choice of defaults to GitPolicy.
    git.policy = GitPolicy::fromJson(field(*object, u"policy"));
    return git;
}

Value ProjectGit::toJson() const
{
    ValueMap object;
    if (remote)
        object.insert(QStringLiteral("remote"), *remote);
    object.insert(QStringLiteral("defaultBranch"), defaultBranch);
    object.insert(QStringLiteral("policy"), policy.toJson());
    return objectValue(std::move(object));
}

ProjectGit ProjectGit::copyWith(Changes changes) const
{
    // An absent change means "keep", which is why a missing remote cannot express removal.
    ProjectGit copy = *this;
    if (changes.remote)
        copy.remote = std::move(changes.remote);
    if (changes.defaultBranch)
        copy.defaultBranch = std::move(*changes.defaultBranch);
    if (changes.policy)
        copy.policy = std::move(*changes.policy);
    return copy;
}

ProjectGit ProjectGit::withoutRemote() const
{
    ProjectGit copy = *this;
    copy.remote.reset();
    return copy;
}

} // namespace quorl
