/*
 * Shows the scene timeline for the document being edited and finds out whether a folder's first
 * configuration is a motion one. The state follows two sources: the motion notifiers only cause a
 * rebuild, in which build() asks isMotion() again, while the model leads to the active document,
 * whose path and text are copied into the state. build() hands those copies to the strip. A
 * changed model or notifier list is picked up in didUpdateView(), and dispose() ends the
 * subscriptions.
 */
#include "editor/editor_scene_timeline.h"

#include "code_editor/code_editor_model.h"
#include "design_tokens/quorl_editor_theme.h"
#include "project/build_configuration.h"
#include "project/manifest_file.h"
#include "project/project_files.h"
#include "project/project_manifest.h"
#include "timeline/scene_timeline_strip.h"

#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

bool isMotionConfiguration(const BuildConfiguration* configuration)
{
    return configuration && configuration->kind == u"motion";
}

std::optional<FolderMotion> folderMotion(const QString& root)
{
    Result<std::optional<ProjectManifest>> read = readProjectManifest(root);
    // The read can fail, hold no manifest, or hold one without configurations; the last test also
    // keeps front() off an empty list.
    if (!read || !*read || (*read)->configurations.empty())
        return std::nullopt;
    const BuildConfiguration& first = (*read)->configurations.front();
    if (!isMotionConfiguration(&first))
        return std::nullopt;
    // An entry that cannot be resolved does not make the folder a non-motion one: the result is
    // still set, only its entryPath is empty.
    Result<QString> entry = resolveEntryDocument(root, **read, &first);
    return FolderMotion{entry ? std::optional<QString>(*entry) : std::nullopt};
}

namespace {

class EditorSceneTimelineState final : public tk::State<EditorSceneTimeline> {
public:
    void initState() override
    {
        followMotion();
        m_modelListener = props().model->addListener([this] { followActiveDocument(); });
        // Reads the document that is already active, without waiting for the model's first change.
        followActiveDocument();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const EditorSceneTimeline&>(oldView).props();
        // The lists are compared by pointer and order, so a parent that passes the same notifiers
        // again keeps the existing subscriptions.
        if (old.motionChanges != props().motionChanges)
            followMotion();
        if (old.model != props().model) {
            m_modelListener = props().model->addListener([this] { followActiveDocument(); });
            followActiveDocument();
        }
    }

    void dispose() override
    {
        // The callbacks capture this state, so none of them may stay subscribed after it is
        // disposed.
        m_modelListener.cancel();
        m_documentListener.cancel();
        m_motionListeners.clear();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& p = props();
        // A missing isMotion function counts as "not motion".
        if (!p.session || !p.isMotion || !p.isMotion())
            return tk::SizedBox::shrink();
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        // The divider's 1 px and the strip's 176 - 1 = 175 px add up to kHeight.
        return tk::make<tk::Column>(
            {.mainAxisSize = tk::MainAxisSize::min,
             .crossAxisAlignment = tk::CrossAxisAlignment::stretch,
             .children = {
                 tk::make<tk::SizedBox>(
                     {.height = 1, .child = tk::make<tk::ColoredBox>({.color = colors.border})}),
                 tk::make<tk::SizedBox>(
                     {.height = EditorSceneTimeline::kHeight - 1,
                      .child = tk::make<SceneTimelineStrip>(
                          {.session = p.session,
                           .activePath = m_path,
                           .activeText = m_text,
                           .entryPath = p.entryPath ? p.entryPath() : std::nullopt,
                           .registry = p.registry.get(),
                           .selectedLine = p.onSelect ? p.selectedLine : m_selectedLine,
                           .onSelect = p.onSelect ? p.onSelect : [this](int line) {
                               // Used only when the parent gives no onSelect. The strip then shows
                               // m_selectedLine; with onSelect set it shows the parent's
                               // selectedLine, even when that is empty.
                               setState([&] { m_selectedLine = line; });
                           },
                           .onMoveKeyframe = p.onMoveKeyframe,
                           .onStopRender = p.onStopRender,
                           .onShowProblems = p.onShowProblems,
                           .russian = p.russian})})}});
    }

private:
    const EditorSceneTimeline::Props& props() const { return view().props(); }

    void followMotion()
    {
        // The old subscriptions go first; otherwise a notifier found in both the old and the new
        // list would trigger two rebuilds per change.
        m_motionListeners.clear();
        for (ChangeNotifier* notifier : props().motionChanges)
            if (notifier)
                m_motionListeners.push_back(notifier->addListener([this] {
                    // Nothing is stored here: the empty setState() only makes build() run and ask
                    // again.
                    if (mounted())
                        setState();
                }));
    }

    void followActiveDocument()
    {
        EditorDocument* document = &props().model->document();
        // The model may report a change while the same document stays active; the text listener is
        // then kept.
        if (document != m_document) {
            m_document = document;
            m_documentListener = document->addTextListener([this] { readActiveDocument(); });
        }
        // Runs for an unchanged document too, because its path may be what changed.
        readActiveDocument();
    }

    void readActiveDocument()
    {
        if (!mounted() || !m_document)
            return;
        std::optional<QString> path = m_document->path();
        QString text = m_document->text();
        // Equal content causes no rebuild, so repeated notifications cost only the comparison.
        if (path == m_path && text == m_text)
            return;
        setState([&] {
            m_path = std::move(path);
            m_text = std::move(text);
        });
    }

    Subscription m_modelListener;
    Subscription m_documentListener;
    std::vector<Subscription> m_motionListeners;
    // Not owned; it serves to recognise a switch of documents and to read the active one.
    EditorDocument* m_document = nullptr;
    std::optional<QString> m_path;
    QString m_text;
    // The selected timeline line when the parent keeps none.
    std::optional<int> m_selectedLine;
};

} // namespace

std::unique_ptr<tk::StateBase> EditorSceneTimeline::createState() const
{
    return std::make_unique<EditorSceneTimelineState>();
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::EditorSceneTimeline)
