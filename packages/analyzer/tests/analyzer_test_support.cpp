/*
 * Reads fixture files, runs a single validator over a source string and turns the resulting
 * diagnostics into short strings that tests can compare as lists. The position lists all go
 * through one formatter, so a list and a single finding read alike. A fixture that cannot be read
 * is reported as a non-fatal GoogleTest failure and replaced by an empty value, so the calling
 * test goes on running.
 */
#include "analyzer_test_support.h"

#include "analyzer/analysis_result.h"
#include "analyzer/validator_chain.h"
#include "vocabulary/builder_registry.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace quorl::testing {

QString analyzerTestData(const QString& name)
{
    // ANALYZER_TESTDATA_DIR has to be a string literal macro, because it is joined to the slash at
    // compile time.
    QFile file(QStringLiteral(ANALYZER_TESTDATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read test data " << name.toStdString();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

std::shared_ptr<const BuilderRegistry> fixtureVocabulary()
{
    Result<std::shared_ptr<BuilderRegistry>> registry =
        BuilderRegistry::fromQuorl(analyzerTestData(QStringLiteral("fixture_vocabulary.quorl")));
    if (!registry) {
        ADD_FAILURE() << "the fixture vocabulary does not read: "
                      << registry.error().message.toStdString();
        // An empty registry instead of a null pointer lets a test that dereferences the result go
        // on to its own checks.
        return std::make_shared<BuilderRegistry>();
    }
    return *registry;
}

QString findingAt(const Diagnostic& diagnostic)
{
    return QStringLiteral("%1 %2:%3")
        .arg(diagnostic.code)
        .arg(diagnostic.range.start.line)
        .arg(diagnostic.range.start.column);
}

QStringList findingsAt(const std::vector<Diagnostic>& diagnostics)
{
    QStringList found;
    for (const Diagnostic& diagnostic : diagnostics)
        found.append(findingAt(diagnostic));
    return found;
}

QStringList findingsAt(const std::vector<Diagnostic>& diagnostics, const QString& code)
{
    QStringList found;
    for (const Diagnostic& diagnostic : diagnostics) {
        if (diagnostic.code == code)
            found.append(findingAt(diagnostic));
    }
    return found;
}

QStringList findingCodes(const std::vector<Diagnostic>& diagnostics)
{
    QStringList codes;
    for (const Diagnostic& diagnostic : diagnostics)
        codes.append(diagnostic.code);
    return codes;
}

QStringList findingMessages(const std::vector<Diagnostic>& diagnostics, const QString& code)
{
    QStringList messages;
    for (const Diagnostic& diagnostic : diagnostics) {
        if (diagnostic.code == code)
            messages.append(diagnostic.message);
    }
    return messages;
}

std::vector<Diagnostic> runTextValidator(const SourceTextValidator& validator,
                                         const QString& source)
{
    std::vector<Diagnostic> diagnostics;
    // The map is built from the same text that is validated, so offsets and line numbers refer to
    // one source.
    const SourceMap map = SourceMap::fromString(source);
    validator.validate(SourceText{source, map, std::nullopt}, diagnostics);
    return diagnostics;
}

QStringList findingSpans(const SourceTextValidator& validator, const QString& source)
{
    QStringList spans;
    for (const Diagnostic& diagnostic : runTextValidator(validator, source)) {
        // Offsets show the extent of a finding, which findingAt leaves out: code "x" from offset 5
        // to 14 gives "x 5-14".
        spans.append(diagnostic.code + u' ' + QString::number(diagnostic.range.start.offset) +
                     u'-' + QString::number(diagnostic.range.end.offset));
    }
    return spans;
}

std::vector<Diagnostic> runTreeValidator(const TreeValidator& validator, const QString& source)
{
    AnalysisResult result = AnalyzingParser::parse(source);
    // A source under test can count on just these two names being passed as data sources.
    const QSet<QString> dataSources{u"JsonData"_s, u"HttpData"_s};
    validator.validate(result, DocumentFacts{source, dataSources});
    // This is the whole list held by the result, so findings from the parse would appear beside
    // those of the validator.
    return result.diagnostics;
}

std::vector<Diagnostic> runVocabularyValidator(const VocabularyTreeValidator& validator,
                                               const BuilderRegistry& registry,
                                               const QString& source)
{
    AnalysisResult result = AnalyzingParser::parse(source);
    validator.validate(result, registry);
    return result.diagnostics;
}

} // namespace quorl::testing
