#pragma once

// Finds the agent CLI's executable once per engine: an override, the search path, the usual
// install locations; and decides whether it can be started at all.
//
// Order, first success wins: QUORL_FORCE_NO_AGENT="1" (exactly) disables the search; CLAUDE_BIN
// when set and invocable; "claude" on the search path; ~/.local/bin/claude,
// ~/.claude/local/claude, ~/.bun/bin/claude, ~/.npm-global/bin/claude; "openclaude" on the search
// path. A path is invocable when "<path> --version" starts and ends within 3 s with any code but
// 126 and 127; a start failure for a missing file, no permission or a non-folder in the path
// (ENOENT, EACCES, ENOTDIR) makes it not invocable, any other start failure still invocable.
//
// The first resolution to finish stores its answer, the absent one included, for the engine's
// life; calls that start before then each run their own. Used on its engine's thread.

#include "async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class CliBinaryResolver {
public:
    struct Options {
        // Reads a variable of the editor's environment; absent when not set.
        std::function<std::optional<QString>(const QString& name)> environment;
        // Whether "<path> --version" answers as an invocable program should.
        std::function<Task<bool>(QString path)> isInvocable;
    };

    // Reads this process's environment and runs the candidates.
    CliBinaryResolver();
    explicit CliBinaryResolver(Options options);

    // The engine's shared resolver, created at first use.
    static CliBinaryResolver& instance();

    [[nodiscard]] Task<std::optional<QString>> resolve();

    bool resolved() const { return m_resolved; }
    const std::optional<QString>& path() const { return m_path; }

    // "<path> --version" within 3 s, judged as described above.
    [[nodiscard]] static Task<bool> runsAsProgram(QString path);

private:
    Task<std::optional<QString>> doResolve();
    // The first entry of the search path that holds an executable of that name.
    std::optional<QString> which(const QString& name) const;
    std::optional<QString> variable(const QString& name) const;

    Options m_options;
    bool m_resolved = false;
    std::optional<QString> m_path;
};

} // namespace quorl
