/*
 * Reads, writes, copies and hashes the git rules of a project. Reading cannot fail: it starts from
 * a default policy, and a key that is missing or mistyped leaves its default in place, so a
 * damaged object still gives a complete policy. Writing puts down the defaults too, so a written
 * policy keeps its meaning even if a default changes later.
 */
#include "project/git_policy.h"

#include "base/value_fields.h"
#include "project/json_fields.h"

#include <QHashFunctions>

namespace quorl {

namespace {

using namespace json_fields;
using namespace value_fields;

// The comparison is case-sensitive: "Squash", a number and a missing key all give rebase. The
// spellings must match those of gitIntegrationName, or a saved policy would come back as rebase.
GitIntegration readIntegration(const Value& value)
{
    if (value.isString() && value.toString() == u"merge")
        return GitIntegration::merge;
    if (value.isString() && value.toString() == u"squash")
        return GitIntegration::squash;
    return GitIntegration::rebase;
}

} // namespace

QString gitIntegrationName(GitIntegration integration)
{
    // Without a default label, compilers can warn when a new enumerator has no case. Until it gets
    // one, it would be written as "rebase".
    switch (integration) {
    case GitIntegration::merge:
        return QStringLiteral("merge");
    case GitIntegration::squash:
        return QStringLiteral("squash");
    case GitIntegration::rebase:
        break;
    }
    return QStringLiteral("rebase");
}

GitPolicy GitPolicy::fromJson(const Value& value)
{
    GitPolicy policy;
    const ValueMap* object = mapOf(value);
    if (!object)
        return policy;
    // An empty flow falls back to the default, while an empty feature prefix is a valid choice and
    // is kept; hence the two different text reads.
    policy.flow = nonEmptyTextOf(field(*object, u"flow")).value_or(policy.flow);
    policy.integration = readIntegration(field(*object, u"integration"));
    policy.featurePrefix = textOf(field(*object, u"featurePrefix")).value_or(policy.featurePrefix);
    // The fallback is the policy's own current value, so the defaults are stated once, in the
    // member initialisers.
    policy.requireUpToDateBeforePush =
        boolOr(field(*object, u"requireUpToDateBeforePush"), policy.requireUpToDateBeforePush);
    policy.autoCommitOnCloudPublish =
        boolOr(field(*object, u"autoCommitOnCloudPublish"), policy.autoCommitOnCloudPublish);
    policy.protectMain = boolOr(field(*object, u"protectMain"), policy.protectMain);
    policy.deleteBranchOnFinish =
        boolOr(field(*object, u"deleteBranchOnFinish"), policy.deleteBranchOnFinish);
    policy.pushOnCommit = boolOr(field(*object, u"pushOnCommit"), policy.pushOnCommit);
    return policy;
}

Value GitPolicy::toJson() const
{
    ValueMap object;
    object.insert(QStringLiteral("flow"), flow);
    object.insert(QStringLiteral("integration"), gitIntegrationName(integration));
    object.insert(QStringLiteral("featurePrefix"), featurePrefix);
    object.insert(QStringLiteral("requireUpToDateBeforePush"), requireUpToDateBeforePush);
    object.insert(QStringLiteral("autoCommitOnCloudPublish"), autoCommitOnCloudPublish);
    object.insert(QStringLiteral("protectMain"), protectMain);
    object.insert(QStringLiteral("deleteBranchOnFinish"), deleteBranchOnFinish);
    object.insert(QStringLiteral("pushOnCommit"), pushOnCommit);
    return objectValue(std::move(object));
}

GitPolicy GitPolicy::copyWith(Changes changes) const
{
    GitPolicy copy = *this;
    // value_or asks whether a change is set, not whether it is true, so an explicit false does
    // replace a true.
    copy.integration = changes.integration.value_or(integration);
    copy.featurePrefix = changes.featurePrefix.value_or(featurePrefix);
    copy.requireUpToDateBeforePush =
        changes.requireUpToDateBeforePush.value_or(requireUpToDateBeforePush);
    copy.autoCommitOnCloudPublish =
        changes.autoCommitOnCloudPublish.value_or(autoCommitOnCloudPublish);
    copy.protectMain = changes.protectMain.value_or(protectMain);
    copy.deleteBranchOnFinish = changes.deleteBranchOnFinish.value_or(deleteBranchOnFinish);
    copy.pushOnCommit = changes.pushOnCommit.value_or(pushOnCommit);
    return copy;
}

std::size_t qHash(const GitPolicy& policy, std::size_t seed)
{
    // Covers the same eight fields as the defaulted equality. Equality picks up a new field by
    // itself; this list has to be extended by hand.
    return qHashMulti(seed, policy.flow, int(policy.integration), policy.featurePrefix,
                      policy.requireUpToDateBeforePush, policy.autoCommitOnCloudPublish,
                      policy.protectMain, policy.deleteBranchOnFinish, policy.pushOnCommit);
}

} // namespace quorl
