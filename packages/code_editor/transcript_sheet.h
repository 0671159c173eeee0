#pragma once

// TranscriptSheet: a subtitle draft line by line: each line's start time, its speaker (a tap
// gives the line and the lines that continue its turn the next speaker; an unsure speaker shows
// a question mark), its text and the line actions the host gives (show the frame at the line's
// start, edit the line, listen to it). Save hands the draft's JSON lines to onSave, which answers
// whether the file was written.
//
// The draft belongs to the host, which keys the sheet by it. Colours come from the editor theme,
// texts from the editor localisations. Engine thread only.

#include "async/task.h"
#include "code_editor/subtitle_draft.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>

namespace quorl {

// "m:ss.t" of a time in seconds.
[[nodiscard]] QString subtitleTimeText(double seconds);

class TranscriptSheet final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString path{};
        std::shared_ptr<SubtitleDraft> draft{};
        std::function<Task<bool>(QString path, QString jsonl)> onSave{};
        std::function<void(double seconds)> onSeek{};
        std::function<void(const SubtitleLine& line)> onRedubLine{};
        std::function<void(const SubtitleLine& line)> onListenLine{};
    };
    TK_VIEW_CLASS(TranscriptSheet)
    TK_VIEW_FACTORY(TranscriptSheet)
    explicit TranscriptSheet(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    [[nodiscard]] const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
