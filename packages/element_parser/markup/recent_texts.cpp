/*
 * Keeps short strings in a per-thread table indexed by hash, so that equal texts can share one
 * QString buffer.
 */
#include "element_parser/markup/recent_texts.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorl {

QString recentText(QStringView characters)
{
    if (characters.isEmpty() || characters.size() > kMaxRecentText)
        return characters.toString();
    constexpr std::size_t kSlots = 256;
    thread_local std::array<QString, kSlots> recent;
    std::uint32_t hash = 2166136261u;
    for (QChar unit : characters)
        hash = (hash ^ unit.unicode()) * 16777619u;
    QString& slot = recent[hash % kSlots];
    // Different texts can fall into one slot, so the characters are compared; a newcomer replaces
    // the slot's text, while earlier holders keep theirs.
    if (QStringView(slot) != characters)
        slot = characters.toString();
    return slot;
}

QString recentTextFrom(const QString& text, qsizetype from)
{
    const qsizetype length = text.size() - from;
    if (from >= 0 && length >= 1 && length <= kMaxRecentText)
        return recentText(QStringView(text).mid(from));
    return text.mid(from);
}

} // namespace quorl
