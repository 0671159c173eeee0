#pragma once

// The studio shell's current file and view: which file the code pane shows, its text and whether
// it is a text file, and the studio's mode. The code pane passes setFileContent, setCurrentFile
// and setCurrentFileIsText as the code editor's change, active-file and text-flag callbacks.
//
// Listeners hear about real changes only: setting the value the controller already holds
// notifies nobody. The controller follows the project root of the window's project state from its
// creation until it is disposed: a new root clears the current file. The mode is kept as the
// project's "editorMode" ("design" or "dev") and survives a restart through its state.json; a
// project without one opens in developer mode, so the tree and the code show.
//
// One per studio window, owned by the window's services; engine thread only.

#include "async/notifier.h"
#include "async/subscription.h"

#include <QString>

#include <optional>

namespace quorl {

class EditorProjectState;
class KeyValueStorage;

class EditorShellController : public ChangeNotifier {
public:
    // The studio's mode texts.
    static inline const QString kDesignerMode = QStringLiteral("designer");
    static inline const QString kDeveloperMode = QStringLiteral("developer");
    // The window preference of the problems strip's height, and its value at first.
    static inline const QString kProblemsHeightKey = QStringLiteral("studioProblemsHeight");
    static constexpr double kDefaultProblemsHeight = 200;

    EditorShellController(KeyValueStorage& prefs, EditorProjectState& projectState);
    ~EditorShellController() override;

    // --- The current file

    [[nodiscard]] const std::optional<QString>& currentFile() const { return m_currentFile; }
    [[nodiscard]] const QString& fileContent() const { return m_fileContent; }
    [[nodiscard]] bool currentFileIsText() const { return m_currentFileIsText; }

    void setFileContent(const QString& text);
    // None closes the file.
    void setCurrentFile(const std::optional<QString>& path);
    void setCurrentFileIsText(bool isText);

    // --- The studio's mode

    // "designer" when the project keeps "design", else "developer".
    [[nodiscard]] QString studioMode() const;
    // Takes "designer" or "developer"; any other text is ignored. Keeps the choice in the
    // project's view state.
    void setStudioMode(const QString& mode);

    // --- The problems strip

    // The stored height, or the first height when none is stored or the stored value is no
    // positive number.
    [[nodiscard]] double problemsHeight() const;
    void setProblemsHeight(double height);

    // Stops following the project root; the controller keeps its values.
    void dispose();

private:
    void followProjectRoot();
    void clearFile();

    KeyValueStorage& m_prefs;
    EditorProjectState& m_projectState;
    std::optional<QString> m_currentFile;
    QString m_fileContent;
    bool m_currentFileIsText = true;
    std::optional<QString> m_projectRoot;
    Subscription m_projectPathSubscription;
};

} // namespace quorl
