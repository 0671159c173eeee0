#pragma once

// SubtitlesFileView: a subtitles file (JSON lines) shown as its transcript sheet. The view reads
// the file, and reads it again whenever its folder changes; a text equal to the one last read or
// written (the echo of its own save) changes nothing, another text gives a new draft and a fresh
// sheet. Saving writes the sheet's text with a final line break back to this view's own file and
// answers whether the write succeeded.
//
// Colours come from the editor theme. Engine thread only.

#include "code_editor/subtitle_draft.h"

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

class DocumentWatchHub;
class EditorFileSystem;

class SubtitlesFileView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString path{};
        EditorFileSystem* fileSystem = nullptr;
        // The folder a write must stay inside.
        QString projectRoot{};
        // Null: the file is read once.
        DocumentWatchHub* watchHub = nullptr;
        std::function<void(double seconds)> onSeek{};
        std::function<void(const SubtitleLine& line)> onRedubLine{};
        std::function<void(const SubtitleLine& line)> onListenLine{};
    };
    TK_VIEW_CLASS(SubtitlesFileView)
    TK_VIEW_FACTORY(SubtitlesFileView)
    explicit SubtitlesFileView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
