#pragma once

// EditorTabsController: the code editor's tab list, one tab per open file (its absolute path is the
// tab's identity), with the active index. It knows nothing of documents, disks or dialogs: the
// code editor listens to it and turns every change into activation, persistence and notices.
//
// Listeners are told once per operation: opening an existing tab, setActive, markDirty and
// markClean only when something really changed; the close operations, updateTabPath and
// reorderTab whenever they pass their guards, even when the list ends as it was.
//
// One per code editor view; used on its engine's thread.

#include "async/notifier.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

struct EditorTab {
    QString path;
    // The path's last segment, fixed when the tab is made.
    QString label;
    bool isDirty = false;

    friend bool operator==(const EditorTab&, const EditorTab&) = default;
};

class EditorTabsController : public ChangeNotifier {
public:
    [[nodiscard]] const std::vector<EditorTab>& tabs() const { return m_tabs; }
    [[nodiscard]] bool isEmpty() const { return m_tabs.empty(); }
    [[nodiscard]] int count() const { return int(m_tabs.size()); }
    // -1 when no tab is active.
    [[nodiscard]] int activeIndex() const { return m_active; }
    [[nodiscard]] const EditorTab* activeTab() const;
    [[nodiscard]] int indexOf(const QString& path) const;
    [[nodiscard]] QStringList paths() const;

    // Activates the tab of the path, or appends a clean one and activates it; its index.
    int openFile(const QString& path);
    void setActive(int index);
    void closeTab(int index);
    void closeByPath(const QString& path);
    void closeAll();
    void closeOthers(int index);
    void closeToTheLeft(int index);
    void closeToTheRight(int index);
    void closeSaved();
    void markDirty(const QString& path);
    void markClean(const QString& path);
    // The tab of the old path takes the new path and label in place, keeping its dirty mark.
    void updateTabPath(const QString& oldPath, const QString& newPath);
    // Moves a tab; `to` indexes the list without the moved tab. The active tab keeps its path.
    void reorderTab(int from, int to);

private:
    void setDirty(const QString& path, bool dirty);
    // The active index after the list changed: the previously active path's index, or
    // `fallback` when that tab went (-1 for an empty list).
    void reactivate(const QString& previousPath, int fallback);

    std::vector<EditorTab> m_tabs;
    int m_active = -1;
};

// The last segment of a path ("/a/b.quorl" gives "b.quorl").
[[nodiscard]] QString fileNameOfPath(const QString& path);

} // namespace quorl
