#pragma once

// The application's clipboard (QGuiApplication::clipboard()) seen from an engine that may run on
// another thread than the window. Writes are posted to the thread of `owner` (the window, on the
// main thread) and dropped once it is gone; reads answer the text the window last reported, so
// the engine never waits for the main thread.
//
// Used on the engine's thread, except the constructor.

#include "toolkit/services/clipboard.h"

#include <QObject>
#include <QPointer>

namespace tk {

class SystemClipboard final : public Clipboard {
public:
    explicit SystemClipboard(QObject* owner)
        : m_owner(owner)
    {}

    void setText(const QString& text) override;
    QString text() const override { return m_text; }

    // The system clipboard now holds `text` (the window reports each change).
    void setKnownText(const QString& text) { m_text = text; }

private:
    QPointer<QObject> m_owner;
    QString m_text;
};

} // namespace tk
