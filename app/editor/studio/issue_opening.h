#pragma once

// Opening a problem's place from the studio's problems strip: the issue's file key (a path in the
// project) becomes the shell's current file, the code editor opens it at the issue's line and
// the right panel shows its code tab. A key that leads out of the project, also through a link,
// is refused with a log line, so a problem reported for "../../etc/passwd" reads nothing.
//
// Engine thread only.

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class EditorShellController;
struct QuorlIssue;

class StudioIssueOpener {
public:
    struct Callbacks {
        // Opens an absolute path at a one-based line.
        std::function<void(const QString& path, int line)> openFileAtLine;
        std::function<void()> showCodeTab;
    };

    StudioIssueOpener(EditorShellController& shell, Callbacks callbacks);

    // Answers whether the issue's file was opened; nothing happens without a project root.
    bool open(const std::optional<QString>& projectRoot, const QuorlIssue& issue) const;

private:
    EditorShellController& m_shell;
    Callbacks m_callbacks;
};

} // namespace quorl
