#pragma once

// Helpers shared by the project package's tests: golden files, an independent JSON parser, and
// building records from JSON text.

#include "base/result.h"

#include <QString>

namespace quorl::project_test {

// Compares `actual` with tests/golden/<name> byte for byte (testing/golden_file.h).
void expectGolden(const QString& name, const QString& actual);

// Parses `text` with Python's json module and writes it back with two-space indentation and a
// final line break; the result must be `text` itself. Fails the test when python3 is missing.
void expectIndependentJsonRoundTrip(const QString& text, const QString& what);

// The object a JSON text holds; fails the test when it is not one.
[[nodiscard]] MapRef jsonObject(const QString& text);

// Compact JSON of a value, for assertions.
[[nodiscard]] QString compactJson(const Value& value);

} // namespace quorl::project_test
