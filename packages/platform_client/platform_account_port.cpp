/*
 * Builds a project's public content address from its slug and a host fixed at compile time.
 */
#include "platform_client/platform_account_port.h"

namespace quorl {

QString PlatformAccountPort::hostedContentHost() const
{
    return QStringLiteral(QUORL_HOSTED_CONTENT_HOST);
}

std::optional<QString> PlatformAccountPort::contentBaseUrlFor(const QString& slug) const
{
    const std::optional<QString> ownServer = server();
    // An own server given as an empty string counts as none.
    if ((ownServer && !ownServer->isEmpty()) || slug.isEmpty())
        return std::nullopt;
    return QStringLiteral("https://") + slug + u'.' + hostedContentHost();
}

} // namespace quorl
