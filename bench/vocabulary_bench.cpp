// Reading the element vocabulary: a generated set of 300 Builder elements with 10 parameters each
// (named parameters with documentation, nested fields, variants and macro groups, positional
// arguments), read from one source with BuilderRegistry::fromQuorl, and loaded as 6 descriptor
// documents plus a shared "parsers" document through the loader's combined parse. Then the
// start-up load of the vocabulary installed with the application (the packaged descriptor
// documents and the Russian documentation translations, found next to the program).
//
//   cmake --preset release -B build/release && cmake --build build/release --target
//   vocabulary_bench && build/release/bench/vocabulary_bench

#include "engine/engine_context.h"
#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"
#include "vocabulary/descriptor_docs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

constexpr int kBuilders = 300;
constexpr int kDocuments = 6;

// One element: 2 positional arguments and 8 named parameters, one of which has nested fields
// and one variants, with a macro group that passes its since on. 10 parameters, about 30 lines.
QString builder(int index)
{
    const QString n = QString::number(index);
    return QStringLiteral("Builder \"Element") + n + QStringLiteral("\" type:widget since:") +
           QString::number(index % 90) +
           QStringLiteral(" seeAlso:[\"Text\", \"Row\"]\n"
                          "  Doc text:\"Element number ") +
           n +
           QStringLiteral(" of the generated vocabulary.\"\n"
                          "  Example \"Basic\" code:\"Element0 'a'\\n  Text 'b'\"\n"
                          "  Argument hostType:\"String\"\n"
                          "    Doc text:\"The label.\"\n"
                          "  Argument index:1 hostType:\"double?\"\n"
                          "  Param \"color\" hostType:\"Color?\" access:\"getColor\"\n"
                          "    Doc text:\"The fill colour.\"\n"
                          "  Param \"align\" hostType:\"String\" default:\"start\"\n"
                          "    #allowedValues \"start\" \"center\" \"end\"\n"
                          "  Param \"border\" hostType:\"Border?\" since:4\n"
                          "    Param \"width\" hostType:\"double\" since:6\n"
                          "    Param \"color\" hostType:\"Color\"\n"
                          "  Param \"fill\" hostType:\"Fill?\"\n"
                          "    Variant \"QuorlParams\"\n"
                          "      Param \"opacity\" hostType:\"double\"\n"
                          "    Variant \"gradient\"\n"
                          "      Argument hostType:\"String\"\n"
                          "  Param \"states\" hostType:\"Color\" resolver:\"states\"\n"
                          "  Param \"items\" hostType:\"List\" list:\"Item\"\n"
                          "  $Sized 12\n"
                          "  ChildMacro \"header\"\n"
                          "  ChildMacro required:true\n");
}

// The shared document: value types, resolver keys and the macro the elements use.
QString sharedDocument()
{
    QString text = QStringLiteral("ResolverKeys states hovered pressed focused\n"
                                  "@Sized $version\n"
                                  "  Macros since:$version\n"
                                  "    Param \"width\" hostType:\"double?\"\n"
                                  "    Param \"height\" hostType:\"double?\"\n");
    for (int index = 0; index < 20; ++index) {
        text += QStringLiteral("@QuorlValueParser.Type") + QString::number(index) +
                QStringLiteral("\n  Param hostType:\"Type") + QString::number(index) +
                QStringLiteral("\"\n    Doc text:\"A value type.\"\n");
    }
    return text;
}

DescriptorSources generatedSources()
{
    DescriptorSources sources;
    sources.emplace_back(QStringLiteral("parsers"), sharedDocument());
    const int perDocument = kBuilders / kDocuments;
    for (int document = 0; document < kDocuments; ++document) {
        QString text = QStringLiteral("import parsers\n");
        for (int index = document * perDocument; index < (document + 1) * perDocument; ++index)
            text += builder(index);
        sources.emplace_back(QStringLiteral("widgets") + QString::number(document), text);
    }
    return sources;
}

void BM_ReadVocabularyFromOneSource(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    // The macro the elements use comes with the source itself here.
    QString text = sharedDocument();
    for (int index = 0; index < kBuilders; ++index)
        text += builder(index);
    for (auto _ : state) {
        Result<std::shared_ptr<BuilderRegistry>> registry = BuilderRegistry::fromQuorl(text);
        if (!registry || (*registry)->builderNames().size() != kBuilders) {
            state.SkipWithError("the vocabulary was not read");
            break;
        }
        benchmark::DoNotOptimize(registry->get());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ReadVocabularyFromOneSource)->Unit(benchmark::kMillisecond);

void BM_LoadVocabularyFromSources(benchmark::State& state)
{
    EngineContext engine;
    EngineContext::Scope scope(engine);
    const DescriptorSources sources = generatedSources();
    for (auto _ : state) {
        std::shared_ptr<const BuilderRegistry> registry;
        // Nothing in the load waits on the clock, so the task finishes within the call.
        auto task = BuilderRegistryLoader::loadFromSources(sources).then(
            [&registry](std::shared_ptr<const BuilderRegistry> loaded) {
                registry = std::move(loaded);
            });
        if (!registry || registry->builderNames().size() != kBuilders) {
            state.SkipWithError("the vocabulary was not loaded");
            break;
        }
        benchmark::DoNotOptimize(registry.get());
    }
}
BENCHMARK(BM_LoadVocabularyFromSources)->Unit(benchmark::kMillisecond);

// Runs the engine's event loop until `done` (the packaged files are read on the file worker).
template <class Done> bool spinUntil(const Done& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

void BM_LoadPackagedVocabularyAtStartUp(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "vocabulary_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    EngineContext engine;
    EngineContext::Scope scope(engine);
    for (auto _ : state) {
        BuilderRegistryLoader::resetForTests();
        DescriptorDocs::resetForTests();
        std::optional<Result<std::shared_ptr<const BuilderRegistry>>> registry;
        bool translated = false;
        auto loading = BuilderRegistryLoader::loadAutoDetect().then(
            [&registry](Result<std::shared_ptr<const BuilderRegistry>> loaded) {
                registry = std::move(loaded);
            });
        auto translating =
            DescriptorDocs::ensureLoaded().then([&translated] { translated = true; });
        if (!spinUntil([&] { return registry.has_value() && translated; }) || !*registry ||
            (**registry)->isEmpty()) {
            state.SkipWithError("the packaged vocabulary was not loaded");
            break;
        }
        benchmark::DoNotOptimize(registry->value().get());
    }
}
BENCHMARK(BM_LoadPackagedVocabularyAtStartUp)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
