#pragma once

// The lines of an editor document: a list of strings without line feeds, never empty.
//
// Copies are cheap and share everything they have not changed: the lines sit in chunks of a few
// dozen, held by shared pointers, and an edit copies only the chunks it touches. So a document
// can keep a whole snapshot of its lines per undo step (hundreds of them for a file of tens of
// thousands of lines) for the price of a list of chunk pointers each, and the strings themselves
// are never copied.
//
// A value type; used on one thread at a time (chunks are shared read-only between copies).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorl {

class DocumentLines {
public:
    // One empty line.
    DocumentLines();
    // The text divided at every "\n" and nothing else: an empty text is one empty line, a text
    // that ends with "\n" ends with an empty line, and a carriage return stays on its line.
    [[nodiscard]] static DocumentLines fromText(const QString& text);
    [[nodiscard]] static DocumentLines fromList(const QStringList& lines);

    [[nodiscard]] int size() const { return m_size; }
    // The line at `index`, which must be below size().
    [[nodiscard]] const QString& at(int index) const;
    [[nodiscard]] const QString& operator[](int index) const { return at(index); }
    [[nodiscard]] const QString& last() const { return at(m_size - 1); }

    // The lines joined with "\n".
    [[nodiscard]] QString join() const;
    [[nodiscard]] QStringList toList() const;

    // Replaces `removeCount` lines from `from` on by `inserted`. The result must keep at least one
    // line.
    void splice(int from, int removeCount, const QStringList& inserted);
    void set(int index, const QString& line) { splice(index, 1, {line}); }
    void insert(int index, const QStringList& lines) { splice(index, 0, lines); }
    void remove(int index, int count = 1) { splice(index, count, {}); }

    // Calls `visit(line)` for every line in order.
    template <class Visit> void forEach(Visit visit) const
    {
        for (const auto& chunk : m_chunks)
            for (const QString& line : *chunk)
                visit(line);
    }

    // The bytes of the text this copy holds that `other` does not share (lines of chunks `other`
    // lacks, unless `other` holds the very same string): what keeping this copy beside `other`
    // costs.
    [[nodiscard]] qsizetype bytesNotSharedWith(const DocumentLines& other) const;

    // How many chunks this copy shares with `other` (for tests and memory reports).
    [[nodiscard]] int sharedChunksWith(const DocumentLines& other) const;
    [[nodiscard]] int chunkCount() const { return int(m_chunks.size()); }

    friend bool operator==(const DocumentLines& a, const DocumentLines& b);

private:
    using Chunk = QStringList;

    // The chunk holding line `index` (the last chunk for index == size()).
    [[nodiscard]] int chunkOf(int index) const;
    void renumberFrom(int chunk);

    std::vector<std::shared_ptr<const Chunk>> m_chunks;
    // The index of each chunk's first line.
    std::vector<int> m_starts;
    int m_size = 0;
};

} // namespace quorl
