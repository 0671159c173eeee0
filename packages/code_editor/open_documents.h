#pragma once

// OpenDocuments: the code editor's documents by absolute path, with the active one. It loads a
// file's document on first use, switches the active file (writing the pending edits of the file
// left and muting its watch; waking the file entered and reconciling it with the disk), follows
// renames, drops the documents of closed tabs, and gives git two operations over every open file:
// flush all before it works, reconcile all after.
//
// OpenFileState is one file's entry: its document and what the view keeps for it while another
// file is shown (fold state, highlighter, scroll offsets, longest line, last dirty state). Its
// highlighter follows the document's text: an edit drops the cached tokens, a caret move does
// not. An untitled placeholder entry stands in whenever no file is active.
//
// One per code editor; used on its engine's thread. Operations interleave at their waits for the
// file system: activations may overlap (the caller re-checks what it asked for), concurrent loads
// of one path share one load, and retain, flushAll and reconcileAll work one entry at a time.

#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/result.h"
#include "code_editor/shared_outcome.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class EditorDocument;
class FoldState;
class SyntaxHighlighter;

struct OpenFileState {
    OpenFileState(std::unique_ptr<EditorDocument> document, QString path);
    ~OpenFileState();
    OpenFileState(const OpenFileState&) = delete;
    OpenFileState& operator=(const OpenFileState&) = delete;

    // Writes the document's pending edits, then disposes the document and the fold state.
    [[nodiscard]] Task<> release();
    // Disposes without writing (a file deleted on disk with unsaved edits).
    void discard();

    // Absolute path; empty for the placeholder.
    QString path;
    std::unique_ptr<EditorDocument> document;
    std::unique_ptr<FoldState> foldState;
    std::unique_ptr<SyntaxHighlighter> highlighter;
    // Keeps the highlighter on the document's text.
    Subscription followingText;
    double scrollOffset = 0;
    double horizontalScrollOffset = 0;
    int longestLineIndex = 0;
    bool wasDirty = false;
};

class OpenDocuments {
public:
    using Entry = std::shared_ptr<OpenFileState>;
    using DocumentFactory = std::function<std::unique_ptr<EditorDocument>()>;

    explicit OpenDocuments(DocumentFactory createDocument);
    ~OpenDocuments();
    OpenDocuments(const OpenDocuments&) = delete;
    OpenDocuments& operator=(const OpenDocuments&) = delete;

    // The active file's entry, or the placeholder.
    [[nodiscard]] Entry active() const;
    [[nodiscard]] const std::optional<QString>& activePath() const { return m_activePath; }
    [[nodiscard]] const Entry& placeholder() const { return m_placeholder; }
    // The open entry of `path`, or null.
    [[nodiscard]] Entry find(const QString& path) const;
    // Open paths in load order.
    [[nodiscard]] QStringList paths() const;

    // Makes the file active, loading it when needed. A file that does not exist leaves things
    // as they were and answers the entry active before (or the placeholder); a file that cannot
    // be read as text fails with the read's error after the file active before has been left.
    [[nodiscard]] Task<Result<Entry>> activate(QString path);
    // No file is active afterwards; the file left is written and muted.
    [[nodiscard]] Task<> deactivate();
    // Moves an open file's entry and document to the new path; the active file stays active.
    void rename(const QString& oldPath, const QString& newPath);
    // Releases (writes, then disposes) every open file whose path is not listed.
    [[nodiscard]] Task<> retain(QStringList paths);
    // Drops the file's entry without writing its pending edits.
    void releaseWithoutWriting(const QString& path);
    // Releases every open file, then the placeholder.
    [[nodiscard]] Task<> disposeAll();
    // Writes the pending edits of every open file, one after another.
    [[nodiscard]] Task<> flushAll();
    // Reconciles every open file with the disk, one after another.
    [[nodiscard]] Task<> reconcileAll();

private:
    [[nodiscard]] Task<> leave(Entry entry);
    [[nodiscard]] Task<Result<Entry>> load(QString path);
    [[nodiscard]] Task<Result<Entry>> loadOnce(QString path);
    [[nodiscard]] Entry takeEntry(const QString& path);

    DocumentFactory m_createDocument;
    Entry m_placeholder;
    // In load order.
    std::vector<Entry> m_files;
    std::map<QString, SharedOutcome<Result<Entry>>> m_loading;
    std::optional<QString> m_activePath;
    LifetimeToken m_lifetime;
};

} // namespace quorl
