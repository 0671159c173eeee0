#pragma once

// The files the agent CLI learns about the editor from: the project rule file, the project's
// ".mcp.json" and ".claude/settings.local.json", the knowledge sub-agent, the user rule file,
// the CLI's folder-trust record and its user settings, and the project's always-trusted tools.
//
// Stateless operations. Files the CLI owns keep every member the editor does not set and are
// written only when their text changes, atomically. The editor's MCP entry carries the token
// only as "${QUORL_MCP_TOKEN}", which the CLI expands from its environment; the token itself is
// never written. Paths in the rule files are single-quoted for a POSIX shell, so a folder named
// "$(...)" runs nothing.

#include "base/result.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

inline const QString cliEditorServerName = QStringLiteral("quorl-editor");

// "home" for an empty path, "brandkit" when the folder holds brandkit.json, "app" when it holds
// project.json, else "home".
[[nodiscard]] QString cliWorkspaceMode(const QString& workspace);

struct ProjectMcpConfigEdit {
    std::optional<QString> text;
    // Why the file is left alone.
    std::optional<QString> note;
};

[[nodiscard]] ProjectMcpConfigEdit mergeProjectMcpConfig(const std::optional<QString>& existing,
                                                         const std::optional<QString>& address);
[[nodiscard]] std::optional<QString> mergeEnabledMcpServers(const std::optional<QString>& existing,
                                                            const QStringList& names);

// The text quoted for a POSIX shell: in single quotes, a quote inside as '\''.
[[nodiscard]] QString shellQuoted(const QString& text);

[[nodiscard]] QString knowledgeAgentFile();
[[nodiscard]] QString memoryBody(const QString& mode);
// The section that tells the model how to start this editor on the folder.
[[nodiscard]] QString revivalSection(const QString& executable, const QString& workspace);
[[nodiscard]] QString memoryFile(const QString& mode, const QString& revival);
[[nodiscard]] QString userRuleFile(const QString& executable);

struct ProjectMemory {
    QString workspace;
    QString mode;
    bool knowledgeAgentWritten = false;
    std::optional<QString> mcpConfigNote;
    [[nodiscard]] QString toString() const;
};

// Writes the project guidance before a start of the CLI. Fails with the file error.
[[nodiscard]] Result<ProjectMemory> installProjectMemory(const QString& workspace,
                                                         const std::optional<QString>& address,
                                                         const QString& executable);
// Writes ~/.claude/rules/quorl-editor.md unless it holds that text already.
[[nodiscard]] Result<void> installUserMemory(const QString& executable, const QString& home);
// installUserMemory for the running editor executable and $HOME; nothing without a home.
[[nodiscard]] Result<void> installUserMemoryForThisBuild();

// Where the CLI keeps its settings and its trust record: CLAUDE_CONFIG_DIR when set and not
// empty, else $HOME/.claude and $HOME/.claude.json.
[[nodiscard]] QString cliConfigFolder();
[[nodiscard]] std::optional<QString> cliTrustRecordPath();

// The comparison key of a folder for trust: "/" separators, trailing "/" removed (but the root);
// letter case kept, so /a/Proj never trusts /a/proj. Shared with the editor's trust store.
[[nodiscard]] QString workspaceTrustKey(const QString& path);
// The folder with its links resolved; as given when it does not exist.
[[nodiscard]] QString resolveTrustPath(const QString& path);
[[nodiscard]] bool workspaceIsTrustedIn(const Value& projects, const QString& path);
[[nodiscard]] bool cliTrustsWorkspace(const QString& path, const std::optional<QString>& record);
// Sets hasTrustDialogAccepted for the folder, reading the record again just before replacing it;
// the record stays readable by its owner only.
[[nodiscard]] bool grantWorkspaceTrust(const QString& path, const std::optional<QString>& record);

[[nodiscard]] std::optional<QString> readUserModel(const QString& settings);
[[nodiscard]] std::optional<QString> withUserModel(const QString& settings,
                                                   const std::optional<QString>& model);

// ".quorl/trusted_mcp.json": {"trusted": [...]}, two-space JSON without a final line feed.
[[nodiscard]] QString encodeTrustedTools(const QStringList& patterns);
[[nodiscard]] QStringList decodeTrustedTools(const QString& text);

} // namespace quorl
