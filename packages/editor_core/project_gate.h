#pragma once

// One window per project: before a window opens a project folder it claims it, and a folder that
// another window holds is not opened here; that window is brought forward instead and the person
// is told the project is open there.
//
// The claims come from whoever knows the windows (the process's window table, or the machine's
// owner service): a claim is granted at once when the folder is free (so two windows asking
// together cannot both get it) and answers the holder otherwise.
//
// Owned by the window's editor plug-in; engine thread only.

#include "async/task.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

// The window that holds a project: its id among the windows, and its process when known.
struct ProjectHolder {
    std::int64_t window = 0;
    std::optional<std::int64_t> pid;

    friend bool operator==(const ProjectHolder&, const ProjectHolder&) = default;
};

class ProjectClaims {
public:
    virtual ~ProjectClaims();

    // Claims the folder for this window unless another window holds or claims it; none when
    // granted, else that window.
    [[nodiscard]] virtual Task<std::optional<ProjectHolder>> claim(QString path) = 0;
    // The other window that holds or claims the folder; none when no other does.
    [[nodiscard]] virtual Task<std::optional<ProjectHolder>> holder(QString path) = 0;
    // Gives up this window's claim of the folder (nothing when it has none).
    [[nodiscard]] virtual Task<> release(QString path) = 0;
};

class ProjectGate {
public:
    struct Options {
        std::shared_ptr<ProjectClaims> claims;
        // Lets the holder's window come to the front.
        std::function<void(const ProjectHolder& holder)> letHolderForward{};
        // Tells the person the project is open in another window.
        std::function<void(const QString& path)> sayOpenElsewhere{};
    };
    explicit ProjectGate(Options options);
    ~ProjectGate();
    ProjectGate(const ProjectGate&) = delete;
    ProjectGate& operator=(const ProjectGate&) = delete;

    // Claims the folder for this window: true when granted; false when another window holds it,
    // which is brought forward while the person is told.
    [[nodiscard]] Task<bool> admit(QString path);
    // Whether a window may be opened for the folder: true when no other window holds it; else as
    // admit's refusal.
    [[nodiscard]] Task<bool> mayOpenWindowFor(QString path);
    // Releases this window's claim when it goes from a project to none.
    [[nodiscard]] Task<> projectChanged(std::optional<QString> previous,
                                        std::optional<QString> current);
    // Releases the claim of a switch that did not complete.
    [[nodiscard]] Task<> abandon(QString path);

private:
    void refuse(const ProjectHolder& holder, const QString& path) const;

    Options m_options;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

struct ProjectOpenElsewhereNotice {
    QString title;
    QString message;
};

// The notice for a project another editor window holds: it names the folder's last piece in
// «» and says how to go on.
[[nodiscard]] ProjectOpenElsewhereNotice projectOpenElsewhereNotice(const QString& projectPath,
                                                                    bool russian);

} // namespace quorl
