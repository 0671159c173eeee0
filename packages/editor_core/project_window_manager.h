#pragma once

// How the editor opens, raises, maximises and closes windows (one window per project). Each
// window is an engine of its own; a new one learns its project from its window argument, the JSON
// object {"projectPath": <folder>} (the empty text for a new empty window). The application shell
// implements the desktop manager over the window channel.
//
// NoopProjectWindowManager stands in until an editor window's entry point sets the desktop one:
// no project, no windows, every operation done at once.
//
// Engine thread only.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

inline constexpr QStringView kEditorWindowChannel = u"quorl_editor_plugin/window";

class ProjectWindowManager {
public:
    virtual ~ProjectWindowManager();

    [[nodiscard]] virtual std::optional<QString> windowProjectPath() const = 0;
    [[nodiscard]] virtual bool canOpenWindows() const = 0;
    [[nodiscard]] virtual Task<Result<void>> openProjectWindow(QString path) = 0;
    [[nodiscard]] virtual Task<Result<void>> openNewWindow() = 0;
    [[nodiscard]] virtual Task<Result<void>> raiseCurrentWindow() = 0;
    [[nodiscard]] virtual Task<Result<void>> maximizeCurrentWindow() = 0;
    [[nodiscard]] virtual Task<Result<void>> closeCurrentWindow() = 0;
};

class NoopProjectWindowManager final : public ProjectWindowManager {
public:
    [[nodiscard]] std::optional<QString> windowProjectPath() const override { return {}; }
    [[nodiscard]] bool canOpenWindows() const override { return false; }
    [[nodiscard]] Task<Result<void>> openProjectWindow(QString path) override;
    [[nodiscard]] Task<Result<void>> openNewWindow() override;
    [[nodiscard]] Task<Result<void>> raiseCurrentWindow() override;
    [[nodiscard]] Task<Result<void>> maximizeCurrentWindow() override;
    [[nodiscard]] Task<Result<void>> closeCurrentWindow() override;
};

} // namespace quorl
