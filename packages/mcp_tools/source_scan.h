#pragma once

// Where a piece of text occurs in a source: a comment-aware scan that reports each occurrence as
// a SourceHit, exact (case ignored, a query over several lines found as a span) or forgiving
// (typography, case and spacing ignored, one hit per line). A "//" inside a quoted string (a web
// address) does not begin a comment.
//
// Letters are lower-cased one code point at a time with the simple mapping, so a letter never
// changes length and columns and matched text stay aligned with the source.
//
// Pure functions over text in memory; thread-safe.

#include <QString>

#include <vector>

namespace quorl {

struct SourceHit {
    QString file;
    int line = 0;   // 1-based
    int column = 0; // 1-based; 1 in the forgiving mode
    QString lineText;
    // Exact: the source's own characters; forgiving: the line trimmed.
    QString matchedText;
};

using SourceScanner = std::vector<SourceHit> (*)(const QString& source, const QString& query,
                                                 const QString& file, bool firstPerLine);

// Whether a line comment begins before `position` (0-based) on the line, quotes respected.
[[nodiscard]] bool isInComment(QStringView line, qsizetype position);

[[nodiscard]] std::vector<SourceHit> scanSource(const QString& source, const QString& query,
                                                const QString& file, bool firstPerLine = false);

// `firstPerLine` is accepted for the scanners' common shape; there is one hit per line anyway.
[[nodiscard]] std::vector<SourceHit> scanSourceRelaxed(const QString& source, const QString& query,
                                                       const QString& file,
                                                       bool firstPerLine = false);

// Lower case, one code point at a time, length kept.
[[nodiscard]] QString lowerSameLength(QStringView text);

} // namespace quorl
