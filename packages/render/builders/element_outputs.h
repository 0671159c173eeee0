#pragma once

// Element outputs: how data, logic and observer elements hand results to the document. An output
// parameter names a variable (`data:@d`); the element writes the variable whenever its result
// changes, in one of four ways:
//
//   silent       the value changes, nobody hears of it (while the element is built or rebuilt)
//   notifying    the value changes and the listeners run (or join the open notification batch)
//   frame-safe   inside a frame's build, layout or paint: silent now, listeners after the frame
//                (if the element is still mounted); otherwise notifying
//   batched      several outputs written silently during a build, each notified once after the
//                frame, in the order written
//
// Every write compares first: an equal value changes nothing and notifies nobody. An action is
// published as a callback value whose one handler runs the element's operation.
//
// Engine thread only.

#include "render/quorl_params.h"

#include "toolkit/widgets/component.h"

#include <memory>
#include <vector>

namespace quorl {

class QuorlCallbackVariable;
class QuorlSubscribeVariable;

// The variable the output parameter names, or null when it is absent or names no variable (a
// literal is ignored). A member path is returned too; writes to it change nothing.
[[nodiscard]] std::shared_ptr<QuorlSubscribeVariable> quorlOutputVariable(const QuorlParams& params,
                                                                          const QString& key);
// The same for an output that must be a variable when present: a literal fails the build
// (QuorlBuildFailure).
[[nodiscard]] std::shared_ptr<QuorlSubscribeVariable>
quorlRequiredOutputVariable(const QuorlParams& params, const QString& key);

void quorlWriteSilently(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value);
void quorlWriteNotifying(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value);
// `anchor` is the writing element's state: the listeners after the frame run only while it is
// mounted.
void quorlWriteFrameSafe(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value,
                         const tk::StateAnchor& anchor);

// The outputs an element writes during its own build, notified together after the frame.
class QuorlBatchedOutputs {
public:
    // Writes silently; a changed variable is remembered (once).
    void write(const std::shared_ptr<QuorlSubscribeVariable>& output, const Value& value);
    // After the current frame, while `anchor` is mounted, notifies every remembered variable once,
    // in the order first written, and forgets them.
    void notifyAfterFrame(const tk::StateAnchor& anchor);

private:
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> m_changed;
};

// A new callback value with no argument names that runs `operation`, written silently into the
// output (a new callback never equals the old one, so the write always happens). Null output:
// nothing is published and null is returned.
std::shared_ptr<QuorlCallbackVariable>
quorlPublishAction(const std::shared_ptr<QuorlSubscribeVariable>& output,
                   std::function<Result<Value>()> operation);
// The same for an action that takes arguments: a callback value with those argument names whose
// one handler gets the call's arguments.
std::shared_ptr<QuorlCallbackVariable>
quorlPublishAction(const std::shared_ptr<QuorlSubscribeVariable>& output, QStringList argumentNames,
                   std::function<Result<Value>(const MapRef& arguments)> handler);

} // namespace quorl
