/*
 * Turns account data into the short texts the studio shows: initials, a readable account label and
 * the names of error codes. It also gives the session's account operations default bodies that
 * finish with false, so an implementation overrides just those it supports.
 */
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

// For "7anna.b@host" the part before the @ is scanned, the digit is skipped, a and n are kept, and
// the result is "AN". A text that starts with @ has nothing before it and gives "?".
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
    // QUrl finds a host only when the address has a scheme; a bare host name parses as a path, and
    // the label is then the e-mail alone.
    const QUrl server(accountKey.mid(blank + 1).trimmed());
    if (server.host().isEmpty())
        return email;
    QString host = server.host();
    // port() is -1 unless the address spells a port out; a scheme's default port is not filled in.
    // Host studio with port 8443 gives "studio:8443".
    if (server.port() != -1)
        host += u':' + QString::number(server.port());
    return email + u" · "_qs + host;
}

QString accountErrorName(AccountError error)
{
    // Without a default case a compiler can warn when a new error code has no name here. The
    // return after the switch covers a value outside the enumeration.
    switch (error) {
    case AccountError::credentialsRequired:
        return u"credentialsRequired"_qs;
    case AccountError::weakPassword:
        return u"weakPassword"_qs;
    case AccountError::emailRequired:
        return u"emailRequired"_qs;
    case AccountError::resetTokenInvalid:
        return u"resetTokenInvalid"_qs;
    case AccountError::emailRateLimited:
        return u"emailRateLimited"_qs;
    case AccountError::badCredentials:
        return u"badCredentials"_qs;
    case AccountError::pendingApproval:
        return u"pendingApproval"_qs;
    case AccountError::accountSuspended:
        return u"accountSuspended"_qs;
    case AccountError::emailNotVerified:
        return u"emailNotVerified"_qs;
    case AccountError::rateLimited:
        return u"rateLimited"_qs;
    case AccountError::bootstrapCodeRequired:
        return u"bootstrapCodeRequired"_qs;
    case AccountError::registrationClosed:
        return u"registrationClosed"_qs;
    case AccountError::emailTaken:
        return u"emailTaken"_qs;
    case AccountError::signUpFailed:
        return u"signUpFailed"_qs;
    case AccountError::serverAddressInvalid:
        return u"serverAddressInvalid"_qs;
    case AccountError::serverUnreachable:
        return u"serverUnreachable"_qs;
    case AccountError::notAQuorlServer:
        return u"notAQuorlServer"_qs;
    case AccountError::serverTooOld:
        return u"serverTooOld"_qs;
    case AccountError::editorTooOld:
        return u"editorTooOld"_qs;
    case AccountError::passwordSame:
        return u"passwordSame"_qs;
    case AccountError::signInFailed:
        return u"signInFailed"_qs;
    }
    return u"signInFailed"_qs;
}

// This and the operations below complete at once with false and touch no state. An override that
// fails has to put the reason in state().error itself, since the base class stores none.
Task<bool> PlatformAuthCubit::login(QString, QString, std::optional<QString>)
{
    co_return false;
}

Task<bool> PlatformAuthCubit::signup(std::optional<QString>, QString, QString,
                                     std::optional<QString>)
{
    co_return false;
}

Task<bool> PlatformAuthCubit::forgotPassword(QString)
{
    co_return false;
}

Task<bool> PlatformAuthCubit::resendVerification(QString)
{
    co_return false;
}

Task<bool> PlatformAuthCubit::resetPassword(QString, QString)
{
    co_return false;
}

Task<bool> PlatformAuthCubit::changePassword(QString, QString)
{
    co_return false;
}

} // namespace quorl
