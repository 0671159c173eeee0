#include "external_address.h"

#include <QStringList>

namespace quorl {

std::optional<QUrl> externalUrlToOpen(const QString& address, QString* why)
{
    const QString trimmed = address.trimmed();
    QUrl url(trimmed.startsWith(u"//") ? u"https:"_qs + trimmed : trimmed, QUrl::StrictMode);
    // A mail or telephone address is written as people read it ("tel:+44 20 7946 0000",
    // "mailto:ada@example.org?subject=Hello there"): its spaces are encoded, as a browser does.
    // It names no host, so the lenient reading cannot send it anywhere else.
    if (!url.isValid() && (url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0 ||
                           url.scheme().compare(u"tel", Qt::CaseInsensitive) == 0))
        url = QUrl(trimmed, QUrl::TolerantMode);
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
