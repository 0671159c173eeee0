/*
 * Scans a text line by line and collects both sides, and the ancestor if present, of each conflict
 * region. An outer loop looks for an opening marker; an inner loop then sorts lines into the
 * current section until the closing marker. Both advance the same index, so scanning resumes right
 * after a closed region.
 */
#include "change_summary/conflict_markers.h"

#include <QStringList>

namespace quorl {

namespace {

constexpr int kMarkerLength = 7;

bool isMarker(QStringView line, char16_t c)
{
    if (line.size() < kMarkerLength)
        return false;
    for (int i = 0; i < kMarkerLength; ++i) {
        if (line[i] != c)
            return false;
    }
    // The length test comes first, so the eighth character is read only if it exists. CR is
    // accepted because the text is split at LF alone.
    return line.size() == kMarkerLength || line[kMarkerLength] == u' ' ||
           line[kMarkerLength] == u'\r';
}

enum class Section { ours, base, theirs };

} // namespace

std::vector<ConflictRegion> parseConflictMarkers(QStringView text)
{
    std::vector<ConflictRegion> regions;
    const QList<QStringView> lines = text.split(u'\n');
    qsizetype i = 0;
    while (i < lines.size()) {
        if (!isMarker(lines[i], u'<')) {
            ++i;
            continue;
        }
        QStringList ours;
        QStringList theirs;
        std::optional<QStringList> base;
        Section section = Section::ours;
        bool closed = false;
        for (++i; i < lines.size(); ++i) {
            const QStringView line = lines[i];
            // An ancestor marker counts only while reading our side; in a later section it is
            // ordinary content. Likewise "=======" is content once their side has begun.
            if (section == Section::ours && isMarker(line, u'|')) {
                base.emplace();
                section = Section::base;
            } else if (section != Section::theirs && isMarker(line, u'=')) {
                section = Section::theirs;
            } else if (isMarker(line, u'>')) {
                closed = true;
                ++i;
                break;
            } else {
                QStringList& into = section == Section::ours   ? ours
                                    : section == Section::base ? *base
                                                               : theirs;
                into.append(line.toString());
            }
        }
        if (!closed)
            break;
        // An ancestor section without lines gives an empty string, which stays distinct from no
        // section at all.
        regions.push_back({ours.join(u'\n'), theirs.join(u'\n'),
                           base ? std::optional<QString>(base->join(u'\n')) : std::nullopt});
    }
    return regions;
}

} // namespace quorl
