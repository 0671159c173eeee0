// The chat's media players: the media rows of a 20,000-character agent text with 200 mentions
// (budget 2 ms once the patterns are compiled), and a feed of 50 players scrolled for 10 s at
// 60 frames a second (budget 16 ms a frame, at most one in-view test per player per frame; the
// counter "tests_per_player_frame" must stay at or under 1).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/chat_media_bench

#include "agent_chat/chat_media_controller.h"
#include "agent_chat/chat_media_player.h"
#include "agent_chat/chat_media_refs.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

// Twenty files of the project, each named ten times among words, in backticks and bare.
void rowsOfALongAgentText(benchmark::State& state)
{
    QTemporaryDir project;
    QDir(project.path()).mkpath(u"renders"_qs);
    QString text;
    for (int m = 0; m < 200; ++m) {
        const QString name = u"renders/clip"_qs + QString::number(m % 20) +
                             (m % 3 == 0 ? u".mp4"_qs : u".wav"_qs);
        if (m < 20) {
            QFile file(project.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        text += m % 2 == 0 ? u"The take `"_qs + name + u"` is ready; "_qs
                           : u"and "_qs + name + u", as asked. "_qs;
        while (text.size() < (m + 1) * 100)
            text += u"Some words about the cut and the sound. "_qs;
    }
    text.truncate(20'000);
    benchmark::DoNotOptimize(chatMediaRows(text, project.path())); // compiles the patterns
    for (auto _ : state)
        benchmark::DoNotOptimize(chatMediaRows(text, project.path()));
    state.counters["rows"] = double(chatMediaRows(text, project.path()).size());
}
BENCHMARK(rowsOfALongAgentText)->Unit(benchmark::kMicrosecond);

// A host that is there (so the players are built) and opens nothing: the feed only scrolls.
class IdleHost final : public QuorlMediaInterface {
public:
    Task<Result<QuorlMediaSessionRef>> open(QuorlMediaRequest) override
    {
        co_return fail(u"media.platform"_qs, u"not in a benchmark"_qs);
    }
};

void feedOfFiftyPlayersScrolled(benchmark::State& state)
{
    auto host = std::make_shared<IdleHost>();
    auto controller = std::make_shared<ChatMediaController>(
        ChatMediaController::Options{.host = [host] { return host; },
                                     .posters = [](QString) -> Task<std::optional<QImage>> {
                                         co_return std::nullopt;
                                     }});
    std::vector<tk::ViewPtr> rows;
    for (int i = 0; i < 50; ++i) {
        const bool video = i % 2 == 0;
        const QString path = u"/renders/take"_qs + QString::number(i) +
                             (video ? u".mp4"_qs : u".wav"_qs);
        rows.push_back(tk::make<ChatMediaPlayer>({.hold = MediaHold::feed,
                                                  .path = path,
                                                  .kind = video ? u"video"_qs : u"audio"_qs,
                                                  .name = path.section(u'/', -1),
                                                  .controller = controller}));
    }
    tk::ViewTester t;
    tk::ScrollController scroll;
    t.pumpView(tk::make<tk::Material>({.child = tk::make<tk::ListView>({
                   .options = {.controller = &scroll},
                   .delegate = tk::SliverChildDelegate::list(std::move(rows)),
               })}),
               tk::Size{420, 700});
    const double range = scroll.position()->maxScrollExtent();
    const std::uint64_t testsBefore = chatMediaInViewTests();
    std::int64_t frames = 0;
    double playersShown = 0; // summed over the frames: the players built in each
    double offset = 0;
    double step = range / 150; // down and up the whole feed twice in the 10 s
    for (auto _ : state) {
        offset += step;
        if (offset > range || offset < 0) {
            step = -step;
            offset += 2 * step;
        }
        scroll.jumpTo(offset);
        t.pump(Duration{16'667});
        ++frames;
        state.PauseTiming();
        playersShown += double(t.findAll(tk::Finder::byType<ChatMediaPlayer>()).size());
        state.ResumeTiming();
    }
    const double tests = double(chatMediaInViewTests() - testsBefore);
    state.counters["tests_per_frame"] = tests / double(frames);
    state.counters["tests_per_player_frame"] = tests / std::max(1.0, playersShown);
    t.pumpView(tk::make<tk::SizedBox>({}));
    controller->dispose();
}
// 600 frames: 10 s at 60 frames a second.
BENCHMARK(feedOfFiftyPlayersScrolled)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
