#pragma once

// Shared pieces of the analyzer's tests: an engine made current for the test, the fixture
// vocabulary, and compact text forms of findings for comparing lists of them.

#include "diagnostics/diagnostic.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorl {

class BuilderRegistry;
class SourceTextValidator;
class TreeValidator;
class VocabularyTreeValidator;

} // namespace quorl

namespace quorl::testing {

// An engine made current for the test, on a fake clock.
class AnalyzerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
};

// The text of tests/testdata/<name>.
QString analyzerTestData(const QString& name);

// The vocabulary of tests/testdata/fixture_vocabulary.quorl (fails the test when it does not
// read). Needs a current engine.
std::shared_ptr<const BuilderRegistry> fixtureVocabulary();

// "code line:column" with the 0-based line and column of the finding's start.
QString findingAt(const Diagnostic& diagnostic);
QStringList findingsAt(const std::vector<Diagnostic>& diagnostics);
// The findings with the given code, as findingAt gives them.
QStringList findingsAt(const std::vector<Diagnostic>& diagnostics, const QString& code);
// The findings' codes, in order.
QStringList findingCodes(const std::vector<Diagnostic>& diagnostics);
// The English messages of the findings with the given code, in order.
QStringList findingMessages(const std::vector<Diagnostic>& diagnostics, const QString& code);

// The findings of one text validator on `source`, and as "code start-end" by offsets.
std::vector<Diagnostic> runTextValidator(const SourceTextValidator& validator,
                                         const QString& source);
QStringList findingSpans(const SourceTextValidator& validator, const QString& source);

// The findings of one tree validator on `source`, parsed as the asynchronous entry parses it.
std::vector<Diagnostic> runTreeValidator(const TreeValidator& validator, const QString& source);
std::vector<Diagnostic> runVocabularyValidator(const VocabularyTreeValidator& validator,
                                               const BuilderRegistry& registry,
                                               const QString& source);

} // namespace quorl::testing
