#pragma once

// Matching what an agent saw against what a source holds: a normal form that drops pictographs
// and makes quotes, dashes, case and spacing alike, and a trigram (Dice) similarity for near
// misses.
//
// Pure functions; thread-safe.

#include <QString>

#include <cstdint>
#include <vector>

namespace quorl {

[[nodiscard]] QString normalizeForMatch(const QString& text);

// The text without its leading and trailing run of white space and the punctuation
// " ' ! ? . , : ; ( ) [ ] { } < > * _ ~ -.
[[nodiscard]] QStringView trimEdgePunctuation(QStringView text);

// The distinct three-unit runs of a text's normal form padded with two spaces in front and one
// behind; empty for a text whose normal form is empty. Made once for a text compared often.
class TrigramSet {
public:
    explicit TrigramSet(const QString& text);
    // The set of a text already in normal form (normalizeForMatch's result, or one of its words
    // trimmed of edge punctuation).
    [[nodiscard]] static TrigramSet ofNormal(QStringView normal);
    // The Dice coefficient of the two sets; 0 when either is empty.
    [[nodiscard]] double similarity(const TrigramSet& other) const;
    [[nodiscard]] std::size_t size() const { return m_grams.size(); }

private:
    TrigramSet() = default;
    std::vector<std::uint64_t> m_grams; // sorted
};

// 0 to 1; 1 for equal non-empty texts.
[[nodiscard]] double trigramSimilarity(const QString& a, const QString& b);

} // namespace quorl
