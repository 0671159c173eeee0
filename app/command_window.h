#pragma once

// The window of a command that runs one engine (`quorl edit`, `quorl preview`), on the platform
// thread: made when the engine starts, given its view host once the engine runs, shown when the
// command says so. Closing it asks the host to close the engine, which ends the command.

#include "engine_host/engine_host.h"

#include "toolkit/foundation/geometry.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace tk {
class EngineConnection;
class WindowHost;
} // namespace tk

namespace quorl {

class EngineContext;

class CommandWindow final : public EngineWindow, public QObject {
public:
    CommandWindow(EngineHost& host, EngineId engine, QString title, tk::Size size);
    ~CommandWindow() override;

    // Makes the view host on the engine's thread and posts `attachRoot` to it.
    void attach(EngineContext& engine, QThread* thread,
                std::function<void(tk::EngineConnection&)> attachRoot);
    // Shows the window now, or as soon as it is attached.
    void show();

    void engineStopping() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EngineHost& m_host;
    EngineId m_engine;
    QString m_title;
    tk::Size m_size;
    std::unique_ptr<tk::WindowHost> m_view;
    bool m_showWhenAttached = false;
};

} // namespace quorl
