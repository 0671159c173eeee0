/*
 * Stores a document's lines in shared, immutable chunks, with a parallel table giving the number
 * of each chunk's first line. Lookups find the chunk by binary search in that table. An edit
 * builds new chunks for the touched range, leaves the others as they are, and renumbers from the
 * first touched chunk on. Because unchanged chunks keep their identity, two documents can be
 * compared by pointer to see how much text they share.
 */
#include "code_editor/document_lines.h"

#include <set>

#include "base/checks.h"

#include <algorithm>

namespace quorl {

namespace {

// Lines per chunk when chunks are cut; an edit may grow a chunk up to twice this before it is cut
// again.
constexpr int kChunkLines = 64;

} // namespace

DocumentLines::DocumentLines()
{
    // An empty document is one empty line, so there is always a chunk for chunkOf to return.
    m_chunks.push_back(std::make_shared<const Chunk>(Chunk{QString()}));
    m_starts.push_back(0);
    m_size = 1;
}

DocumentLines DocumentLines::fromText(const QString& text)
{
    return fromList(text.split(u'\n'));
}

DocumentLines DocumentLines::fromList(const QStringList& lines)
{
    DocumentLines result;
    if (lines.isEmpty())
        return result;
    result.m_chunks.clear();
    for (qsizetype at = 0; at < lines.size(); at += kChunkLines)
        result.m_chunks.push_back(std::make_shared<const Chunk>(lines.mid(at, kChunkLines)));
    result.m_size = int(lines.size());
    result.renumberFrom(0);
    return result;
}

const QString& DocumentLines::at(int index) const
{
    const int chunk = chunkOf(index);
    return (*m_chunks[chunk])[index - m_starts[chunk]];
}

QString DocumentLines::join() const
{
    // One line feed between neighbours: "ab" and "c" need 3 + 1 = 4 code units.
    qsizetype length = m_size - 1;
    forEach([&length](const QString& line) { length += line.size(); });
    QString text;
    text.reserve(length);
    // A flag, since testing `text` for emptiness would lose the line feed after an empty first
    // line.
    bool first = true;
    forEach([&](const QString& line) {
        if (!first)
            text += u'\n';
        first = false;
        text += line;
    });
    return text;
}

QStringList DocumentLines::toList() const
{
    QStringList list;
    list.reserve(m_size);
    forEach([&list](const QString& line) { list.append(line); });
    return list;
}

void DocumentLines::splice(int from, int removeCount, const QStringList& inserted)
{
    HARD_CHECK(from >= 0 && removeCount >= 0 && from + removeCount <= m_size,
               u"a splice outside the document's lines");
    HARD_CHECK(m_size - removeCount + inserted.size() >= 1, u"a document keeps at least one line");
    const int first = chunkOf(from);
    // With nothing removed, from - 1 could fall in the previous chunk, or be -1. Inserting at
    // m_size picks the last chunk with its whole length as head, which appends.
    const int last = removeCount == 0 ? first : chunkOf(from + removeCount - 1);

    // The touched chunks become: the head of the first, the inserted lines, the tail of the last.
    const Chunk& firstChunk = *m_chunks[first];
    const Chunk& lastChunk = *m_chunks[last];
    const int headCount = from - m_starts[first];
    const int tailFrom = from + removeCount - m_starts[last];
    Chunk merged;
    merged.reserve(headCount + inserted.size() + (lastChunk.size() - tailFrom));
    merged.append(firstChunk.mid(0, headCount));
    merged.append(inserted);
    merged.append(lastChunk.mid(tailFrom));

    std::vector<std::shared_ptr<const Chunk>> pieces;
    // Removing whole chunks can leave nothing to store. No empty chunk is kept, so the starts stay
    // strictly increasing. With 129 merged lines the cut gives 64, 64 and 1.
    if (merged.size() <= 2 * kChunkLines) {
        if (!merged.isEmpty())
            pieces.push_back(std::make_shared<const Chunk>(std::move(merged)));
    } else {
        for (qsizetype at = 0; at < merged.size(); at += kChunkLines)
            pieces.push_back(std::make_shared<const Chunk>(merged.mid(at, kChunkLines)));
    }
    // The firstChunk and lastChunk references may dangle from here on; their lines are already
    // copied.
    m_chunks.erase(m_chunks.begin() + first, m_chunks.begin() + last + 1);
    m_chunks.insert(m_chunks.begin() + first, pieces.begin(), pieces.end());
    m_size += int(inserted.size()) - removeCount;
    renumberFrom(first);
}

// Counts only character data. Strings are matched by buffer address, so after a one-line edit the
// copied chunk adds just the new line's bytes.
qsizetype DocumentLines::bytesNotSharedWith(const DocumentLines& other) const
{
    const std::set<const Chunk*> theirs = [&] {
        std::set<const Chunk*> chunks;
        for (const auto& chunk : other.m_chunks)
            chunks.insert(chunk.get());
        return chunks;
    }();
    const std::set<const Chunk*> ours = [&] {
        std::set<const Chunk*> chunks;
        for (const auto& chunk : m_chunks)
            chunks.insert(chunk.get());
        return chunks;
    }();
    // The strings of the chunks only `other` has: an edit copies a chunk, its lines stay shared.
    std::set<const QChar*> theirStrings;
    for (const auto& chunk : other.m_chunks) {
        if (!ours.count(chunk.get()))
            for (const QString& line : *chunk)
                theirStrings.insert(line.constData());
    }
    qsizetype bytes = 0;
    for (const auto& chunk : m_chunks) {
        if (theirs.count(chunk.get()))
            continue;
        for (const QString& line : *chunk) {
            if (!theirStrings.count(line.constData()))
                bytes += line.size() * qsizetype(sizeof(QChar));
        }
    }
    return bytes;
}

int DocumentLines::sharedChunksWith(const DocumentLines& other) const
{
    int shared = 0;
    for (const auto& chunk : m_chunks) {
        if (std::find(other.m_chunks.begin(), other.m_chunks.end(), chunk) != other.m_chunks.end())
            ++shared;
    }
    return shared;
}

// Goes line by line because equal texts may be cut into chunks differently.
bool operator==(const DocumentLines& a, const DocumentLines& b)
{
    if (a.m_size != b.m_size)
        return false;
    for (int i = 0; i < a.m_size; ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

int DocumentLines::chunkOf(int index) const
{
    if (index >= m_size)
        return int(m_chunks.size()) - 1;
    // Finds the first start beyond the index, then steps back one: with starts 0, 64, 128, index
    // 64 gives chunk 1.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), index);
    return int(after - m_starts.begin()) - 1;
}

// Entries before `chunk` must already be right. `chunk` may equal the chunk count after trailing
// chunks were removed; then only the resize matters.
void DocumentLines::renumberFrom(int chunk)
{
    m_starts.resize(m_chunks.size());
    int start = chunk == 0 ? 0 : m_starts[chunk - 1] + int(m_chunks[chunk - 1]->size());
    for (std::size_t i = std::size_t(chunk); i < m_chunks.size(); ++i) {
        m_starts[i] = start;
        start += int(m_chunks[i]->size());
    }
}

} // namespace quorl
