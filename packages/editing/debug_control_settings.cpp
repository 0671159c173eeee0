#include "editing/debug_control_settings.h"

namespace quorl {

bool debugControlEnabledIn(const QProcessEnvironment& environment)
{
    const QString value =
        environment.value(QStringLiteral("QUORL_DEBUG_CONTROL")).trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"yes" || value == u"on";
}

quint16 debugControlPortFrom(const QProcessEnvironment& environment)
{
    bool ok = false;
    const qlonglong port =
        environment.value(QStringLiteral("QUORL_DEBUG_CONTROL_PORT")).trimmed().toLongLong(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return kDefaultDebugControlPort;
    return quint16(port);
}

} // namespace quorl
