#pragma once

// The text form of the JSON files this package reads and writes.

#include "base/result.h"

#include <QString>
#include <QStringView>

namespace quorl {

class ValueMap;

// Two-space indentation and one final line break.
[[nodiscard]] Result<QString> encodeJsonDocument(const Value& value);

// The object a JSON file holds. JSON syntax errors pass through ("json.syntax"); a document that
// is not an object fails with "project.format": "<fileName> must hold a JSON object."
[[nodiscard]] Result<MapRef> decodeJsonObject(QStringView text, QStringView fileName);

} // namespace quorl
