#include "toolkit/hosts/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tk {

void SystemClipboard::setText(const QString& text)
{
    // Reads right after a write see it even before the window reports the change.
    m_text = text;
    if (!m_owner)
        return;
    QMetaObject::invokeMethod(
        m_owner.data(), [text] { QGuiApplication::clipboard()->setText(text); },
        Qt::QueuedConnection);
}

} // namespace tk
