#pragma once

// The tool dialogs over the studio: image generation, voice casting (and the re-dub of one line,
// which shares its dialog), music casting, picture cut-out and character rigging. Each shows its
// view's chrome document ("chrome/image_generation", ...) in a modal dialog that a click outside
// does not close, hands the document's action strings to the view, closes on the view's closing
// actions, and publishes the view in the engine's tool dialog slots while it is open. A document
// that cannot be shown gives way to a native body: the view's text and a button that cancels or
// closes.
//
// Each show operation completes when its dialog has closed; the slots are emptied then, also when
// showing failed. Engine thread only.

#include "ai_ui/dialogs/tool_dialog_slots.h"
#include "ai_ui/shell/ai_shell_services.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tk {
class BuildContext;
}

namespace quorl {

// The press entry of a dialog: a closing action closes the dialog once, however often it
// arrives; every action goes on to the view; every action counts as handled.
class ToolDialogPress {
public:
    ToolDialogPress(std::function<bool(const QString&)> closesOn, std::function<void()> close,
                    std::function<void(const QString&)> toView);
    bool press(const QString& action);
    [[nodiscard]] bool open() const { return m_open; }

private:
    std::function<bool(const QString&)> m_closesOn;
    std::function<void()> m_close;
    std::function<void(const QString&)> m_toView;
    bool m_open = true;
};

// Hands an image generation action to the view and, when the view leaves it, to the editor's
// host action; an action neither takes is dropped.
[[nodiscard]] Task<> dispatchImageGenerationAction(std::shared_ptr<ImageGenerationView> view,
                                                   QString action,
                                                   std::function<bool(const QString&)> host);

[[nodiscard]] Task<> showImageGenerationDialog(PreviewSource preview, tk::BuildContext& context,
                                               ChromeMarkupLoader loader,
                                               std::shared_ptr<ImageGenerationView> view);
[[nodiscard]] Task<> showVoiceCastingDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                                            std::shared_ptr<VoiceCastingView> view,
                                            QString documentKey = u"chrome/voice_casting"_qs);
[[nodiscard]] Task<> showMusicCastingDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                                            std::shared_ptr<MusicCastingView> view);
[[nodiscard]] Task<> showCutoutDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                                      std::shared_ptr<CutoutView> view);
[[nodiscard]] Task<> showCharacterRigDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                                            std::shared_ptr<CharacterRigView> view);

// Fills the six presenter slots for a shell: each presenter shows its dialog over `context`
// while `onScreen` says the shell is still there, and completes at once otherwise.
void fillToolDialogPresenters(std::uint64_t owner, std::function<tk::BuildContext*()> onScreen,
                              ChromeMarkupLoader loader);
// Empties the slots that still hold the owner's presenters.
void releaseToolDialogPresenters(std::uint64_t owner);

} // namespace quorl
