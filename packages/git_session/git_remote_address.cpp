/*
 * Sorts git remote addresses by their text and takes them apart into host, user and password.
 * Addresses with "://" go through QUrl, while the scp-like "user@host:path", which has no scheme,
 * is cut at its first "@" and first ":". The checks build on each other: unsafeRemoteReason() asks
 * isNetworkGitUrl(), which asks isSshGitUrl(). No function changes its input, and the connect
 * form's state moves on by copies.
 */
#include "git_session/git_remote_address.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace quorl {

namespace {

QUrl parsedUrl(const QString& url)
{
    // Strict mode reports a malformed address as invalid, where QUrl's tolerant default would try
    // to repair it. The callers' isValid() checks rely on this.
    return QUrl(url, QUrl::StrictMode);
}

bool isHttpScheme(const QUrl& parsed)
{
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"https" || scheme == u"http";
}

// The user and host of an scp-like address "user@host:path".
struct ScpParts {
    QString user;
    QString host;
};
std::optional<ScpParts> scpParts(const QString& url)
{
    const qsizetype colon = url.indexOf(u':');
    const qsizetype at = url.indexOf(u'@');
    if (colon < 0 || at < 0 || at > colon)
        return std::nullopt;
    return ScpParts{url.left(at), url.mid(at + 1, colon - at - 1)};
}

} // namespace

bool isSshGitUrl(const QString& url)
{
    const QString lower = url.toLower();
    if (lower.startsWith(u"ssh://"))
        return true;
    const qsizetype colon = url.indexOf(u':');
    const qsizetype at = url.indexOf(u'@');
    // The user must not be empty, and the "@" must come before the first ":". "C:/work@home" has
    // its ":" at 1 and its "@" at 7, so it stays a local path.
    return at > 0 && colon >= 0 && at < colon && !lower.contains(u"://");
}

bool isNetworkGitUrl(const QString& url)
{
    const QString lower = url.toLower();
    if (lower.startsWith(u"https://") || lower.startsWith(u"http://"))
        return true;
    return isSshGitUrl(url);
}

std::optional<QString> unsafeRemoteReason(const QString& url)
{
    if (!isNetworkGitUrl(url))
        return QStringLiteral("not an https or ssh address");
    QString host;
    QString user;
    // A network address without "://" can only be the scp-like form here, so scpParts() finds both
    // parts.
    if (url.toLower().contains(u"://")) {
        const QUrl parsed = parsedUrl(url);
        if (!parsed.isValid())
            return QStringLiteral("the address does not parse");
        host = parsed.host();
        user = parsed.userName();
    } else if (const std::optional<ScpParts> scp = scpParts(url)) {
        host = scp->host;
        user = scp->user;
    }
    // "git@:repo" passes the network check with an empty host and is stopped here.
    if (host.isEmpty())
        return QStringLiteral("the address names no host");
    if (host.startsWith(u'-') || user.startsWith(u'-'))
        return QStringLiteral("a host or user may not begin with \"-\"");
    return std::nullopt;
}

SplitRemoteUrl splitPasswordFromUrl(const QString& url)
{
    if (!url.toLower().contains(u"://"))
        return {url, {}};
    QUrl parsed = parsedUrl(url);
    // Returns the text exactly as given, not re-encoded by QUrl, when there is nothing to cut.
    if (!parsed.isValid() || parsed.password().isEmpty())
        return {url, {}};
    const QString password = parsed.password(QUrl::FullyDecoded);
    parsed.setPassword(QString());
    return {parsed.toString(QUrl::FullyEncoded), password};
}

QString withoutUserInfo(const QString& url)
{
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"));
    QString bare = url;
    return bare.replace(userInfo, QStringLiteral("\\1"));
}

bool tokenMayTravelTo(const QString& url)
{
    const QUrl parsed = parsedUrl(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = parsed.host().toLower();
    if (host == u"localhost")
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<GitHost> GitHost::fromUrl(const QString& url)
{
    const QUrl parsed = parsedUrl(url);
    if (!parsed.isValid() || !isHttpScheme(parsed) || parsed.host().isEmpty())
        return std::nullopt;
    // QUrl keeps user and password apart; the user information's part before its first ":".
    const QString user = parsed.userName(QUrl::FullyDecoded);
    // Lower-casing the host makes differently written addresses of one host compare equal.
    return GitHost{parsed.host().toLower(),
                   user.isEmpty() ? QStringLiteral("x-access-token") : user};
}

QString GitRemoteInfo::kind() const
{
    if (url.isEmpty())
        return {};
    const QString lower = url.toLower();
    // Plain http counts as "https" too; any other address that is not empty reads as "ssh".
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://"))
        return QStringLiteral("https");
    return QStringLiteral("ssh");
}

QString GitRemoteInfo::host() const
{
    if (url.isEmpty())
        return {};
    const QUrl parsed = parsedUrl(url);
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    const qsizetype colon = url.indexOf(u':');
    const qsizetype at = url.indexOf(u'@');
    if (at >= 0 && colon >= 0 && at < colon)
        return url.mid(at + 1, colon - at - 1);
    // Splits at both kinds of slash, so "/srv/git/app.git" and "C:\git\app.git" both show
    // "app.git". Text made only of slashes is shown whole.
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList pieces = url.split(separators, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? url : pieces.last();
}

// An unset field keeps its old value, while one set to an empty string clears it; that is how a
// test result is taken back to "". A field added to Changes needs its own line here.
GitConnectDraft GitConnectDraft::copyWith(Changes changes) const
{
    GitConnectDraft next = *this;
    if (changes.url)
        next.url = *changes.url;
    if (changes.method)
        next.method = *changes.method;
    if (changes.testing)
        next.testing = *changes.testing;
    if (changes.testResult)
        next.testResult = *changes.testResult;
    if (changes.testError)
        next.testError = *changes.testError;
    if (changes.sshPublicKey)
        next.sshPublicKey = *changes.sshPublicKey;
    if (changes.sshKeyReady)
        next.sshKeyReady = *changes.sshKeyReady;
    if (changes.step)
        next.step = *changes.step;
    return next;
}

} // namespace quorl
