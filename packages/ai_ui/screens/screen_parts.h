#pragma once

// Pieces the studio's home, projects and templates screens share: texts in the interface's
// language, the card covers, the state badge, the gradient and outlined buttons, the empty state,
// the recent project row and the readers of the screens' chrome documents.
//
// Engine thread only.

#include "ai_ui/chrome/chrome_document_load.h"
#include "ai_ui/projects/cover_palette.h"
#include "ai_ui/projects/project_list_item.h"
#include "ai_ui/shell/ai_shell_services.h"
#include "ai_ui/shell/recent_project_info.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/icon.h"

#include <functional>
#include <optional>

namespace quorl {

[[nodiscard]] bool studioRussian(tk::BuildContext& context);
[[nodiscard]] QString studioText(tk::BuildContext& context, const char16_t* english,
                                 const char16_t* russian);

inline constexpr tk::Color kScreenTransparent{0x00000000};

// Taps anywhere on the child, including its empty parts: for scrims and for swallowing taps;
// a control the keyboard must reach is a screenButton.
[[nodiscard]] tk::ViewPtr screenTapArea(tk::ViewPtr child, std::function<void()> onTap);

// One line of text cut with an ellipsis (or `maxLines` lines).
[[nodiscard]] tk::ViewPtr screenLabel(const QString& text, double size, tk::Color color,
                                      int weight = 400, int maxLines = 1);

// A box filled with the cover gradient and a centred white icon at 85 % opacity.
[[nodiscard]] tk::ViewPtr coverBox(const CoverGradient& cover, const tk::IconData& icon,
                                   double iconSize = 28, double radius = 10);

// The small tag of a catalogue item's state ("Local", "In cloud", "On disk").
[[nodiscard]] tk::ViewPtr projectStateBadge(tk::BuildContext& context, ProjectListItemState state);

// 40 high: the brand gradient with a white icon and label; the outlined surface button.
[[nodiscard]] tk::ViewPtr gradientButton(const tk::IconData& icon, const QString& label,
                                         std::function<void()> onTap);
[[nodiscard]] tk::ViewPtr outlineButton(tk::BuildContext& context, const tk::IconData& icon,
                                        const QString& label, std::function<void()> onTap);

// Centred, 64 above and below: a soft tile with an icon and the title in bold below it.
[[nodiscard]] tk::ViewPtr projectsEmptyState(tk::BuildContext& context, const QString& title);

// "Updated 7.3.2025" (in the interface's language), or the path when the time is unknown.
[[nodiscard]] QString updatedLine(tk::BuildContext& context, std::int64_t openedAtMs,
                                  const QString& path);

// One recent project: the cover thumbnail, the name with the catalogue's state badge, the
// workspace or the updated line, and a remove button. A tap opens the project.
struct RecentProjectRowOptions {
    RecentProjectInfo project;
    std::function<void(const QString& path)> onOpen{};
    std::function<void(const QString& path)> onRemove{};
    double thumbWidth = 96;
    double thumbHeight = 60;
    std::optional<ProjectListItemState> state{};
    std::optional<QString> workspaceName{};
};
[[nodiscard]] tk::ViewPtr recentProjectRow(RecentProjectRowOptions options);

// The chrome document with the key ("chrome/home") through the loader, and its imports.
[[nodiscard]] ChromeTextLoader chromeDocumentOf(const ChromeMarkupLoader& loader,
                                                const QString& key);
[[nodiscard]] ChromeImportLoader chromeImportsOf(const ChromeMarkupLoader& loader);

} // namespace quorl
