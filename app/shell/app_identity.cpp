/*
 * Supplies the build's version text and sets it, with the application's name, as
 * QCoreApplication's static properties before start.
 */
#include "shell/app_identity.h"

#include "quorl_version.h"

#include <QCoreApplication>

namespace quorl {

QString applicationVersionText()
{
    return QStringLiteral(QUORL_VERSION_TEXT);
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("quorl"));
    QCoreApplication::setApplicationVersion(applicationVersionText());
}

} // namespace quorl
