#pragma once

// The window's application menu: new window, new project, open project and the ten most recent
// projects, each entry carrying an editor link that comes back to the window as a menu link. The
// model is published on the window channel ("setAppMenu") and sent again only when it changed;
// the labels follow the editor's language (Russian for Russian, English for every other).
//
//   {"title": "File",
//    "items": [{"title": "New Window", "link": "quorl://new-window"}, ...],
//    "recentsTitle": "Recent Projects",
//    "recents": [{"title": "shop", "link": "quorl://open?path=...", "path": "...",
//                 "detail": "…/Projects/shop"}, ...]}
//
// AppMenuPublisher: one per window, owned by the editor plug-in; engine thread only.

#include "ai_ui/shell/recent_project_info.h"

#include "async/lifetime.h"
#include "base/value.h"
#include "engine/timer.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorl {

struct ProjectHistoryEntry;

inline constexpr int kAppMenuRecents = 10;

struct AppMenuLabels {
    QString title;
    QString newProject;
    QString newWindow;
    QString openProject;
    QString recentsTitle;

    // By the language part of a locale ("ru", "ru_RU", "de-DE").
    [[nodiscard]] static AppMenuLabels forLocale(const QString& locale);
};

// "…", the separator and the last two segments when a path has more than two (the separator is
// "\" when the path holds one, else "/"); the path itself otherwise.
[[nodiscard]] QString appMenuPathTail(const QString& path);

// The history's projects, newest first, named by the project index's label for their path, else
// by their last non-empty segment, else by the path itself. No limit.
[[nodiscard]] std::vector<RecentProjectInfo>
recentProjectsOf(const std::vector<ProjectHistoryEntry>& history,
                 const QHash<QString, QString>& indexLabels = {});

[[nodiscard]] Value appMenuModel(const AppMenuLabels& labels,
                                 const std::vector<RecentProjectInfo>& recents);

class AppMenuPublisher {
public:
    struct Functions {
        // The editor's language: the effective locale of its strings, else the system's.
        std::function<QString()> locale{};
        std::function<std::vector<RecentProjectInfo>()> recents{};
        // Sends the model to the window (not awaited; failures are the window's).
        std::function<void(const Value& model)> send{};
        // Whether the editor's strings controller exists yet; when it does, `follow` starts
        // listening to it with the given callback.
        std::function<bool(std::function<void()> onChange)> follow{};
    };

    explicit AppMenuPublisher(Functions functions)
        : m_functions(std::move(functions))
    {}

    // Builds the model and sends it when it differs from the last one sent.
    void publish();
    // Publishes on every change of the editor's language; tries again every 250 ms while the
    // strings controller is not there yet, 121 times in all.
    void followLocale(int attempt = 0);

    [[nodiscard]] const QString& lastSent() const { return m_lastSent; }

private:
    Functions m_functions;
    QString m_lastSent;
    Timer m_retry;
    LifetimeToken m_lifetime;
};

} // namespace quorl
