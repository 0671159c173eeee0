// Frames of the interaction elements on a fake clock, one per iteration:
//
//   BM_PointerDataHoverSweep      200 cards, each a PointerData with its own two variables that
//                                 one label reads; the mouse sweeps across them, one event and one
//                                 frame per iteration. Counted: the elements rebuilt per frame
//                                 (one card's dependants, not the page's).
//   BM_AnimatedContainersFrame    100 AnimatedContainers bound to one variable, all running at
//                                 once: one frame of the run.
//   BM_VideoPositionUpdate        a video with its control strip under a 20-row page, its
//                                 scripted session reporting a new position at 30 Hz: one update
//                                 and its frame. Counted: the elements rebuilt per update (the
//                                 strip's, not the video view's or the page's).
//
// Text needs a QGuiApplication, so this program has its own main; run it with
// QT_QPA_PLATFORM=offscreen from a release build.

#include "page_engine.h"

#include "render/builders/media/video_element.h"
#include "render/element_register.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/gestures/pointer_event.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/text_views.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

// ---- A scripted media host: opens at once, the bench reports positions.

class BenchSession final : public QuorlMediaSession {
public:
    Stream<QuorlMediaStatus> statusStream() const override { return m_status.stream(); }
    Stream<Duration> positionStream() const override { return m_position.stream(); }
    Stream<Duration> durationStream() const override { return m_duration.stream(); }
    Task<> play() override { co_return; }
    Task<> pause() override { co_return; }
    Task<> seek(Duration) override { co_return; }
    Task<> setVolume(double) override { co_return; }
    void close() override
    {
        m_status.close();
        m_duration.close();
    }
    tk::ViewPtr buildSurface(tk::BoxFit) override
    {
        return tk::make<tk::ColoredBox>({.color = tk::Color(0xFF336699)});
    }

    void report(QuorlMediaStatus status) { m_status.add(status); }
    void reportPosition(Duration at) { m_position.add(at); }
    void reportDuration(Duration length) { m_duration.add(length); }

private:
    StreamController<QuorlMediaStatus> m_status;
    StreamController<Duration> m_position;
    StreamController<Duration> m_duration;
};

class BenchMediaHost final : public QuorlMediaInterface {
public:
    Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest) override
    {
        session = std::make_shared<BenchSession>();
        co_return QuorlMediaSessionRef(session);
    }
    std::shared_ptr<BenchSession> session;
};

// Runs the engine's queued microtasks (stream deliveries) and draws a frame.
void settle(BenchPageEngine& engine)
{
    engine.clock->flush();
    engine.frame();
}

QString hoverCardsDocument()
{
    QString variables;
    QString cards;
    for (int i = 0; i < 200; ++i) {
        const QString n = QString::number(i);
        variables += u"@x"_qs + n + u":0\n@y"_qs + n + u":0\n"_qs;
        cards += u"    PointerData x:$x"_qs + n + u" y:$y"_qs + n +
                 u"\n"
                 "      Container width:60 height:60 color:'#FFE3F2FD'\n"
                 "        Text {x"_qs +
                 n + u" + ' ' + y"_qs + n + u"}\n"_qs;
    }
    return variables + u"SizedBox width:1280\n  Wrap\n"_qs + cards;
}

void BM_PointerDataHoverSweep(benchmark::State& state)
{
    BenchPageEngine engine;
    const std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(hoverCardsDocument());
    engine.show(root->children().back());
    engine.frame();
    // The cards are 60 wide in rows of 21; the mouse moves 3 px per event along the first row.
    double x = 1;
    tk::workCounters().reset();
    for (auto _ : state) {
        x = x + 3 > 1260 ? 1 : x + 3;
        engine.binding().handlePointer(
            {.kind = tk::PointerEventKind::hover, .device = 1, .position = {x, 30}});
        settle(engine);
    }
    state.counters["elementsRebuiltPerFrame"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_PointerDataHoverSweep)->Unit(benchmark::kMicrosecond);

void BM_AnimatedContainersFrame(benchmark::State& state)
{
    BenchPageEngine engine;
    QString boxes;
    for (int i = 0; i < 100; ++i)
        boxes += u"  AnimatedContainer width:{wide ? 120 : 40} height:20 color:'#FF43A047' "
                 "duration:100000\n"_qs;
    const std::shared_ptr<QuorlRootElement> root =
        QuorlElementParser::fromString(u"@wide:false\nWrap\n"_qs + boxes);
    engine.show(root->children().back());
    const auto wide = quorlVariableOf(root->params().value(Value(u"wide"_qs)));
    tk::workCounters().reset();
    wide->setValue(Value(true));
    settle(engine);
    state.counters["elementsRebuiltOnChange"] = double(tk::workCounters().elementsRebuilt);
    std::int64_t now = 0;
    tk::workCounters().reset();
    for (auto _ : state) {
        now += 16000;
        engine.binding().scheduler().drawFrame(Duration{now});
    }
    state.counters["nodesLaidOutPerFrame"] =
        double(tk::workCounters().nodesLaidOut) / double(state.iterations());
}
BENCHMARK(BM_AnimatedContainersFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_VideoPositionUpdate(benchmark::State& state)
{
    BenchPageEngine engine;
    auto host = std::make_shared<BenchMediaHost>();
    auto video = std::make_shared<QuorlVideoBuilder>(host);
    video->setName(u"Video"_qs);
    QuorlRegister::instance().addAllBuilders({video});
    QString rows;
    for (int i = 0; i < 20; ++i)
        rows += u"  Text 'Row "_qs + QString::number(i) + u"'\n"_qs;
    const std::shared_ptr<QuorlRootElement> root = QuorlElementParser::fromString(
        u"@play:0\nColumn\n  SizedBox width:640\n"
        "    Video src:'https://media.example/clip.mp4' play:$play\n"_qs +
        rows);
    engine.show(root->children().back());
    const auto play = quorlVariableOf(root->params().value(Value(u"play"_qs)));
    (void)play->value().hostAs<QuorlCallbackVariable>()->call();
    settle(engine);
    host->session->reportDuration(Duration::fromSeconds(3600));
    host->session->report(QuorlMediaStatus::playing);
    settle(engine);
    std::int64_t position = 0;
    tk::workCounters().reset();
    for (auto _ : state) {
        position += 33333;
        host->session->reportPosition(Duration{position});
        settle(engine);
    }
    state.counters["elementsRebuiltPerUpdate"] =
        double(tk::workCounters().elementsRebuilt) / double(state.iterations());
}
BENCHMARK(BM_VideoPositionUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
