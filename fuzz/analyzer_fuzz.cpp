// Feeds arbitrary text to the document analyzer (with a small vocabulary, as a web site), to the
// descriptor reader and to the ignore directives. Besides crashes and sanitizer reports, it checks
// what must hold for every input: every finding lies inside the text, and a directive added for a
// content line covers that line afterwards.

#include "vocabulary/builder_registry.h"
#include "analyzer/diagnostic_suppressions.h"
#include "analyzer/document_analyzer.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace quorl;

// Splits each input in two: the first byte picks a line, and the rest, decoded as UTF-8, is the
// text that every check shares. The analyzer's findings are checked first, then the text is read
// as a descriptor with the result dropped, and last a directive is added and parsed back. A broken
// expectation prints its reason and aborts, which is how the run learns of it. The engine must be
// current before the analyzer is first built, so the entry creates it first; both then stay for
// the whole run.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "analyzer_fuzz: %s\n", what);
        std::abort();
    }
}

// The analyzer's engine, made current once for the whole run.
struct FuzzEngine {
    // Members are built in this order and destroyed in reverse: the engine takes the clock, and
    // the scope refers to the engine, so neither may move up.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
};

const char* const kVocabulary = R"(ResolverKeys "states" "hovered" "pressed"
Builder "Column" type:"multiWidget"
  Param "spacing" hostType:"double?"
  Param "mainAxisAlignment" hostType:"String?"
    #allowedValues start end center
Builder "Text"
  Argument hostType:"String"
  Param "maxLines" hostType:"int?"
  Param "color" hostType:"Color?"
  Param "overflow" hostType:"String?"
    Variant "ellipsis"
    Variant "fade"
Builder "Container"
  ChildParam "title" id:"header"
  Param "width" hostType:"double?"
  Param "padding" hostType:"EdgeInsets?"
    Param "all" hostType:"double?"
  Param "border" hostType:"Border?"
    Variant "solid"
      Param "width" hostType:"double?"
    Variant "QuorlParams"
      Param "color" hostType:"Color?"
  Param "shadows" hostType:"BoxShadow" list:"BoxShadow"
    Param "blurRadius" hostType:"double?"
  Param "states" hostType:"Color?" resolver:"states"
Builder "AnimatedOpacity"
  Param "duration" hostType:"Duration"
Builder "GestureDetector"
Builder "MouseRegion"
  Param "onEnter" hostType:"Function?"
Builder "*Captions"
  Param "cues" hostType:"List?"
  Param "style" hostType:"String?"
Builder "Dyn" dynamicParams:true
)";

const QuorlDocumentAnalyzer& analyzer()
{
    static const QuorlDocumentAnalyzer instance = [] {
        Result<std::shared_ptr<BuilderRegistry>> registry =
            BuilderRegistry::fromQuorl(QString::fromUtf8(kVocabulary));
        // Checked before the registry is dereferenced below; a mistake in the vocabulary stops the
        // run at the first input.
        require(registry.has_value(), "the fuzz vocabulary does not read");
        QuorlDocumentAnalyzer::Options options;
        options.registry = *registry;
        options.projectKinds = [] { return QSet<QString>{QStringLiteral("website")}; };
        return QuorlDocumentAnalyzer(std::move(options));
    }();
    return instance;
}

void checkFindingsLieInside(const QString& text)
{
    const AnalysisResult result = analyzer().analyze(text);
    // Counted in UTF-16 units, as QString does. A finding may be empty or end exactly at the
    // length, so 0 to 0 passes for an empty text.
    const int length = int(text.size());
    for (const Diagnostic& diagnostic : result.diagnostics) {
        const int start = diagnostic.range.start.offset;
        const int end = diagnostic.range.end.offset;
        require(0 <= start && start <= end && end <= length, "a finding lies outside the text");
        require(!diagnostic.message.isEmpty() && !diagnostic.code.isEmpty(),
                "a finding without a message or code");
    }
}

bool isContentLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    return !trimmed.isEmpty() && !trimmed.startsWith(QStringLiteral("//"));
}

void checkAddedDirectiveCovers(const QString& text, std::uint8_t choice)
{
    const QString code = QStringLiteral("unknown_param");
    const QStringList lines = text.split(u'\n');
    const int line = int(choice % lines.size());
    // The reason holds a line break on purpose: copied as it stands into a directive on its own
    // line, it would add two lines and fail the count below.
    Result<QString> added = insertIgnoreDirective(text, code, line, QStringLiteral("why\nnot"));
    require(added.has_value(), "adding a directive for an existing line failed");
    require(added->count(u'\n') <= text.count(u'\n') + 1, "a directive added more than one line");
    if (isContentLine(lines[line])) {
        const int moved =
            *added == text || added->count(u'\n') == text.count(u'\n') ? line : line + 1;
        require(DiagnosticSuppressions::parse(*added).suppresses(code, moved),
                "an added directive does not cover its line");
    }
    Result<QString> fileWide = insertIgnoreDirective(text, code, std::nullopt, QString());
    require(fileWide.has_value(), "adding a file directive failed");
    require(DiagnosticSuppressions::parse(*fileWide).suppresses(code, 0),
            "an added file directive does not cover the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzEngine engine;
    // Without a first byte there is no choice, and size - 1 would wrap round.
    if (size == 0)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    checkFindingsLieInside(text);
    (void)BuilderRegistry::fromQuorl(text);
    checkAddedDirectiveCovers(text, data[0]);
    return 0;
}
