#pragma once

// Reading and writing whole files, with failures as values.
//
// Writes are atomic: the bytes go to a ".tmp" sibling, are flushed to disk, and the sibling is
// renamed over the target, so a crash mid-write never leaves a truncated file. Missing parent
// folders are created. Text is UTF-8; reading text is strict (invalid UTF-8 is an error, not
// replacement characters), and a leading byte-order mark is dropped.
//
// Error kinds: "fs.read", "fs.write", "fs.encoding". Thread-safe (no shared state).

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace quorl {

[[nodiscard]] Result<QByteArray> readFileBytes(const QString& path);
[[nodiscard]] Result<QString> readTextFile(const QString& path);

[[nodiscard]] Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);
[[nodiscard]] Result<void> writeTextFileAtomically(const QString& path, const QString& text);

// Decodes UTF-8 strictly; nothing on invalid input.
[[nodiscard]] std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

} // namespace quorl
