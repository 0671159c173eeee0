#pragma once

// Decoding the content of a project's data files: one JSON document, or JSON Lines (one value per
// line) for ".jsonl". Used wherever data files feed markup: the analyzer, the renderer's data
// element and the site renderer.
//
// Pure functions; thread-safe.

#include "base/result.h"

#include <QString>
#include <QStringView>

namespace quorl {

// ".json" and ".jsonl" files (by quorlAssetExtension).
[[nodiscard]] bool isQuorlDataFile(QStringView path);

// The decoded content. A ".jsonl" text gives the list of its non-blank lines' values, in order;
// a line that is not JSON fails with kind "data.format" and the message "line " + its 1-based
// number among all lines (blank ones included) + ": " + the JSON reader's message. Any other
// extension decodes the whole text as one document, with the JSON reader's errors.
[[nodiscard]] Result<Value> decodeQuorlData(QStringView path, QStringView text);

} // namespace quorl
