#pragma once

// The host's commands as a table: each row names a command, the event that answers it (none for
// commands without a reply) and its handler. Names that begin with "__" belong to the transport
// and are dropped; names not in the table are ignored.
//
// Arguments are a map or none. Readers check types: a present argument of another type fails the
// command with a message naming it; numbers accept integers and floating-point values. A command
// that fails answers its reply event with "requestId" and "error"; one without a reply logs a
// line. A row may handle its own failure (the render request still owes its "rendered").
//
// Engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class CommandArguments {
public:
    // Fails when `arguments` is neither a map nor none.
    [[nodiscard]] static Result<CommandArguments> from(const Value& arguments);

    [[nodiscard]] Result<std::optional<QString>> text(QStringView key) const;
    // An integer or a floating-point value, as a double.
    [[nodiscard]] Result<std::optional<double>> number(QStringView key) const;
    [[nodiscard]] Result<std::optional<bool>> boolean(QStringView key) const;
    // The value as it came (none when absent).
    [[nodiscard]] Value raw(QStringView key) const;

private:
    MapRef m_map;
};

struct PreviewCommand {
    QString name;
    // The event that answers the command; empty when it has none.
    QString replyEvent;
    std::function<Task<Result<void>>(CommandArguments arguments)> run;
    // Replaces the standard failure answer; told the request id and the message.
    std::function<void(Value requestId, QString message)> onFailure{};
};

class PreviewCommandTable {
public:
    void add(PreviewCommand command) { m_rows.push_back(std::move(command)); }
    const std::vector<PreviewCommand>& rows() const { return m_rows; }

    // Runs the command `name` with `arguments`; completes when its handler has.
    [[nodiscard]] Task<> dispatch(QString name, Value arguments) const;

private:
    std::vector<PreviewCommand> m_rows;
};

} // namespace quorl
