#include "ai_ui/shell/platform_account.h"

#include <QUrl>

namespace quorl {

namespace {

bool isInitialLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'Я') ||
           (u >= u'а' && u <= u'я');
}

} // namespace

QString initialsOf(const QString& keyOrEmail)
{
    const qsizetype at = keyOrEmail.indexOf(u'@');
    const QString local = at < 0 ? keyOrEmail : keyOrEmail.left(at);
    QString letters;
    for (const QChar c : local) {
        if (isInitialLetter(c))
            letters += c;
        if (letters.size() == 2)
            break;
    }
    return letters.isEmpty() ? u"?"_qs : letters.toUpper();
}

QString AccountState::initials() const
{
    return account ? initialsOf(*account) : u"?"_qs;
}

QString accountLabelOf(const QString& accountKey)
{
    const qsizetype blank = accountKey.indexOf(u' ');
    if (blank < 0)
        return accountKey;
    const QString email = accountKey.left(blank);
    const QUrl server(accountKey.mid(blank + 1).trimmed());
    if (server.host().isEmpty())
        return email;
    QString host = server.host();
    if (server.port() != -1)
        host += u':' + QString::number(server.port());
    return email + u" · "_qs + host;
}

} // namespace quorl
