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
    if (token.isEmpty() || !authorization.startsWith(kBearer) ||
        !equalInConstantTime(authorization.mid(kBearer.size()).trimmed(), token))
        return LoopbackRefusal::Token;
    return LoopbackRefusal::None;
}

QString loggablePath(const QString& path)
{
    constexpr qsizetype kTokenLikeRun = 16;
    constexpr qsizetype kShownCharacters = 80;
    auto mayBeInToken = [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'-' || c == u'_' || c == u'+' ||
               c == u'=' || c == u'.' || c == u'~';
    };
    QString shown;
    qsizetype i = 0;
    while (i < path.size()) {
        qsizetype end = i;
        while (end < path.size() && mayBeInToken(path[end]))
            ++end;
        if (end - i >= kTokenLikeRun) {
            shown += QStringLiteral("[redacted]");
        } else if (end > i) {
            shown += QStringView(path).sliced(i, end - i);
        } else {
            const QChar c = path[i];
            shown += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                      c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                         ? QChar(u'?')
                         : c;
            end = i + 1;
        }
        i = end;
    }
    if (shown.size() > kShownCharacters) {
        qsizetype cut = kShownCharacters;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.first(cut) + QChar(0x2026);
    }
    return shown;
}

QByteArray newAccessToken()
{
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex();
}

} // namespace quorl
