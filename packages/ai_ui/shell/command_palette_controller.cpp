/*
 * Builds the commands and projects a palette offers, filters them by typed text and runs the
 * chosen one. paletteCatalogue makes rows whose actions hold copies of the callbacks; the
 * controller keeps those rows unchanged, and a search only rebuilds a list of indices into them.
 * Nothing is shown before the first search, so a search with an empty query is what brings up the
 * full catalogue. The selection and the index given to activate are positions in the filtered
 * list, not in the catalogue.
 */
#include "ai_ui/shell/command_palette_controller.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorl {

namespace {

// Pointers to string literals keep the table constexpr; paletteCatalogue turns them into QString
// whenever it builds the rows.
struct NavEntry {
    const char16_t* group;
    const char16_t* english;
    const char16_t* russian;
    const char16_t* icon;
    const char16_t* route;
};

// The palette lists these rows in this order. A route may appear twice: Home and New Project both
// go to /home, from different groups.
constexpr NavEntry kFixedRows[] = {
    {u"paletteGroupNav", u"Home", u"Главная", u"house", u"/home"},
    {u"paletteGroupNav", u"Projects", u"Проекты", u"folder", u"/projects"},
    {u"paletteGroupNav", u"Templates", u"Шаблоны", u"layout_template", u"/templates"},
    {u"paletteGroupNav", u"Settings", u"Настройки", u"settings", u"/settings"},
    {u"paletteGroupNav", u"Spec Handoff", u"Передача спецификации", u"file_code_2",
     u"/spec-handoff"},
    {u"paletteGroupNav", u"Output Theme", u"Тема вывода", u"sun_moon", u"/output-theme"},
    // The brand kit library has no place in the sidebar; the palette reaches it.
    {u"paletteGroupNav", u"Brand Kits", u"Бренд-киты", u"palette", u"/brand-kits"},
    {u"paletteGroupActions", u"New Project", u"Новый проект", u"plus", u"/home"},
};

} // namespace

std::vector<PaletteRow> paletteCatalogue(bool russian, const std::vector<RecentProjectInfo>& recent,
                                         const std::vector<RecentProjectInfo>& known,
                                         const PaletteCallbacks& callbacks)
{
    std::vector<PaletteRow> rows;
    // An upper bound: the extra one is the row that opens a project from disk, and known projects
    // that are also recent are skipped below.
    rows.reserve(std::size(kFixedRows) + 1 + recent.size() + known.size());
    // Captures callbacks by value because the rows outlive this call.
    const auto closeThen = [callbacks](std::function<void()> then) {
        return [callbacks, then = std::move(then)] {
            if (callbacks.close)
                callbacks.close();
            then();
        };
    };
    for (const NavEntry& entry : kFixedRows) {
        const QString route = QString::fromUtf16(entry.route);
        rows.push_back({QString::fromUtf16(entry.group),
                        QString::fromUtf16(russian ? entry.russian : entry.english),
                        QString::fromUtf16(entry.icon), closeThen([callbacks, route] {
                            if (callbacks.goToRoute)
                                callbacks.goToRoute(route);
                        })});
    }
    rows.push_back({u"paletteGroupActions"_qs,
                    russian ? u"Открыть проект…"_qs : u"Open project…"_qs, u"folder_open"_qs,
                    closeThen([callbacks] {
                        if (callbacks.openFromDisk)
                            callbacks.openFromDisk();
                    })});
    QSet<QString> recentPaths;
    for (const RecentProjectInfo& project : recent)
        recentPaths.insert(project.path);
    // Names that two listed projects share: their rows also name the folder.
    QHash<QString, int> nameUses;
    for (const RecentProjectInfo& project : recent)
        ++nameUses[project.name];
    // A project that is both recent and known counts once, or it would look like its own namesake.
    // With a recent Shop in folder shop-a and a known Shop in shop-b the count is 2, and the rows
    // get the details shop-a and shop-b.
    for (const RecentProjectInfo& project : known)
        if (!recentPaths.contains(project.path))
            ++nameUses[project.name];
    const auto openRow = [&](const QString& group, const QString& icon,
                             const RecentProjectInfo& project) {
        const QString path = project.path;
        rows.push_back({group, project.name, icon, closeThen([callbacks, path] {
                            if (callbacks.openProject)
                                callbacks.openProject(path);
                        }),
                        nameUses.value(project.name) > 1 ? QFileInfo(path).fileName() : QString()});
    };
    for (const RecentProjectInfo& project : recent)
        openRow(u"paletteGroupRecent"_qs, u"folder_open"_qs, project);
    for (const RecentProjectInfo& project : known) {
        if (!recentPaths.contains(project.path))
            openRow(u"paletteGroupProjects"_qs, u"folder"_qs, project);
    }
    return rows;
}

bool paletteTitleMatches(const QString& title, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    const QString haystack = title.toLower();
    if (haystack.contains(needle))
        return true;
    // The needle is not empty here and the loop returns once position reaches its size, so
    // needle[position] stays in range. For the title Brand Kits, the query bk moves position to 1
    // at b and to 2 at the k of kits, a match; kb finds no b after that k.
    qsizetype position = 0;
    for (const QChar c : haystack) {
        if (c == needle[position] && ++position == needle.size())
            return true;
    }
    return false;
}

CommandPaletteController::CommandPaletteController(std::vector<PaletteRow> rows)
    : m_rows(std::move(rows))
{}

void CommandPaletteController::search(const QString& query)
{
    m_shown.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (paletteTitleMatches(m_rows[i].title, query))
            m_shown.push_back(i);
    }
    // The old position belonged to the previous list. With no match the selection is still 0,
    // which activate rejects as outside the empty list.
    m_selected = 0;
    notifyListeners();
}

void CommandPaletteController::move(int delta)
{
    // std::clamp needs its upper bound to be no less than the lower one, and an empty list would
    // make it -1.
    if (m_shown.empty())
        return;
    const int next = std::clamp(m_selected + delta, 0, int(m_shown.size()) - 1);
    if (next == m_selected)
        return;
    m_selected = next;
    notifyListeners();
}

void CommandPaletteController::activate(std::optional<std::int64_t> index)
{
    const std::int64_t at = index.value_or(m_selected);
    if (at < 0 || at >= std::int64_t(m_shown.size()))
        return;
    // Copied: the action may close the palette and with it this controller.
    const std::function<void()> action = m_rows[m_shown[std::size_t(at)]].action;
    if (action)
        action();
}

bool handlePaletteAction(const QString& action, CommandPaletteController& palette,
                         const std::function<void()>& close)
{
    if (action == u"palette:close") {
        if (close)
            close();
        return true;
    }
    if (action == u"palette:down") {
        palette.move(+1);
        return true;
    }
    if (action == u"palette:up") {
        palette.move(-1);
        return true;
    }
    if (action == u"palette:activate") {
        palette.activate();
        return true;
    }
    static const QString select = u"palette:select:"_qs;
    if (action.startsWith(select)) {
        // For "palette:select:3" the text after the prefix is 3, the position among the shown
        // rows. Text that is not a number, or does not fit 64 bits, runs nothing, yet the string
        // still counts as handled.
        bool ok = false;
        // Any whole number, however large: one beyond the shown rows does nothing.
        const qlonglong index = action.mid(select.size()).toLongLong(&ok);
        if (ok)
            palette.activate(index);
        return true;
    }
    return false;
}

} // namespace quorl
