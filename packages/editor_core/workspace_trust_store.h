#pragma once

// The folders the person let an agent work in: the file ".quorl/workspace_trust.json" in the home
// folder, {"trusted": [sorted folders]}. Folders are kept resolved (links followed), with "/"
// separators and no trailing "/", and compared as written: on a case-sensitive file system two
// spellings are two folders. The file is written atomically and readable by its owner only.
//
// When the file does not exist yet, it starts from the folders Claude Code's own configuration
// (".claude.json" in the home folder) already trusts and that exist. Read and write errors give
// an empty list or are ignored (the person is then asked again). Alongside: the Claude Code side
// of a grant, and the decision the chat's trust gate makes before a send.
//
// Owned by whoever made it; cheap, stateless between calls (each call reads the file). Any thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace quorl {

class WorkspaceTrustStore {
public:
    struct Options {
        // The trust file.
        QString file;
        // Claude Code's configuration file.
        QString claudeConfig;
    };

    // Both files in the user's home folder.
    [[nodiscard]] static Options defaultOptions();

    explicit WorkspaceTrustStore(Options options = defaultOptions());

    // The folder, as given or resolved, is in the list.
    [[nodiscard]] bool isTrusted(const QString& folder) const;
    // Adds the resolved folder; writes the file only when it was new.
    void grant(const QString& folder);
    [[nodiscard]] QStringList trusted() const;

    const Options& options() const { return m_options; }

private:
    Options m_options;
};

// "/" separators, no trailing "/" (except for a root), no resolution.
[[nodiscard]] QString normalizeTrustedFolder(const QString& folder);

// ---- Claude Code's own list

// Whether Claude Code's configuration has accepted its trust dialog for the folder.
[[nodiscard]] bool claudeTrustsFolder(const QString& claudeConfig, const QString& folder);
// Records the folder as trusted in Claude Code's configuration, keeping everything else in it;
// false when the file is missing, unreadable or not a JSON object, or could not be written.
[[nodiscard]] bool grantClaudeTrust(const QString& claudeConfig, const QString& folder);

// ---- The decision before a send

enum class WorkspaceTrustAction {
    // Trusted already.
    nothing,
    // The folder is empty: nothing for an agent to read yet, so nothing to ask.
    grant,
    ask,
};

// nothing when trusted; grant when the folder has no entries; ask otherwise (also when it cannot
// be listed).
[[nodiscard]] WorkspaceTrustAction trustActionForOpenProject(const WorkspaceTrustStore& store,
                                                             const QString& folder);

// When the store trusts the folder but Claude Code does not, records it there; true when written.
[[nodiscard]] bool tellClaudeAboutTrust(const WorkspaceTrustStore& store, const QString& folder);

// The person allowed the folder: grants it in the store and in Claude Code's configuration, and
// reports "Workspace trust recorded for " and the folder through `log`, noting when Claude Code
// had no configuration to record it in.
void recordWorkspaceTrust(WorkspaceTrustStore& store, const QString& folder,
                          const std::function<void(const QString& line)>& log);

// The editor made the folder itself (a scaffold, a download, an agent's new project): trusted in
// both places without asking; a debug line when Claude Code could not be told.
void vouchForFolderWeMade(WorkspaceTrustStore& store, const QString& folder);

} // namespace quorl
