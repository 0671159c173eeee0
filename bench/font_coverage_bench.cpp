// Reading which scripts a font covers from its character map: FontCoverage::scriptsOf on the
// largest font installed on this machine, and on a generated file of about 20 MB whose format 12
// table (40,000 groups, as large CJK fonts carry) sits at its end. The aim is under 5 ms for the
// large file.
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   font_coverage_bench && build/release/bench/font_coverage_bench

#include "analyzer/font_coverage.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

void put16(QByteArray& bytes, quint32 value)
{
    bytes.append(char(value >> 8 & 0xFF));
    bytes.append(char(value & 0xFF));
}

void put32(QByteArray& bytes, quint32 value)
{
    put16(bytes, value >> 16);
    put16(bytes, value & 0xFFFF);
}

// About `megabytes` of glyph data, then a character map of `groups` format 12 groups that cover
// every second block of 4 code points from 0x20 on.
QByteArray largeCjkLikeFont(int megabytes, quint32 groups)
{
    const quint32 padding = quint32(megabytes) * 1024 * 1024;
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, 1);
    put16(font, 0);
    put16(font, 0);
    put16(font, 0);
    font += "cmap";
    put32(font, 0);
    put32(font, 28 + padding);
    put32(font, 0);
    font += QByteArray(int(padding), '\0');
    put16(font, 0);
    put16(font, 1);
    put16(font, 3);
    put16(font, 10);
    put32(font, 12);
    put16(font, 12);
    put16(font, 0);
    put32(font, 16 + 12 * groups);
    put32(font, 0);
    put32(font, groups);
    for (quint32 g = 0; g < groups; ++g) {
        put32(font, 0x20 + 8 * g);
        put32(font, 0x20 + 8 * g + 3);
        put32(font, g + 1);
    }
    return font;
}

QString largestInstalledFont()
{
    QString largest;
    qint64 largestSize = 0;
    QDirIterator fonts(QStringLiteral("/usr/share/fonts"),
                       {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (fonts.hasNext()) {
        const QFileInfo info(fonts.next());
        if (info.size() > largestSize) {
            largestSize = info.size();
            largest = info.filePath();
        }
    }
    return largest;
}

void BM_ScriptsOfLargestInstalledFont(benchmark::State& state)
{
    QFile file(largestInstalledFont());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no installed font");
        return;
    }
    const QByteArray bytes = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(FontCoverage::scriptsOf(bytes));
    state.SetLabel(file.fileName().toStdString());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ScriptsOfLargestInstalledFont)->Unit(benchmark::kMicrosecond);

void BM_ScriptsOfGenerated20MbFont(benchmark::State& state)
{
    const QByteArray bytes = largeCjkLikeFont(20, 40000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FontCoverage::scriptsOf(bytes));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ScriptsOfGenerated20MbFont)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorl
