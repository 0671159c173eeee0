#pragma once

// A gesture binding on a fake clock with one target that hands every down to the recognisers a
// test registers, as a gesture detector view does, and helpers that send pointer events stamped
// with the fake time.

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/gestures/recognizer.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace tk::testing {

class GestureTest : public ::testing::Test {
public:
    GestureTest()
    {
        engine.slot<IssueSink>().setHook([this](const Issue& issue) { issues.push_back(issue); });
    }

    // Every down over the target goes to these recognisers, in order.
    template <class R, class... Args> R& add(Args&&... args)
    {
        auto recognizer = std::make_unique<R>(gestures, std::forward<Args>(args)...);
        R& ref = *recognizer;
        target.recognizers.push_back(std::move(recognizer));
        return ref;
    }

    PointerEvent event(PointerEventKind kind, int pointer, Offset position, int buttons = 0)
    {
        PointerEvent e;
        e.kind = kind;
        e.pointer = pointer;
        e.position = position;
        e.buttons = buttons;
        e.timeStamp = quorl::Duration{clock->monotonicMicros()};
        return e;
    }
    void send(const PointerEvent& e)
    {
        gestures.handlePointerEvent(e, [this](Offset) {
            HitTestResult result;
            result.add(target);
            return result.path();
        });
        clock->flush();
    }
    void down(int pointer, Offset at, int buttons = kPrimaryButton)
    {
        send(event(PointerEventKind::down, pointer, at, buttons));
    }
    void move(int pointer, Offset to, int buttons = kPrimaryButton)
    {
        send(event(PointerEventKind::move, pointer, to, buttons));
    }
    void up(int pointer, Offset at) { send(event(PointerEventKind::up, pointer, at)); }
    void tap(int pointer, Offset at)
    {
        down(pointer, at);
        up(pointer, at);
    }
    void wait(int ms) { clock->advanceMillis(ms); }
    void say(QString what) { log << std::move(what); }

    struct Target final : HitTestTarget {
        void handleEvent(const PointerEvent& event, const HitTestEntry& entry) override
        {
            for (const auto& recognizer : recognizers) {
                if (event.kind == PointerEventKind::down)
                    recognizer->addPointer(event, entry.transform);
                else if (event.kind == PointerEventKind::panZoomStart)
                    recognizer->addPointerPanZoom(event, entry.transform);
            }
        }
        std::vector<std::unique_ptr<GestureRecognizer>> recognizers;
    };

    std::shared_ptr<quorl::FakeClock> clock = std::make_shared<quorl::FakeClock>();
    quorl::EngineContext engine{{clock, QStringLiteral("gestures")}};
    quorl::EngineContext::Scope scope{engine};
    // Declared before the target, so recognisers (in the target) go first.
    GestureBinding gestures;
    Target target;
    QStringList log;
    std::vector<Issue> issues;
};

} // namespace tk::testing
