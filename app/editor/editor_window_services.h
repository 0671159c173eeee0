#pragma once

// Small services of an editor window that the editor plug-in holds: the native window title, the
// editor's preferences over the key-value storage, the save state of the open document, the
// artifact store's notice, why local models are unavailable, and the watch of resident local
// model engines.
//
// Engine thread only.

#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "engine/timer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlStorageInterface;

// ---- The window title

// `path` with the home folder written "~" ("~" alone for the home folder itself, "~/..." inside
// it), compared as POSIX paths are (case-sensitive); any other path, or no home, as it is.
[[nodiscard]] QString abbreviateHomePath(const QString& path, const std::optional<QString>& home);

// "QUORL" without a project, else "QUORL: " and the abbreviated project path.
[[nodiscard]] QString editorWindowTitleText(const std::optional<QString>& projectPath,
                                            const std::optional<QString>& home);

// Sets the native window's title over the window channel ("setTitle" with {"title"}); a window
// without the method is left alone, any other failure reaches the caller. Does nothing in the
// preview guest.
class EditorWindowTitle {
public:
    [[nodiscard]] Task<Result<void>> update(std::optional<QString> projectPath);
};

// ---- Preferences

// The editor's preferences in the application's key-value storage; holds no state of its own.
// A stored value that is not a text fails its accessor with "prefs.type".
class EditorAppPrefs {
public:
    explicit EditorAppPrefs(std::shared_ptr<QuorlStorageInterface> storage)
        : m_storage(std::move(storage))
    {}

    [[nodiscard]] Result<QString> gitAuthorName() const { return text(u"gitAuthorName"); }
    void setGitAuthorName(const QString& value) { set(u"gitAuthorName", value); }
    [[nodiscard]] Result<QString> gitAuthorEmail() const { return text(u"gitAuthorEmail"); }
    void setGitAuthorEmail(const QString& value) { set(u"gitAuthorEmail", value); }
    [[nodiscard]] Result<QString> projectsBaseDir() const { return text(u"projectsBaseDir"); }
    void setProjectsBaseDir(const QString& value) { set(u"projectsBaseDir", value); }
    void setLastProjectRoot(const QString& value) { set(u"lastDir", value); }

private:
    [[nodiscard]] Result<QString> text(QStringView key) const;
    void set(QStringView key, const QString& value);

    std::shared_ptr<QuorlStorageInterface> m_storage;
};

// ---- Save state

enum class EditorSaveState { idle, dirty, saved, error };

class EditorSaveStatus final : public ValueNotifier<EditorSaveState> {
public:
    EditorSaveStatus()
        : ValueNotifier<EditorSaveState>(EditorSaveState::idle)
    {}
    // No file open: idle; else error after a failed save, dirty with unsaved changes, or saved.
    void report(bool hasError, bool hasPath, bool isDirty);
};

// ---- The store's notice

// Setting the text always tells the listeners, also when it is unchanged.
class StoreNotice final : public ChangeNotifier {
public:
    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(QString text)
    {
        m_text = std::move(text);
        notifyListeners();
    }

private:
    QString m_text;
};

// Why local models are unavailable: a kind ("starting", "refused", "timeout", "otherChannel" or
// none) and the detail.
struct ModelsProblem {
    std::optional<QString> kind;
    QString detail;
    friend bool operator==(const ModelsProblem&, const ModelsProblem&) = default;
};

// ---- Resident local model engines

// One engine of the local model runtime, as its runtime reports it.
struct ResidentEngine {
    QString capability;
    QString engine;
    std::optional<qint64> rssBytes;
    bool busy = false;
    QString device;
    double idleSeconds = 0;
};

// 1,000,000,000 bytes and more: gigabytes with one decimal ("1.5 GB", "1.5 ГБ"); below: whole
// megabytes ("1000 MB", "1000 МБ"); decimal units, the point as the separator in both languages.
// Empty when unknown.
[[nodiscard]] QString residentSizeLabel(std::optional<qint64> bytes, bool russian);

// Keeps the rows of the resident engines, refreshed every 3 s once started; tells its listeners
// when a row's capability, memory, busy flag or device changed (not its id, label or idle time).
class ResidentWatch final : public ChangeNotifier {
public:
    using Source = std::function<Task<Result<std::vector<ResidentEngine>>>()>;
    static constexpr Duration kInterval = Duration::fromSeconds(3);

    // `russian` picks the language of the rows' "sizeLabel".
    explicit ResidentWatch(Source source, bool russian)
        : m_source(std::move(source))
        , m_russian(russian)
    {}
    ~ResidentWatch() override { *m_alive = false; }

    void start();
    // A refresh asked for while one runs returns at once; a failing source leaves the rows.
    [[nodiscard]] Task<Result<void>> refresh();
    void dispose();

    // Row maps with "capability", "engine", "rssBytes", "sizeLabel", "busy", "device",
    // "idleSeconds", in this order.
    [[nodiscard]] const std::vector<Value>& rows() const { return m_rows; }

private:
    Source m_source;
    bool m_russian = false;
    Timer m_timer;
    std::vector<Value> m_rows;
    bool m_refreshing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
