#pragma once

// Line diff of two versions of a text file: the hunks between the lines both versions keep, found
// with Myers' greedy shortest-edit-script algorithm. Lines are compared as exact strings.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// One run of lines between two matched lines.
struct DiffHunk {
    // 0-based index of the first removed old line, or the insertion point when nothing is removed.
    int oldStart = 0;
    // 0-based index of the first added new line, or the deletion point when nothing is added.
    int newStart = 0;
    QStringList removed;
    QStringList added;
};

struct LineDiff {
    std::vector<DiffHunk> hunks;
    int linesAdded = 0;
    int linesRemoved = 0;
};

// More lines than this on either side give one whole-file hunk without comparing.
inline constexpr int kDiffMaxLines = 20000;

// The most passes lcsPairs records: each pass keeps one frontier, so this bounds its memory
// (about 64 MiB at the cap). Texts that need more passes give one whole-file hunk.
inline constexpr int kDiffMaxPasses = 4000;

// The lines of a text: none for the empty text; otherwise CR LF counts as LF, the text is split at
// LF and a final empty piece (a trailing line break) is dropped. A lone CR is an ordinary
// character.
[[nodiscard]] QStringList diffTextLines(QStringView text);

// The diff of two texts (split with diffTextLines).
[[nodiscard]] LineDiff diffLines(QStringView oldText, QStringView newText);
// The same for texts already split, for callers that need the lines too.
[[nodiscard]] LineDiff diffLineLists(const QStringList& oldLines, const QStringList& newLines);

// The matched index pairs (i, j), a[i] equal to b[j], in ascending order, along the greedy
// shortest edit script; nothing when the script needs more than `maxPasses` passes.
using DiffIndexPairs = std::vector<std::pair<int, int>>;
template <class T, class Equals>
[[nodiscard]] std::optional<DiffIndexPairs> lcsPairs(const std::vector<T>& a,
                                                     const std::vector<T>& b, Equals equals,
                                                     int maxPasses = kDiffMaxPasses);

// ---- implementation of the template

namespace diff_detail {

// The frontiers the forward passes recorded: pass d keeps diagonals -d-1 .. d+1 (the only ones
// that pass reads), stored one after another.
class DiffTrace {
public:
    static std::size_t offsetOf(int pass)
    {
        return std::size_t(pass) * pass + 2 * std::size_t(pass);
    }
    void record(int pass, const std::vector<std::int32_t>& v, int center)
    {
        for (int k = -pass - 1; k <= pass + 1; ++k)
            m_entries.push_back(v[center + k]);
        m_passes = pass + 1;
    }
    int passes() const { return m_passes; }
    std::int32_t at(int pass, int k) const { return m_entries[offsetOf(pass) + k + pass + 1]; }

private:
    std::vector<std::int32_t> m_entries;
    int m_passes = 0;
};

DiffIndexPairs backtrack(const DiffTrace& trace, int n, int m);

} // namespace diff_detail

template <class T, class Equals>
std::optional<DiffIndexPairs> lcsPairs(const std::vector<T>& a, const std::vector<T>& b,
                                       Equals equals, int maxPasses)
{
    const int n = int(a.size());
    const int m = int(b.size());
    if (n == 0 || m == 0)
        return DiffIndexPairs{};
    const int max = n + m;
    // Diagonals beyond the pass cap are never read, so the frontier needs no more room.
    const int reach = std::min(max, maxPasses) + 1;
    std::vector<std::int32_t> v(std::size_t(2 * reach + 2), 0);
    const int center = reach;
    diff_detail::DiffTrace trace;
    for (int d = 0; d <= max; ++d) {
        if (d >= maxPasses)
            return std::nullopt;
        trace.record(d, v, center);
        for (int k = -d; k <= d; k += 2) {
            int x;
            if (k == -d || (k != d && v[center + k - 1] < v[center + k + 1]))
                x = v[center + k + 1];
            else
                x = v[center + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && equals(a[x], b[y])) {
                ++x;
                ++y;
            }
            v[center + k] = x;
            if (x >= n && y >= m)
                return diff_detail::backtrack(trace, n, m);
        }
    }
    return diff_detail::backtrack(trace, n, m);
}

} // namespace quorl
