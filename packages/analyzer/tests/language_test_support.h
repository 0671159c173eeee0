#pragma once

// Shared pieces of the language-service tests: sources with a "^" cursor marker, the services'
// vocabulary and theme catalogue, and compact JSON forms to compare answers with.

#include "analyzer/analysis_result.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorl {
class BuilderRegistry;
class QuorlThemeCatalog;
class Value;
} // namespace quorl

namespace quorl::testing {

// A source with its "^" removed and the offset where it stood (the text's length without one).
struct MarkedSource {
    QString text;
    int offset = 0;
};
[[nodiscard]] MarkedSource marked(const QString& source);

// The vocabulary of tests/testdata/language_vocabulary.quorl. Needs a current engine.
[[nodiscard]] std::shared_ptr<const BuilderRegistry> languageVocabulary();

// Tokens "colors.primary" (project), "colors.surface" (builtin), "spacing" (base); groups
// "colors"; strings "title", "tips.first".
[[nodiscard]] std::shared_ptr<const QuorlThemeCatalog> languageThemeCatalog();

// The positioned parse of `text` (no checks).
[[nodiscard]] AnalysisResult parsed(const QString& text);

[[nodiscard]] QString compactJson(const Value& value);

} // namespace quorl::testing
