/*
 * Holds what the studio shell shows and tells listeners when it changes. The file's path, text and
 * text flag live in this object, while the mode is read from the project's view state and the
 * strip's height from the preferences at each call, so neither has a second copy here to keep in
 * step. A new project root arrives through the subscription and empties the file fields together.
 */
#include "editor_shell_controller.h"

#include "base/value.h"
#include "editor_core/editor_project_state.h"
#include "shell/key_value_storage.h"

#include <cmath>

namespace quorl {

namespace {

const QString kDesignState = QStringLiteral("design");
const QString kDevState = QStringLiteral("dev");

} // namespace

EditorShellController::EditorShellController(KeyValueStorage& prefs,
                                             EditorProjectState& projectState)
    : m_prefs(prefs)
    , m_projectState(projectState)
    , m_projectRoot(projectState.projectPath().value())
{
    m_projectPathSubscription =
        m_projectState.projectPath().addListener([this] { followProjectRoot(); });
}

EditorShellController::~EditorShellController() = default;

void EditorShellController::setFileContent(const QString& text)
{
    if (text == m_fileContent)
        return;
    m_fileContent = text;
    notifyListeners();
}

void EditorShellController::setCurrentFile(const std::optional<QString>& path)
{
    if (path == m_currentFile)
        return;
    m_currentFile = path;
    notifyListeners();
}

void EditorShellController::setCurrentFileIsText(bool isText)
{
    if (isText == m_currentFileIsText)
        return;
    m_currentFileIsText = isText;
    notifyListeners();
}

QString EditorShellController::studioMode() const
{
    // An unset mode differs from "design" and so reads as developer, as does a stored text that is
    // neither of the two.
    return m_projectState.view().editorMode == kDesignState ? kDesignerMode : kDeveloperMode;
}

void EditorShellController::setStudioMode(const QString& mode)
{
    if (mode != kDesignerMode && mode != kDeveloperMode)
        return;
    const QString stored = mode == kDesignerMode ? kDesignState : kDevState;
    std::optional<QString>& editorMode = m_projectState.view().editorMode;
    if (editorMode == stored)
        return;
    // Taken before the assignment below, since studioMode() reads the same field.
    const QString before = studioMode();
    editorMode = stored;
    m_projectState.scheduleSave();
    // A first choice of developer mode changes what is stored, not what is shown.
    if (studioMode() != before)
        notifyListeners();
}

double EditorShellController::problemsHeight() const
{
    const Value stored = m_prefs.get(kProblemsHeightKey);
    // Stays 0 for a missing value or one of another type, and 0 falls to the default below: a
    // stored integer 240 gives 240.0, a stored text gives 200.
    double height = 0;
    if (stored.isInt())
        height = double(stored.toInt());
    else if (stored.isDouble())
        height = stored.toDouble();
    return std::isfinite(height) && height > 0 ? height : kDefaultProblemsHeight;
}

void EditorShellController::setProblemsHeight(double height)
{
    if (!std::isfinite(height) || height <= 0)
        return;
    // Listeners are not told of a new height; a reader asks problemsHeight() again.
    m_prefs.setDouble(kProblemsHeightKey, height);
}

void EditorShellController::dispose()
{
    m_projectPathSubscription.cancel();
}

void EditorShellController::followProjectRoot()
{
    const std::optional<QString>& root = m_projectState.projectPath().value();
    // The path's notifier may fire without a different root, and the open file must then stay.
    if (root == m_projectRoot)
        return;
    m_projectRoot = root;
    clearFile();
}

void EditorShellController::clearFile()
{
    if (!m_currentFile && m_fileContent.isEmpty() && m_currentFileIsText)
        return;
    // The fields are emptied directly, not through the setters, which could notify three times and
    // show listeners a half-cleared file.
    m_currentFile.reset();
    m_fileContent.clear();
    m_currentFileIsText = true;
    notifyListeners();
}

} // namespace quorl
