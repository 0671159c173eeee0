/*
 * Translates between editor commands and "quorl" links in both directions. Reading a link checks
 * the scheme, finds the target in the host or the path, and looks at the query for "open" alone;
 * writing builds the canonical "//" form. An OpenProject that goes out as a link and is read back
 * has fromLink set, whatever it held before.
 */
#include "editor_core/editor_link_command.h"

#include "assets/paths.h"

#include <QStringList>

namespace quorl {

namespace {

constexpr char16_t kLinkScheme[] = u"quorl";

// The link's target: its host, else its first path segment as written, else empty.
QString linkTarget(const QUrl& link)
{
    const QString host = link.host().toLower();
    if (!host.isEmpty())
        return host;
    // Reached by forms without "//": "quorl:new-window" has no host and the path "new-window",
    // while "quorl:/open/x" gives "open".
    QString path = link.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    const qsizetype slash = path.indexOf(u'/');
    return slash < 0 ? path : path.first(slash);
}

// The query parameter decoded as a form value: percent escapes, and "+" as a blank. The last
// occurrence wins.
std::optional<QString> formQueryValue(const QUrl& link, QStringView name)
{
    std::optional<QString> value;
    // Split while still encoded, so an escaped "&" or "=" inside a value does not cut it.
    const QString query = link.query(QUrl::FullyEncoded);
    for (QStringView pair : QStringView(query).tokenize(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        auto decode = [](QStringView encoded) {
            QString spaced = encoded.toString();
            // Must come before the percent decoding, or a plus escaped as "%2B" would turn into a
            // blank too: "a+b%2Bc" gives "a b+c".
            spaced.replace(u'+', u' ');
            return QUrl::fromPercentEncoding(spaced.toUtf8());
        };
        const QString key = decode(equals < 0 ? pair : pair.first(equals));
        if (key == name)
            value = equals < 0 ? QString() : decode(pair.sliced(equals + 1));
    }
    return value;
}

} // namespace

QUrl OpenProject::link() const
{
    QUrl url;
    url.setScheme(QString::fromUtf16(kLinkScheme));
    url.setHost(QStringLiteral("open"));
    // Everything but unreserved characters escaped, so "+" stays a plus sign.
    url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)),
                 QUrl::StrictMode);
    return url;
}

QUrl editorCommandLink(const EditorLinkCommand& command)
{
    if (const auto* open = std::get_if<OpenProject>(&command))
        return open->link();
    QUrl url;
    url.setScheme(QString::fromUtf16(kLinkScheme));
    // The last branch stands for PickProject; an alternative added to the variant lands there as
    // well until it gets its own test.
    if (std::holds_alternative<NewWindow>(command))
        url.setHost(QStringLiteral("new-window"));
    else if (std::holds_alternative<NewProject>(command))
        url.setHost(QStringLiteral("new-project"));
    else
        url.setHost(QStringLiteral("open-project"));
    return url;
}

std::optional<EditorLinkCommand> editorCommandFromLink(const QUrl& link)
{
    if (link.scheme().compare(QString::fromUtf16(kLinkScheme), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString target = linkTarget(link);
    if (target == u"open") {
        const std::optional<QString> path = formQueryValue(link, u"path");
        // A bare "path" without "=" counts as present but empty, and is refused here like a
        // relative path.
        if (!path || path->isEmpty() || !paths::isAbsolutePath(*path))
            return std::nullopt;
        return OpenProject{*path, true};
    }
    if (target == u"new-window")
        return NewWindow{};
    if (target == u"new-project")
        return NewProject{};
    if (target == u"open-project")
        return PickProject{};
    return std::nullopt;
}

} // namespace quorl
