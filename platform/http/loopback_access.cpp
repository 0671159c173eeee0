/*
 * Decides whether a loopback request may be served, makes the token it must present, and words the
 * path of a refused request for the log. checkLoopbackAccess() stops at the first test that fails,
 * so the token is compared only for requests that passed the Host and Origin tests.
 */
#include "http/loopback_access.h"

#include <QRandomGenerator>

#include <array>

namespace quorl {

bool isOwnLoopbackHost(const QByteArray& host, quint16 port)
{
    const QByteArray portText = ':' + QByteArray::number(port);
    const QByteArray trimmed = host.trimmed().toLower();
    return trimmed == QByteArrayLiteral("127.0.0.1") + portText ||
           trimmed == QByteArrayLiteral("localhost") + portText;
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // Each differing bit stays set in `difference`, and the loop has no early exit. The size test
    // above keeps b[i] within range.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

LoopbackRefusal checkLoopbackAccess(const HttpRequest& request, quint16 port,
                                    const QByteArray& token)
{
    const std::optional<QByteArray> host = request.header("host");
    if (!host || !isOwnLoopbackHost(*host, port))
        return LoopbackRefusal::Host;
    if (request.header("origin"))
        return LoopbackRefusal::Origin;
    static const QByteArray kBearer = QByteArrayLiteral("Bearer ");
    const QByteArray authorization = request.header("authorization").value_or(QByteArray());
    // An empty token refuses everyone; otherwise a bare "Bearer " would equal it.
    if (token.isEmpty() || !authorization.startsWith(kBearer) ||
        !equalInConstantTime(authorization.mid(kBearer.size()).trimmed(), token))
        return LoopbackRefusal::Token;
    return LoopbackRefusal::None;
}

QString loggablePath(const QString& path, const QStringList& shown)
{
    if (shown.contains(path))
        return path;
    // Empty parts are not counted: "/a//b" becomes "a path of 2 segments and 5 characters".
    const qsizetype segments = path.split(u'/', Qt::SkipEmptyParts).size();
    auto counted = [](qsizetype count, const char* one, const char* many) -> QString {
        return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
    };
    return QStringLiteral("a path of ") + counted(segments, "segment", "segments") +
           QStringLiteral(" and ") + counted(path.size(), "character", "characters");
}

QByteArray newAccessToken()
{
    // Eight words of 4 bytes make 32 bytes, which toHex() doubles to 64 digits.
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

} // namespace quorl
