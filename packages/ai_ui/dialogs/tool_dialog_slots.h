#pragma once

// The slots through which the tools ask the studio shell for a dialog, and the state of an open
// dialog that the studio's data elements and the debug hooks read. A slot is empty or holds one
// presenter; the shell on screen fills all six and empties those still holding its own when it
// ends, so a newer shell's presenters survive an older shell's end. A caller reads its slot at
// the moment it needs the dialog; an empty slot means no shell can show it, and the caller
// refuses the work with its own message (listed below).
//
// Per engine (an engine slot); engine thread only.

#include "ai_ui/dialogs/tool_dialog_views.h"

#include "async/task.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tk {
class BuildContext;
}

namespace quorl {

// The answers of the callers when their slot is empty.
inline constexpr char16_t kNoImageGenerationWindow[] =
    u"The editor window is not available, so nothing can be approved.";
inline constexpr char16_t kNoVoiceCastingWindow[] = u"В этой сборке окна кастинга нет.";
inline constexpr char16_t kNoMusicCastingWindow[] = u"В этой сборке окна подбора музыки нет.";
inline constexpr char16_t kNoLineRedubWindow[] = u"unavailable";
inline constexpr char16_t kNoCutoutWindow[] = u"cutout is not available here";
inline constexpr char16_t kNoCharacterRigWindow[] =
    u"The rig window is not available in this editor session.";

using PreviewSource = std::function<std::optional<QByteArray>(const QString& key)>;
// Presses an action string in an open dialog, as its document would.
using DialogPress = std::function<bool(const QString& action)>;

// One presenter slot: filled by an owner (a shell), released only by that owner.
template <class Presenter> class PresenterSlot {
public:
    void fill(std::uint64_t owner, Presenter presenter)
    {
        m_owner = owner;
        m_presenter = std::move(presenter);
    }
    void release(std::uint64_t owner)
    {
        if (m_owner != owner)
            return;
        m_owner = 0;
        m_presenter = nullptr;
    }
    // The presenter, or null when the slot is empty.
    [[nodiscard]] const Presenter& presenter() const { return m_presenter; }
    [[nodiscard]] bool empty() const { return !m_presenter; }

private:
    std::uint64_t m_owner = 0;
    Presenter m_presenter;
};

struct ToolDialogSlots {
    // ---- Presenters: each completes when its dialog has closed (at once without a shell)
    PresenterSlot<std::function<Task<>(std::shared_ptr<ImageGenerationView>, PreviewSource)>>
        imageGenerationPresenter;
    PresenterSlot<std::function<Task<>(std::shared_ptr<VoiceCastingView>)>> voiceCastingPresenter;
    PresenterSlot<std::function<Task<>(std::shared_ptr<MusicCastingView>)>> musicCastingPresenter;
    PresenterSlot<std::function<Task<>(std::shared_ptr<VoiceCastingView>)>> lineRedubPresenter;
    PresenterSlot<std::function<Task<>(std::shared_ptr<CutoutView>)>> cutoutPresenter;
    PresenterSlot<std::function<Task<>(std::shared_ptr<CharacterRigView>)>> characterRigPresenter;

    // ---- The open dialogs (each empty while its dialog is closed)
    std::shared_ptr<ImageGenerationView> imageGenerationOnScreen;
    // The voice casting view, or the line re-dub view.
    std::shared_ptr<VoiceCastingView> voiceCastingOnScreen;
    std::shared_ptr<MusicCastingView> musicCastingOnScreen;
    std::shared_ptr<CutoutView> cutoutOnScreen;
    std::shared_ptr<CharacterRigView> characterRigOnScreen;
    DialogPress pressImageGeneration;
    DialogPress pressMusicCasting;
    DialogPress pressCutout;
    DialogPress pressCharacterRig;
    PreviewSource imageGenerationPreview;
    PreviewSource cutoutPreview;
    PreviewSource characterRigPreview;

    // The editor's handling of the image generation actions its view leaves (adding or zooming
    // a reference picture, topping up credits); answers whether it took the action.
    std::function<bool(tk::BuildContext& context, const QString& action)> imageGenerationHostAction;

    // The engine's slots.
    [[nodiscard]] static ToolDialogSlots& current();
};

} // namespace quorl
