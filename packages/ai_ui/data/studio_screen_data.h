#pragma once

// The data elements of the studio's home, projects and templates documents:
//   "HomeData"           "partOfDay" ("morning", "afternoon", "evening"), "userName", the recent
//                        projects ("recents", "recentCount"), the home sessions ("sessions",
//                        "sessionCount"), the open "conversation" {open, id, prompt} and
//                        "storage" {granted, pickAction};
//   "ProjectCatalogData" the catalogue filtered by its "query" input ("items", "shownCount",
//                        and split into "workspaceItems" / "workspaceCount" and "deviceItems" /
//                        "deviceCount" with "workspaceTitle"), "count" (all items, unfiltered)
//                        and "loading"; reloads when the project history changes or the
//                        catalogue revision grows;
//   "TemplatesData"      "templates", "categories", "categoryCount", "count", "loading".
// Recent projects carry their "dateLabel" ("7.3.2025", empty when unknown). Every item carries
// the action texts its document sends back ("open-project:", "remove-project:",
// "download-project:", "home-session:", "home-session-remove:", "use-template:") and its cover
// colours ("coverFrom", "coverTo" as "#AARRGGBB").
//
// Engine thread only.

#include "ai_ui/screens/studio_screen_services.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class HomeDataBuilder final : public EditorDataBuilder {
public:
    explicit HomeDataBuilder(std::shared_ptr<const StudioScreenServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

class ProjectCatalogDataBuilder final : public EditorDataBuilder {
public:
    explicit ProjectCatalogDataBuilder(std::shared_ptr<const StudioScreenServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

class TemplatesDataBuilder final : public EditorDataBuilder {
public:
    explicit TemplatesDataBuilder(std::shared_ptr<const StudioScreenServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const StudioScreenServices> m_services;
};

// "morning" before 12:00, "afternoon" before 18:00, else "evening".
[[nodiscard]] QString partOfDayName(int hour);
// Whole days from `thenMs` to `nowMs` (milliseconds since the epoch); 0 for unknown or future.
[[nodiscard]] std::int64_t daysAgo(std::int64_t thenMs, std::int64_t nowMs);

} // namespace quorl
