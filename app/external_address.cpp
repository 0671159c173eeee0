#include "external_address.h"

#include <QStringList>

namespace quorl {

std::optional<QUrl> externalUrlToOpen(const QString& address, QString* why)
{
    const QString trimmed = address.trimmed();
    QUrl url(trimmed.startsWith(u"//") ? u"https:"_qs + trimmed : trimmed, QUrl::StrictMode);
    static const QStringList kOpened = {u"http"_qs, u"https"_qs, u"mailto"_qs, u"tel"_qs};
    if (!url.isValid() || url.scheme().isEmpty()) {
        if (why)
            *why = u"not an address that can be opened"_qs;
        return std::nullopt;
    }
    if (!kOpened.contains(url.scheme().toLower())) {
        if (why)
            *why = u"only http, https, mailto and tel addresses are opened, not "_qs +
                   url.scheme() + u':';
        return std::nullopt;
    }
    if ((url.scheme().startsWith(u"http")) && url.host().isEmpty()) {
        if (why)
            *why = u"the address names no host"_qs;
        return std::nullopt;
    }
    return url;
}

} // namespace quorl
