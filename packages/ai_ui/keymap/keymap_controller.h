#pragma once

// KeymapController: the window's changeable key bindings. A fixed table of 16 actions gives each
// a default combination; the person may give the non-builtin ones another, which is stored in
// the window's key-value storage under "editorKeymap" as a JSON object of canonical key texts
// (no custom binding at all: the empty text). It refuses unknown, builtin, malformed, unmodified
// and clashing assignments with a message, and runs the capture of a new combination from the
// keyboard (the studio shell feeds it the key strokes while `capturing()` is set).
//
// The custom map is read from the storage on every use, so another writer of the entry is seen
// at once. A stored value that is not a JSON object, or that is larger than kKeymapStoredLimit,
// reads as no custom bindings.
//
// One per editor window (the editor plug-in makes it); engine thread only. Notifies its
// listeners synchronously on every change of the bindings, the capture or the error.

#include "ai_ui/keys/key_stroke.h"

#include "async/notifier.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorl {

class QuorlStorageInterface;

inline constexpr char16_t kKeymapStorageKey[] = u"editorKeymap";
// A larger stored value is not read (it cannot be a hand-made key map).
inline constexpr qsizetype kKeymapStoredLimit = 64 * 1024;

struct KeymapAction {
    QString id;
    // "app", "chat" or "editor".
    QString group;
    QString defaultKeys;
    // The code editor handles the combination itself; it cannot be reassigned.
    bool builtin = false;
};

// The 16 actions in table order.
[[nodiscard]] std::span<const KeymapAction> keymapActions();

struct KeymapBinding {
    QString id;
    QString group;
    // The custom text when there is one, else the default (as stored, unchanged).
    QString keys;
    QString defaultKeys;
    // The label of `keys`, or `keys` itself when it does not parse.
    QString label;
    bool isCustom = false;
    bool builtin = false;
};

class KeymapController final : public ChangeNotifier {
public:
    // Without a storage the custom bindings live in memory for the controller's life.
    explicit KeymapController(std::shared_ptr<QuorlStorageInterface> storage);
    ~KeymapController() override;

    [[nodiscard]] std::vector<KeymapBinding> bindings() const;
    // The shortcut of the action's current combination; none for an unknown action or keys that
    // do not parse.
    [[nodiscard]] std::optional<tk::SingleActivator> activatorFor(const QString& id) const;
    // The current combination's label ("Ctrl+K"), or none for an unknown action.
    [[nodiscard]] std::optional<QString> labelFor(const QString& id) const;

    // Gives the action a new combination; none on success, else the refusal message (in Russian
    // when asked).
    [[nodiscard]] std::optional<QString> assign(const QString& id, const QString& text,
                                                bool russian);
    // Returns the action to its default combination.
    void reset(const QString& id);

    // ---- Capture
    [[nodiscard]] const QString& capturing() const { return m_capturing; }
    [[nodiscard]] const QString& error() const { return m_error; }
    void startCapture(const QString& id);
    void cancelCapture();
    // Assigns the stroke to the action being captured; a refusal keeps the capture running with
    // the message in error(), in English or, when asked, in Russian.
    void captureStroke(const KeyStroke& stroke, bool russian);
    void clearError();

private:
    struct CustomEntry {
        QString id;
        QString keys;
    };
    [[nodiscard]] std::vector<CustomEntry> readCustom() const;
    void writeCustom(const std::vector<CustomEntry>& entries);

    std::shared_ptr<QuorlStorageInterface> m_storage;
    QString m_capturing;
    QString m_error;
};

} // namespace quorl
