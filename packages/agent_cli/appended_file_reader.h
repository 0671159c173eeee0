#pragma once

// Following files another process appends to (the agent CLI's transcripts): AppendedFileReader
// keeps the file open and reads what was added since the last read; JsonLinesCutter cuts the
// bytes into whole lines and decodes only whole lines, so a character split across two reads
// arrives whole.
//
// The offset only moves forward: a file that shrinks is read again once it grows past it. A file
// replaced under its path (a new file with the same name) is opened again and read from the same
// offset. A reader is used by one thread at a time (the engine's file worker); a cutter belongs to
// its reader's owner.

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorl {

class AppendedFileReader {
public:
    AppendedFileReader(QString path, qint64 startOffset);
    ~AppendedFileReader();
    AppendedFileReader(const AppendedFileReader&) = delete;
    AppendedFileReader& operator=(const AppendedFileReader&) = delete;

    // The bytes appended since the last read, at most `budget` of them (the rest comes with the
    // next read); empty while the file is missing or has not grown. Blocking. A failure leaves
    // the offset where it was.
    [[nodiscard]] Result<QByteArray> readAppended(qint64 budget);
    [[nodiscard]] qint64 offset() const { return m_offset; }
    [[nodiscard]] const QString& path() const { return m_path; }

private:
    void close();

    QString m_path;
    qint64 m_offset;
    int m_fd = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// The current length of a file; 0 when it is missing or cannot be read.
[[nodiscard]] qint64 fileLengthOrZero(const QString& path);

class JsonLinesCutter {
public:
    // An unfinished line longer than this is dropped; reading resumes after its line break.
    static constexpr qint64 kDefaultMaxCarry = qint64(16) << 20;

    explicit JsonLinesCutter(qint64 maxCarry = kDefaultMaxCarry)
        : m_maxCarry(maxCarry)
    {}

    // Appends bytes; calls `onLine` with each finished line, decoded as UTF-8 (malformed
    // sequences replaced) and trimmed, when not empty; `onDropped` with the bytes of an overlong
    // line it gave up on (the rest of that line is passed over unread).
    void append(QByteArrayView bytes, const std::function<void(QString)>& onLine,
                const std::function<void(qint64)>& onDropped = {});
    // The same, handing each finished line over as its bytes, trimmed of ASCII white space, when
    // not empty; the view lasts for the call only.
    void appendBytes(QByteArrayView bytes, const std::function<void(QByteArrayView)>& onLine,
                     const std::function<void(qint64)>& onDropped = {});
    // The unfinished last line, decoded and trimmed, and forgotten.
    [[nodiscard]] QString takeRest();

private:
    QByteArray m_carry;
    qint64 m_maxCarry;
    bool m_skipping = false;
};

} // namespace quorl
