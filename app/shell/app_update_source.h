#pragma once

// What the markup interface's update element shows of the content revisions: the store's current
// revision, a pending one (installed but not yet what the running app shows), the outcome of the
// last check and its time. `apply` switches to the pending revision; `check` does nothing, since
// content checks run on their own schedule. Listeners hear a change of the status only.
//
// One per engine, made by the application content source; used on its thread.

#include "shell/content_time.h"
#include "shell/revision_updater.h"

#include "async/task.h"
#include "render/host_interfaces.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class RevisionStore;

class AppUpdateSource final : public QuorlAppUpdateInterface {
public:
    AppUpdateSource(std::shared_ptr<RevisionStore> store,
                    std::function<std::optional<QString>()> runningRevisionId,
                    std::function<std::optional<UpdateOutcome>()> lastOutcome,
                    std::function<Task<>()> applyPending);

    [[nodiscard]] const QuorlAppUpdateStatus& status() const override { return m_status; }
    [[nodiscard]] bool canApply() const override { return m_status.pendingRevisionId.has_value(); }
    void setCheckedAt(ContentTime time) { m_checkedAt = time; }

    void refresh();
    [[nodiscard]] Task<> apply() override;
    [[nodiscard]] Task<> check() override;

private:
    std::shared_ptr<RevisionStore> m_store;
    std::function<std::optional<QString>()> m_runningRevisionId;
    std::function<std::optional<UpdateOutcome>()> m_lastOutcome;
    std::function<Task<>()> m_applyPending;
    QuorlAppUpdateStatus m_status;
    std::optional<ContentTime> m_checkedAt;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
