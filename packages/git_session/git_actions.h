#pragma once

// The "git:" action texts of the git window's screen and of the studio header, and what they
// start. handleGitAction parses one text ("git:" + verb, then optionally ":" + an argument that
// may itself hold colons), starts the session operation or calls the host's callback it names,
// and answers whether the text was a git action; it never waits for the operation it starts.
//
// The dispatcher logs nothing and shows nothing: the texts of "test", "connect" and "attach"
// carry a token.
//
// GitActionSession is what the dispatcher calls on; GitSessionActions runs it on the window's
// GitSession. Engine thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class GitSession;

// The session operations the actions start.
class GitActionSession {
public:
    virtual ~GitActionSession();
    virtual void toggleWindowSize() = 0;
    virtual void syncBranch() = 0;
    virtual void init() = 0;
    virtual void commit(const QString& message) = 0;
    virtual void generateMessage() = 0;
    virtual void setDraft(const QString& text) = 0;
    virtual void toggleLines(const QString& path) = 0;
    virtual void toggleFold(const QString& path) = 0;
    virtual void askDiscard(const QString& path) = 0;
    virtual void revertHunk(const QString& path, int hunk) = 0;
    virtual void setAuthor(const QString& name, const QString& email) = 0;
    virtual void select(const QString& id) = 0;
    virtual void dismissError() = 0;
    virtual void dismissOutcome() = 0;
    virtual void confirmPending() = 0;
    virtual void cancelPending() = 0;
    virtual void openConnect() = 0;
    virtual void closeConnect() = 0;
    virtual void draftUrl(const QString& url) = 0;
    virtual void testConnection(const QString& url, const QString& method,
                                const QString& token) = 0;
    virtual void connect(const QString& url, const QString& token) = 0;
    virtual void attach(const QString& url, const QString& token) = 0;
    virtual void fetch() = 0;
    virtual void push() = 0;
    virtual void pull() = 0;
    virtual void askDisconnect() = 0;
    virtual void newSshKey() = 0;
    // The connect form's public key; empty while there is none.
    [[nodiscard]] virtual QString sshPublicKey() const = 0;
    virtual void resolveMine(const QString& path) = 0;
    virtual void resolveTheirs(const QString& path) = 0;
    virtual void applyProposal(const QString& path) = 0;
    virtual void continueIntegration() = 0;
    virtual void askAbort() = 0;
    virtual void createFeature(const QString& name) = 0;
    virtual void switchBranch(const QString& name) = 0;
    virtual void askDeleteBranch(const QString& name) = 0;
    virtual void askFinish() = 0;
    virtual void setPolicy(const QString& key, const QString& value) = 0;
};

// The dispatcher on the window's session: each operation is started and left to run.
class GitSessionActions final : public GitActionSession {
public:
    explicit GitSessionActions(std::shared_ptr<GitSession> session);
    void toggleWindowSize() override;
    void syncBranch() override;
    void init() override;
    void commit(const QString& message) override;
    void generateMessage() override;
    void setDraft(const QString& text) override;
    void toggleLines(const QString& path) override;
    void toggleFold(const QString& path) override;
    void askDiscard(const QString& path) override;
    void revertHunk(const QString& path, int hunk) override;
    void setAuthor(const QString& name, const QString& email) override;
    void select(const QString& id) override;
    void dismissError() override;
    void dismissOutcome() override;
    void confirmPending() override;
    void cancelPending() override;
    void openConnect() override;
    void closeConnect() override;
    void draftUrl(const QString& url) override;
    void testConnection(const QString& url, const QString& method, const QString& token) override;
    void connect(const QString& url, const QString& token) override;
    void attach(const QString& url, const QString& token) override;
    void fetch() override;
    void push() override;
    void pull() override;
    void askDisconnect() override;
    void newSshKey() override;
    QString sshPublicKey() const override;
    void resolveMine(const QString& path) override;
    void resolveTheirs(const QString& path) override;
    void applyProposal(const QString& path) override;
    void continueIntegration() override;
    void askAbort() override;
    void createFeature(const QString& name) override;
    void switchBranch(const QString& name) override;
    void askDeleteBranch(const QString& name) override;
    void askFinish() override;
    void setPolicy(const QString& key, const QString& value) override;

private:
    std::shared_ptr<GitSession> m_session;
};

// One picture of the gallery action: its caption and its snapshot key.
struct GitGalleryEntry {
    QString caption;
    QString key;
    friend bool operator==(const GitGalleryEntry&, const GitGalleryEntry&) = default;
};

struct GitGalleryArgument {
    std::vector<GitGalleryEntry> images;
    int start = 0;
    friend bool operator==(const GitGalleryArgument&, const GitGalleryArgument&) = default;
};

// What the host of the screen does for the actions that leave the session. `openFile` is
// required; a missing named callback makes its action do nothing (it still counts as handled).
struct GitActionCallbacks {
    // A project-relative path, at a line when given.
    std::function<void(const QString& path, std::optional<int> line)> openFile{};
    std::function<void()> onClose{};
    std::function<void(const QString& text)> onCopy{};
    std::function<void(const QString& url)> onOpenUrl{};
    std::function<void()> onOpenWindow{};
    std::function<void(bool selectChanges)> onOpenWindowAt{};
    std::function<void(const std::vector<GitGalleryEntry>& images, int start)> onShowGallery{};
    std::function<void(const QString& key)> onShowImage{};
};

// Answers true for a text recognised as a git action (also when its callback is absent or the
// session ignores the call), false for every other text.
bool handleGitAction(GitActionSession& session, const QString& action,
                     const GitActionCallbacks& callbacks);

// A JSON list as texts (numbers and flags as written, null as empty); none for a missing text,
// text that is no JSON, or JSON that is no list.
[[nodiscard]] std::optional<QStringList> gitJsonList(const std::optional<QString>& text);

// "<start>:<JSON list of [key, caption?]>"; none when malformed or when no picture remains.
[[nodiscard]] std::optional<GitGalleryArgument> parseGalleryArgument(const QString& text);

} // namespace quorl
