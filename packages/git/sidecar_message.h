#pragma once

// The engine's wire coding: request lines written by the client and the probe, the three kinds of
// line the engine prints (hello, event, reply), and the splitting of its output into lines.
//
// Plain functions and values; any thread.

#include "git/git_error.h"

#include "base/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace quorl {

struct SidecarHello {
    std::int64_t protocol = -1;
    QString engine;
    QString libgit2;
};

struct SidecarEvent {
    std::optional<std::int64_t> id;
    QString event;
    Value data = Value::map();
};

struct SidecarResponse {
    std::optional<std::int64_t> id;
    bool ok = false;
    Value result;
    std::optional<GitError> error;
};

using SidecarMessage = std::variant<SidecarHello, SidecarEvent, SidecarResponse>;

// One output line; nothing for a line that is not JSON, not an object, none of the three shapes, or
// whose known fields have the wrong JSON types.
[[nodiscard]] std::optional<SidecarMessage> parseSidecarMessage(QStringView line);

// {"id": id, "op": op, "repo": repo (only when given), "args": args}, without a line break.
[[nodiscard]] QString encodeSidecarRequest(const Value& args, std::int64_t id, const QString& op,
                                           const std::optional<QString>& repo = std::nullopt);

// Splits a byte stream into UTF-8 lines at "\n", "\r\n" or "\r", dropping lines that are empty or
// only white space. A line longer than `maxLineBytes` is an overflow (the client treats it as a
// crash).
class NdjsonLineSplitter {
public:
    explicit NdjsonLineSplitter(qsizetype maxLineBytes = 64 * 1024 * 1024)
        : m_maxLineBytes(maxLineBytes)
    {}
    // The complete lines the bytes finish.
    [[nodiscard]] QStringList push(QByteArrayView bytes);
    // The last line when the stream ends without a line break.
    [[nodiscard]] QStringList finish();
    bool overflowed() const { return m_overflowed; }

private:
    void take(QStringList& into);

    QByteArray m_pending;
    qsizetype m_maxLineBytes;
    bool m_overflowed = false;
};

} // namespace quorl
