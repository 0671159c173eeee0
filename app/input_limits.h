#pragma once

// How much the command-line entry point reads at most from one file, per kind of file. Settings
// from the environment, with defaults that suit any real document:
//   QUORL_MAX_MARKUP_BYTES  a ".quorl" document and each document it imports (4 MiB)
//   QUORL_MAX_JSON_BYTES    a JSON file (512 MiB)
// Markup costs far more memory than its size: parsing holds up to about 85 bytes per byte of
// markup and analysing up to about 170 (a line per element, each an unknown element with its
// finding), so the default keeps a document at the limit under 1 GB.
// A value is a whole number of bytes, optionally followed by K, M or G (binary multiples:
// "64M" is 64 MiB). Anything else is reported and the default used.

#include <QProcessEnvironment>
#include <QStringList>

namespace quorl {

struct InputLimits {
    qint64 markupBytes = qint64(4) << 20;
    qint64 jsonBytes = qint64(512) << 20;

    // The limits the environment sets; `problems` receives one line per value not understood.
    [[nodiscard]] static InputLimits fromEnvironment(const QProcessEnvironment& environment,
                                                     QStringList* problems);
};

// A byte count as the settings write it ("4096", "64K", "64M", "2G"); nothing when it is not one
// or is not above zero.
[[nodiscard]] std::optional<qint64> parseByteCount(const QString& text);

} // namespace quorl
