/*
 * Reads the file's bytes asynchronously and builds both the picture and its caption from that one
 * buffer. The first build and each change of path go through load(), which clears the old bytes,
 * numbers the new read and starts it. When the read succeeds, the bytes are stored and setState
 * asks for a rebuild.
 */
#include "code_editor/image_file_view.h"

#include "code_editor/editor_tabs_controller.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/editor_file_system.h"

#include "assets/image_probe.h"

#include "async/lifetime.h"
#include "toolkit/images/image_provider.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace quorl {

namespace {

constexpr double kImageMaxZoom = 16;

class ImageFileViewState final : public tk::State<ImageFileView> {
public:
    void initState() override { load(); }
    void didUpdateView(const tk::View& old) override
    {
        // New props with the same path keep the bytes already read; a different file system alone
        // does not start a new read.
        if (static_cast<const ImageFileView&>(old).props().path != view().props().path)
            load();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // An empty box stands in while the read runs, and stays when it fails or there is no file
        // system.
        if (!m_bytes)
            return tk::make<tk::SizedBox>({});
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        auto picture = tk::make<tk::Image>(
            {.image = std::make_shared<tk::MemoryImage>(m_bytes), .fit = tk::BoxFit::contain});
        tk::TextStyle captionStyle;
        captionStyle.color = colors.textMuted;
        captionStyle.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
        captionStyle.fontSize = 11.0;
        auto caption = tk::make<tk::Text>({.data = imageFileCaption(*m_bytes, view().props().path),
                                           .style = captionStyle,
                                           .softWrap = false});
        return tk::make<tk::Column>(
            {.children = {tk::make<tk::Expanded>({.child = tk::make<tk::InteractiveViewer>(
                                                      {.maxScale = kImageMaxZoom,
                                                       .child = tk::make<tk::Center>(
                                                           {.child = std::move(picture)})})}),
                          tk::make<tk::Padding>(
                              {.padding = tk::EdgeInsets::all(6), .child = std::move(caption)})}});
    }

private:
    void load()
    {
        // The caption uses the current path, so old bytes left here would appear under the new
        // file's name.
        m_bytes.reset();
        (void)read(view().props().path, ++m_generation);
    }

    Task<> read(QString path, std::uint64_t generation)
    {
        EditorFileSystem* files = view().props().fileSystem;
        if (!files)
            co_return;
        auto reading = m_lifetime.guard(files->readBytes(path));
        const std::optional<Result<QByteArray>> bytes = co_await std::move(reading);
        // The order matters: an empty guard answer returns before any member is touched. For the
        // generation, say file A starts read 1 and file B read 2: A's late answer finds 1 against
        // 2 and is dropped.
        if (!bytes || !*bytes || generation != m_generation)
            co_return;
        m_bytes = std::make_shared<const QByteArray>(**bytes);
        setState();
    }

    // Null until a read has succeeded; build() takes that as nothing to show.
    std::shared_ptr<const QByteArray> m_bytes;
    // A read answered after a newer one started is dropped.
    std::uint64_t m_generation = 0;
    // Declared last, so it is destroyed before the other members.
    LifetimeToken m_lifetime;
};

} // namespace

std::unique_ptr<tk::StateBase> ImageFileView::createState() const
{
    return std::make_unique<ImageFileViewState>();
}

QString fileSizeText(qint64 bytes)
{
    // 1 572 864 bytes give "1.5 MB", 1536 bytes give "1.5 KB", and 0 bytes give "0.0 KB".
    constexpr qint64 kMegabyte = 1024 * 1024;
    if (bytes >= kMegabyte)
        return QString::number(double(bytes) / double(kMegabyte), 'f', 1) + u" MB"_qs;
    return QString::number(double(bytes) / 1024.0, 'f', 1) + u" KB"_qs;
}

QString imageFileCaption(const QByteArray& bytes, const QString& path)
{
    QString caption;
    // Either the probe or its size may be missing; the caption then starts with the file size.
    if (const std::optional<QuorlImageProbe> probe = probeImage(bytes))
        if (const std::optional<QuorlImageSize> size = probe->size())
            caption = QString::number(size->width) + u"×" + QString::number(size->height) + u" · ";
    return caption + fileSizeText(bytes.size()) + u" · " + fileNameOfPath(path);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ImageFileView)
