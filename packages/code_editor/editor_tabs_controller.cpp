/*
 * Keeps an ordered list of tabs and the index of the active one valid through every change.
 * Operations check their arguments, change the list, repair the index and only then notify, so
 * listeners see a consistent state. Where several tabs go or move at once, the active tab is
 * remembered by path and found again through reactivate.
 */
#include "code_editor/editor_tabs_controller.h"

#include <algorithm>

namespace quorl {

// Accepts both separators and cuts after the later one: "C:\work\a.txt" has its last at 7, so the
// result starts at 8 and is "a.txt". A path without a separator is returned whole.
QString fileNameOfPath(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

const EditorTab* EditorTabsController::activeTab() const
{
    return m_active >= 0 && m_active < count() ? &m_tabs[std::size_t(m_active)] : nullptr;
}

int EditorTabsController::indexOf(const QString& path) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_tabs[std::size_t(i)].path == path)
            return i;
    }
    return -1;
}

QStringList EditorTabsController::paths() const
{
    QStringList paths;
    paths.reserve(count());
    for (const EditorTab& tab : m_tabs)
        paths << tab.path;
    return paths;
}

int EditorTabsController::openFile(const QString& path)
{
    const int existing = indexOf(path);
    // setActive does the notifying here, so reopening the file that is already active stays
    // silent.
    if (existing >= 0) {
        setActive(existing);
        return existing;
    }
    m_tabs.push_back({path, fileNameOfPath(path), false});
    m_active = count() - 1;
    notifyListeners();
    return m_active;
}

void EditorTabsController::setActive(int index)
{
    if (index < 0 || index >= count() || index == m_active)
        return;
    m_active = index;
    notifyListeners();
}

void EditorTabsController::closeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // With four tabs and the third active (index 2), closing index 0 moves the active index to 1,
    // so the same tab stays active. Closing index 2 itself leaves the index, which now names the
    // next tab. When the index falls off the end, the last tab is taken.
    if (m_tabs.empty())
        m_active = -1;
    else if (m_active >= count())
        m_active = count() - 1;
    else if (index < m_active)
        --m_active;
    notifyListeners();
}

void EditorTabsController::closeByPath(const QString& path)
{
    // An unknown path gives -1, which closeTab rejects without notifying.
    closeTab(indexOf(path));
}

void EditorTabsController::closeAll()
{
    m_tabs.clear();
    m_active = -1;
    notifyListeners();
}

void EditorTabsController::closeOthers(int index)
{
    if (index < 0 || index >= count())
        return;
    // Copied out first, because the assignment replaces the whole list.
    const EditorTab kept = m_tabs[std::size_t(index)];
    m_tabs = {kept};
    m_active = 0;
    notifyListeners();
}

void EditorTabsController::closeToTheLeft(int index)
{
    if (index <= 0 || index >= count())
        return;
    // The path is copied before the erase, since activeTab points into the list being changed.
    const QString previous = activeTab() ? activeTab()->path : QString();
    m_tabs.erase(m_tabs.begin(), m_tabs.begin() + index);
    reactivate(previous, 0);
    notifyListeners();
}

void EditorTabsController::closeToTheRight(int index)
{
    if (index < 0 || index >= count() - 1)
        return;
    const QString previous = activeTab() ? activeTab()->path : QString();
    m_tabs.erase(m_tabs.begin() + index + 1, m_tabs.end());
    // The count is taken after the erase, so the fallback is the tab at the given index.
    reactivate(previous, count() - 1);
    notifyListeners();
}

void EditorTabsController::closeSaved()
{
    const QString previous = activeTab() ? activeTab()->path : QString();
    std::erase_if(m_tabs, [](const EditorTab& tab) { return !tab.isDirty; });
    reactivate(previous, 0);
    notifyListeners();
}

void EditorTabsController::markDirty(const QString& path)
{
    setDirty(path, true);
}

void EditorTabsController::markClean(const QString& path)
{
    setDirty(path, false);
}

void EditorTabsController::updateTabPath(const QString& oldPath, const QString& newPath)
{
    const int index = indexOf(oldPath);
    if (index < 0)
        return;
    EditorTab& tab = m_tabs[std::size_t(index)];
    tab.path = newPath;
    tab.label = fileNameOfPath(newPath);
    notifyListeners();
}

void EditorTabsController::reorderTab(int from, int to)
{
    if (from == to || from < 0 || from >= count() || to < 0 || to >= count())
        return;
    const QString previous = activeTab() ? activeTab()->path : QString();
    const EditorTab moved = m_tabs[std::size_t(from)];
    // Moving 0 to 2 in A B C D first leaves B C D, then gives B C A D: the moved tab ends at index
    // 2.
    m_tabs.erase(m_tabs.begin() + from);
    m_tabs.insert(m_tabs.begin() + to, moved);
    reactivate(previous, m_active);
    notifyListeners();
}

void EditorTabsController::setDirty(const QString& path, bool dirty)
{
    const int index = indexOf(path);
    if (index < 0 || m_tabs[std::size_t(index)].isDirty == dirty)
        return;
    m_tabs[std::size_t(index)].isDirty = dirty;
    notifyListeners();
}

void EditorTabsController::reactivate(const QString& previousPath, int fallback)
{
    if (m_tabs.empty()) {
        m_active = -1;
        return;
    }
    const int index = previousPath.isEmpty() ? -1 : indexOf(previousPath);
    // The fallback is clamped to the list, so a list with tabs always gets a valid index.
    m_active = index >= 0 ? index : std::max(0, std::min(fallback, count() - 1));
}

} // namespace quorl
