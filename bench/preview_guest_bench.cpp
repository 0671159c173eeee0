// The preview guest's render request: from "renderPreview" to its "rendered" answer, through the
// guest's real channel, render cycle and frame, on an offscreen surface. The entry document imports
// a number of screen documents (macros of a few elements each), all given as editor buffers (the
// overrides) or some of them on disk; the entry holds about 300 elements.

#include "preview/testing/guest_driver.h"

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
