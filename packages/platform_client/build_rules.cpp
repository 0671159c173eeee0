/*
 * Turns platform failures into an access state or a text, and builds the key and the file name of
 * a build from its parts. Both failure functions first try to read the error as a platform refusal
 * and fall back when it is not one. No function here keeps state, so equal arguments give equal
 * results.
 */
#include "platform_client/build_rules.h"

#include "platform_client/platform_error.h"

namespace quorl {

BuildsAccess buildsAccessAfter(const Error& failure, BuildsAccess current)
{
    const std::optional<PlatformApiException> refusal = PlatformApiException::from(failure);
    if (!refusal)
        return current;
    if (refusal->code == u"subscription_required")
        return BuildsAccess::subscriptionRequired;
    if (refusal->code == u"publication_limit_reached")
        return BuildsAccess::publicationLimitReached;
    // A code not known here outranks the status: a 403 with some other code keeps the current
    // access and does not become forbidden.
    if (refusal->code)
        return current;
    if (refusal->status == 401)
        return BuildsAccess::signedOut;
    if (refusal->status == 403)
        return BuildsAccess::forbidden;
    return current;
}

QString buildsFailureText(const Error& failure)
{
    const std::optional<PlatformApiException> refusal = PlatformApiException::from(failure);
    if (!refusal)
        return failure.message;
    // Empty texts are passed over like absent ones: an empty detail with the title "Not Found"
    // gives "Not Found".
    for (const std::optional<QString>& text : {refusal->detail, refusal->title, refusal->code})
        if (text && !text->isEmpty())
            return *text;
    return u"HTTP "_qs + QString::number(refusal->status);
}

QString buildIdempotencyKey(const QString& projectId, const QString& revisionId,
                            const QString& configurationName, const QString& target, int attempts)
{
    // Project "p", revision "r", configuration "main" and target "apk" give "p:r:main:apk"; with
    // two earlier attempts it ends in "#2".
    QString key = projectId + u':' + revisionId + u':' + configurationName + u':' + target;
    if (attempts > 0)
        key += u'#' + QString::number(attempts);
    return key;
}

namespace {

// Matches exact lower-case names. An unknown target gives an empty text, and the file name then
// gets no extension.
QString extensionFor(const QString& configurationArtifact, const QString& target)
{
    if (configurationArtifact == u"apk" || configurationArtifact == u"aab" ||
        configurationArtifact == u"ipa")
        return configurationArtifact;
    if (target == u"ios")
        return u"ipa"_qs;
    if (target == u"android")
        return u"apk"_qs;
    if (target == u"aab")
        return u"aab"_qs;
    if (target == u"macos" || target == u"windows" || target == u"linux")
        return u"zip"_qs;
    if (target == u"tizen")
        return u"tpk"_qs;
    return {};
}

} // namespace

QString artifactFileNameFor(const QString& slug, std::optional<std::int64_t> revision,
                            const QString& configurationArtifact, const QString& target)
{
    // Slug "shop", revision 3, no artifact kind and target "android" give "shop.rev3.apk".
    QString name = slug.isEmpty() ? u"artifact"_qs : slug;
    if (revision)
        name += u".rev"_qs + QString::number(*revision);
    const QString extension = extensionFor(configurationArtifact, target);
    if (!extension.isEmpty())
        name += u'.' + extension;
    return name;
}

} // namespace quorl
