#pragma once

// The thread of one engine: `begin` sets the engine up on the new thread and returns what must
// live while the engine runs; then the thread's event loop runs until quit(); then that is
// destroyed, on the same thread, which ends the engine. Internal to the engine host.

#include <QThread>

#include <functional>
#include <memory>

namespace quorl {

class EngineThread final : public QThread {
public:
    // What lives while the engine runs; destroyed when its loop has ended.
    struct Session {
        virtual ~Session() = default;
    };

    explicit EngineThread(std::function<std::unique_ptr<Session>()> begin)
        : m_begin(std::move(begin))
    {}

protected:
    void run() override
    {
        std::unique_ptr<Session> session = m_begin();
        exec();
        session.reset();
    }

private:
    std::function<std::unique_ptr<Session>()> m_begin;
};

} // namespace quorl
