#include "shell/safe_mode.h"

#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

bool SafeMode::claim() const
{
    const QByteArray marker = QFile::encodeName(m_supportDirectory + QStringLiteral("/SAFE_MODE"));
    struct stat info {};
    if (::lstat(marker.constData(), &info) == 0) {
        // Seen: this start is in safe mode, the next one is not, unless the marker cannot go.
        return ::unlink(marker.constData()) == 0;
    }
    if (errno != ENOENT)
        return false; // the marker could not be tested: no safe mode, the environment is not asked
    if (!m_environment.contains(QStringLiteral("QUORL_SAFE_MODE")))
        return false;
    const QString value =
        m_environment.value(QStringLiteral("QUORL_SAFE_MODE")).trimmed().toLower();
    return !(value.isEmpty() || value == u"0" || value == u"false" || value == u"no" ||
             value == u"off");
}

} // namespace quorl
