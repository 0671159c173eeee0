#pragma once

// The "action" function, by which an expression sends a named action to the application. The
// default (QuorlHostActionFunction) does nothing; the renderer registers a QuorlActionFunction
// over it, which offers the name to the engine's action handlers.

#include "base/result.h"
#include "element_parser/functions/builtin_function.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

// What the action function asks of the UI toolkit's frame scheduler. The toolkit sits above this
// package, so the application hands in an implementation.
class QuorlFrameScheduler {
public:
    virtual ~QuorlFrameScheduler();
    // Whether a frame is being built, laid out or painted (the persistent-callbacks phase).
    [[nodiscard]] virtual bool inPersistentCallbacksPhase() const = 0;
};

// The default "action": does nothing and answers null.
class QuorlHostActionFunction final : public QuorlBuiltinFunction {
public:
    QuorlHostActionFunction();
    [[nodiscard]] Result<Value> call(const ValueMap& args) const override;
};

// The renderer's "action": offers a text name to the engine's handlers, newest first, until one
// handles it. Always answers null, so action(…) may stand anywhere an expression may.
class QuorlActionFunction final : public QuorlBuiltinFunction {
public:
    // Takes the action name; returns whether it handled it.
    using Handler = std::function<bool(const QString& name)>;
    using HandlerId = std::int64_t;

    explicit QuorlActionFunction(std::shared_ptr<const QuorlFrameScheduler> scheduler);

    // The calling thread's engine's handlers. Mounting an actions element adds one; disposing it
    // removes it.
    static HandlerId addHandler(Handler handler);
    static void removeHandler(HandlerId id);

    [[nodiscard]] Result<Value> call(const ValueMap& args) const override;

private:
    std::shared_ptr<const QuorlFrameScheduler> m_scheduler;
};

} // namespace quorl
