#pragma once

// CodeEditorWidget: the code editor view. It shows what its CodeEditorModel holds (the tab strip,
// the find and go-to-line bars, the rows of the active document or the welcome page, the status
// row) and feeds the model the keyboard, the pointer, the wheel and the input method's text. The
// rows are painted by one render object over the model's viewport; the caret sits in a layer of
// its own, so a blink repaints only the caret.
//
// The model belongs to the view's owner (it outlives every rebuild of the view). Colours come
// from the editor theme of the view context, texts from its editor localisations. Used on the
// engine's thread.

#include "code_editor/code_editor_model.h"
#include "code_editor/subtitle_draft.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>

namespace quorl {

class CodeEditorWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<CodeEditorModel> model{};
        double fontSize = 13;
        QString fontFamily = QStringLiteral("monospace");
        // A tap on the problem counts of the status row (the problems panel shows or hides).
        std::function<void()> onToggleProblems{};
        // False where the screen shows one status bar of its own below the editor.
        bool showStatusRow = true;
        // The welcome page shown while no tab is open (the editor's markup screen), given the
        // native page to fall back on; none: the native page.
        std::function<tk::ViewPtr(tk::ViewPtr nativePage)> welcomePage{};
        // The subtitles view's line actions: show the frame at a time, edit a line, listen to it
        // (the last two with the file's path).
        std::function<void(double seconds)> onSeek{};
        std::function<void(const QString& path, const SubtitleLine& line)> onRedubLine{};
        std::function<void(const QString& path, const SubtitleLine& line)> onListenLine{};
    };
    TK_VIEW_CLASS(CodeEditorWidget)
    TK_VIEW_FACTORY(CodeEditorWidget)
    explicit CodeEditorWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
