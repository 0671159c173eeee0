#pragma once

// The engine the render benchmarks draw pages in: a fake clock, the toolkit binding at 1280x800,
// and the page shown as the root view. Include from the benchmark's own source only.

#include "render/pipeline.h"

#include "element_parser/markup/root_element.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

struct BenchPageEngine {
    BenchPageEngine() { binding().setViewConfiguration({{1280, 800}, 1.0}); }
    tk::Binding& binding() { return engine.slot<tk::Binding>(); }
    void frame() { binding().scheduler().drawFrame(Duration{}); }
    // Shows the element's view as the root view and draws a frame.
    void show(const QuorlElementRef& top)
    {
        binding().attachRootView(tk::make<tk::Builder>(
            {.builder = [top](tk::BuildContext&) { return buildWidgetFromQuorlElement(top); }}));
        frame();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("bench")}};
    EngineContext::Scope scope{engine};
};

} // namespace quorl
