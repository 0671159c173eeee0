/*
 * Loads a subtitles file into a draft, shows the draft in a transcript sheet and writes the
 * sheet's text back. start() runs on mounting and on a change of path: it renews the folder watch
 * and begins a load, and later folder changes begin further loads. load() and save() share
 * m_lastText, by which a load recognises a text the view already has. A generation number, raised
 * by start(), discards reads that were begun for an earlier path.
 */
#include "code_editor/subtitles_file_view.h"

#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_language.h"
#include "code_editor/transcript_sheet.h"
#include "editor_core/editor_file_system.h"

#include "async/lifetime.h"
#include "async/subscription.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

namespace {

class SubtitlesFileViewState final : public tk::State<SubtitlesFileView> {
public:
    void initState() override { start(); }
    void didUpdateView(const tk::View& old) override
    {
        if (static_cast<const SubtitlesFileView&>(old).props().path != view().props().path)
            start();
    }
    void dispose() override
    {
        // The watch goes first, so that no folder change begins a load during the teardown.
        m_watch.cancel();
        m_lifetime.end();
        m_draft.reset();
    }

    tk::ViewPtr build(tk::BuildContext&) override
    {
        if (!m_draft)
            return tk::make<tk::SizedBox>({});
        const SubtitlesFileView::Props& props = view().props();
        // The key changes with each new draft, so the sheet is replaced and carries no state over
        // from the previous text.
        return tk::make<TranscriptSheet>(
            {.key = tk::valueKey(Value(std::int64_t(m_draftNumber))),
             .path = props.path,
             .draft = m_draft,
             .onSave = [this](QString, QString text) { return save(std::move(text)); },
             .onSeek = props.onSeek,
             .onRedubLine = props.onRedubLine,
             .onListenLine = props.onListenLine});
    }

private:
    void start()
    {
        m_watch.cancel();
        // Without this reset, a new path whose text equals the old file's would pass for an echo
        // in load() and keep the old draft, edits included.
        m_lastText.reset();
        ++m_generation;
        if (DocumentWatchHub* hub = view().props().watchHub)
            m_watch = hub->watchFolder(parentOf(view().props().path), [this] { (void)load(); });
        (void)load();
    }

    Task<> load()
    {
        EditorFileSystem* files = view().props().fileSystem;
        if (!files)
            co_return;
        // Taken before the wait, because start() may raise m_generation while the read is under
        // way.
        const std::uint64_t generation = m_generation;
        auto reading = m_lifetime.guard(files->readFile(view().props().path));
        const std::optional<Result<QString>> text = co_await std::move(reading);
        // A failed read, or one of a file the view no longer shows, leaves the view as it was.
        if (!text || !*text || generation != m_generation || **text == m_lastText)
            co_return;
        Result<std::shared_ptr<SubtitleDraft>> draft = SubtitleDraft::fromJsonl(**text);
        // A text that does not parse leaves m_lastText alone as well, so the next folder change
        // tries again.
        if (!draft)
            co_return;
        m_lastText = **text;
        m_draft = std::move(*draft);
        ++m_draftNumber;
        setState();
    }

    Task<bool> save(QString text)
    {
        EditorFileSystem* files = view().props().fileSystem;
        if (!files)
            co_return false;
        const QString written = text + u'\n';
        // Set before the write begins, since the folder watch may report the new file before the
        // write has returned.
        m_lastText = written;
        auto writing = m_lifetime.guard(
            files->writeFile(view().props().projectRoot, view().props().path, written));
        const std::optional<Result<void>> outcome = co_await std::move(writing);
        co_return outcome && *outcome;
    }

    std::shared_ptr<SubtitleDraft> m_draft;
    std::uint64_t m_draftNumber = 0;
    std::optional<QString> m_lastText;
    std::uint64_t m_generation = 0;
    Subscription m_watch;
    LifetimeToken m_lifetime;
};

} // namespace

std::unique_ptr<tk::StateBase> SubtitlesFileView::createState() const
{
    return std::make_unique<SubtitlesFileViewState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::SubtitlesFileView)
