#pragma once

// The command palette's rows and selection. The catalogue (paletteCatalogue) is built each time
// the palette opens: the screens to go to, the project actions, the recent projects and the
// known projects that are not recent. CommandPaletteController filters it by the query typed
// (a title matches when it holds the query, or the query's characters in order), moves the
// selection without wrapping and runs a row. Every row's action closes the palette first.
//
// One controller per opened palette, owned by the palette's host; engine thread only. Notifies
// its listeners synchronously when the shown rows or the selection change.

#include "ai_ui/shell/recent_project_info.h"

#include "async/notifier.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct PaletteRow {
    // "paletteGroupNav", "paletteGroupActions", "paletteGroupRecent" or "paletteGroupProjects".
    QString group;
    QString title;
    // An icon name of the editor's icon font.
    QString icon;
    std::function<void()> action;
    // Shown beside the title to tell rows of one title apart: a project's folder name when
    // another project of the palette has the same name; empty otherwise.
    QString detail{};
};

// What the palette's rows do.
struct PaletteCallbacks {
    std::function<void()> close{};
    std::function<void(const QString& route)> goToRoute{};
    std::function<void(const QString& path)> openProject{};
    std::function<void()> openFromDisk{};
};

// The rows in catalogue order; titles in Russian when `russian`, else in English. A known project
// whose path is among the recent ones is left out.
[[nodiscard]] std::vector<PaletteRow> paletteCatalogue(bool russian,
                                                       const std::vector<RecentProjectInfo>& recent,
                                                       const std::vector<RecentProjectInfo>& known,
                                                       const PaletteCallbacks& callbacks);

// Whether the title matches the query (trimmed, case-insensitive): empty, a substring, or the
// query's characters appearing in the title in order.
[[nodiscard]] bool paletteTitleMatches(const QString& title, const QString& query);

class CommandPaletteController final : public ChangeNotifier {
public:
    explicit CommandPaletteController(std::vector<PaletteRow> rows);

    [[nodiscard]] const std::vector<PaletteRow>& rows() const { return m_rows; }
    // Indices into rows(), in catalogue order; empty until the first search.
    [[nodiscard]] const std::vector<int>& shown() const { return m_shown; }
    [[nodiscard]] const PaletteRow& shownRow(int index) const { return m_rows[m_shown[index]]; }
    [[nodiscard]] int selected() const { return m_selected; }

    void search(const QString& query);
    void move(int delta);
    // Runs the shown row at the index (the selected one when none); an index outside the shown
    // rows does nothing.
    void activate(std::optional<std::int64_t> index = std::nullopt);

private:
    std::vector<PaletteRow> m_rows;
    std::vector<int> m_shown;
    int m_selected = 0;
};

// The palette document's action strings: "palette:close", "palette:down", "palette:up",
// "palette:activate" and "palette:select:" + n. Answers whether the string was one of them.
[[nodiscard]] bool handlePaletteAction(const QString& action, CommandPaletteController& palette,
                                       const std::function<void()>& close);

} // namespace quorl
