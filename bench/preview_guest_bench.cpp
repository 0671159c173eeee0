// The preview guest's render request: from "renderPreview" to its "rendered" answer, through the
// guest's real channel, render cycle and frame, on an offscreen surface. The entry document imports
// a number of screen documents (macros of a few elements each), all given as editor buffers (the
// overrides) or some of them on disk; the entry holds about 300 elements.
//
// The inspector's answers on a screen of 5,000 tagged elements: "inspectTree" (target under 30 ms)
// and "inspectScreen" (the screen facts, under 20 ms), each asked after a new frame, so the ordered
// nodes are collected again as after a render, from the command to its decoded "bounds" reply.

#include "preview/testing/guest_driver.h"

#include "fs/files.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

QString screenDocument(int index)
{
    return u"@Screen"_qs + QString::number(index) + u"\n  Column\n    Text 'Screen "_qs +
           QString::number(index) + u"'\n    Text 'Second line'\n"_qs;
}

QString entryDocument(int screens)
{
    QString text;
    for (int i = 0; i < screens; ++i)
        text += u"import screen_"_qs + QString::number(i) + u'\n';
    text += u"Column\n"_qs;
    for (int i = 0; i < screens; ++i)
        text += u"  $Screen"_qs + QString::number(i) + u'\n';
    for (int i = 0; i < 300 - 3 * screens; ++i)
        text += u"  Text 'Row "_qs + QString::number(i) + u"'\n"_qs;
    return text;
}

void renderPreviewToRendered(benchmark::State& state)
{
    const int screens = int(state.range(0));
    const int overrides = int(state.range(1));
    QTemporaryDir project;
    const QString folder = project.path() + u"/quorl"_qs;
    const QString entry = folder + u"/main.quorl"_qs;
    auto buffers = std::make_shared<ValueMap>();
    buffers->insert(Value(entry), Value(entryDocument(screens)));
    for (int i = 0; i < screens; ++i) {
        const QString path = folder + u"/screen_"_qs + QString::number(i) + u".quorl"_qs;
        if (i < overrides - 1)
            buffers->insert(Value(path), Value(screenDocument(i)));
        else {
            QDir().mkpath(folder);
            QFile file(path);
            (void)file.open(QIODevice::WriteOnly);
            file.write(screenDocument(i).toUtf8());
        }
    }
    GuestDriver guest({.size = {800, 1200}});
    std::int64_t request = 0;
    for (auto _ : state) {
        guest.clearEvents();
        guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, entry},
                                                        {u"overrides"_qs, Value(buffers)},
                                                        {u"requestId"_qs, ++request}}));
        while (guest.eventsNamed(u"rendered"_qs).empty())
            guest.settle();
    }
}
BENCHMARK(renderPreviewToRendered)
    ->ArgsProduct({{1, 20, 100}, {1, 10}})
    ->Unit(benchmark::kMillisecond);

// Rows of four texts in a wrap, every element on the page: five tags a row.
QString taggedPage(int tags)
{
    QString text = u"Container color:'#FFFFFFFF'\n  Wrap\n"_qs;
    for (int i = 0; i + 5 <= tags; i += 5) {
        text += u"    Row\n"_qs;
        for (int j = 0; j < 4; ++j)
            text += QStringLiteral("      Text 't%1'\n").arg(i + j);
    }
    return text;
}

void askInspectorAfterANewFrame(benchmark::State& state, const QString& command)
{
    QTemporaryDir project;
    const QString entry = project.path() + u"/app.quorl"_qs;
    if (!writeTextFileAtomically(project.path() + u"/project.json"_qs,
                                 u"{\"name\": \"Inspect\"}"_qs) ||
        !writeTextFileAtomically(entry, taggedPage(5000))) {
        state.SkipWithError("cannot write the project");
        return;
    }
    GuestDriver guest({.size = {1200, 4000}});
    guest.send(u"renderPreview"_qs, guestArguments({{u"entryPath"_qs, entry}, {u"requestId"_qs, 1}}));
    guest.settle();
    if (guest.eventsNamed(u"rendered"_qs).empty()) {
        state.SkipWithError("the page did not render");
        return;
    }
    std::int64_t request = 1;
    std::size_t answer = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tk::Binding::current().scheduler().scheduleForcedFrame();
        guest.settle();
        guest.clearEvents();
        state.ResumeTiming();
        guest.send(command, guestArguments({{u"requestId"_qs, ++request}}));
        guest.settle();
        const std::vector<GuestEvent> replies = guest.eventsNamed(u"bounds"_qs);
        if (replies.size() != 1) {
            state.SkipWithError(QString(u"no single answer: "_qs + guest.eventNames().join(u' ')).toStdString().c_str());
            return;
        }
        answer = command == u"inspectTree"
                     ? replies.front().field(u"tree"_qs).toList()->size()
                     : std::size_t(replies.front().field(u"facts"_qs).toString().size());
    }
    state.counters[command == u"inspectTree" ? "rows" : "chars"] = double(answer);
}

void inspectTreeOfFiveThousand(benchmark::State& state)
{
    askInspectorAfterANewFrame(state, u"inspectTree"_qs);
}
BENCHMARK(inspectTreeOfFiveThousand)->Unit(benchmark::kMillisecond);

void inspectScreenOfFiveThousand(benchmark::State& state)
{
    askInspectorAfterANewFrame(state, u"inspectScreen"_qs);
}
BENCHMARK(inspectScreenOfFiveThousand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
