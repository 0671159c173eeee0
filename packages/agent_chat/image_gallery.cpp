/*
 * Shows pictures in a dialog with zoom, stepping, saving and closing. showImageGallery filters the
 * list and opens the dialog; ImageGalleryState then holds the current index and the sizes measured
 * so far and builds everything as one stack over the picture. Where the buttons and the caption go
 * is worked out by galleryLayout from the box and the picture's size, so the current picture is
 * measured before each layout that needs it, in initState and in step(). The index arithmetic and
 * the caption are free functions without state.
 */
#include "agent_chat/image_gallery.h"

#include "agent_chat/chat_glyphs.h"
#include "agent_chat/chat_style.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/images/image_provider.h"
#include "toolkit/material/buttons.h"
#include "toolkit/material/dialog.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/image_view.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <map>

namespace quorl {

namespace {

// A button is set 52 out from the picture's edge, and only where the margin is at least 60, which
// leaves 8 or more to the edge of the box. The save button also stands this far below the close
// button.
constexpr double kButtonSpan = 52;
constexpr double kRoomForButtons = 60;

// The picture's pixel size from its header; none when it is not an image.
std::optional<tk::Size> measure(const QByteArray& bytes)
{
    // The reader only borrows the buffer, so the buffer is declared first and outlives it. It
    // needs no open() here, since QImageReader opens a closed device itself.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return tk::Size{double(size.width()), double(size.height())};
}

// The list must not be empty, because the state indexes it without checking; showImageGallery sees
// to that before it opens the dialog.
class ImageGalleryView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::vector<GalleryImage> images{};
        int start = 0;
        // When empty, the gallery has no save button.
        GallerySaver saver{};
    };
    TK_VIEW_CLASS(ImageGalleryView)
    TK_VIEW_FACTORY(ImageGalleryView)
    explicit ImageGalleryView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

tk::ViewPtr roundButton(const QString& keyText, const tk::IconData& icon,
                        std::function<void()> onTap, std::optional<QString> tooltip = std::nullopt)
{
    return tk::make<tk::IconButton>({
        .key = tk::valueKey(Value(keyText)),
        .onPressed = std::move(onTap),
        .icon = tk::make<tk::Icon>({.icon = icon, .size = 18.0, .color = tk::Color(0xFFFFFFFF)}),
        .color = tk::Color(0xFFFFFFFF),
        .tooltip = tooltip,
    });
}

class ImageGalleryState final : public tk::State<ImageGalleryView> {
public:
    void initState() override
    {
        // A start outside the list is pulled to the nearest picture: 9 of 3 pictures becomes index
        // 2.
        m_index = clampGalleryStart(view().props().start, int(view().props().images.size()));
        measureCurrent();
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        const auto& images = view().props().images;
        const bool ru = EditorLocalizations::of(context).isRussian();
        // Autofocus lets the arrow keys and Escape work without a click first. The layout builder
        // supplies the real box, from which all positions are calculated.
        return tk::make<tk::Focus>({
            .child = tk::make<tk::LayoutBuilder>(
                {.builder =
                     [this, &images, ru](tk::BuildContext&, const tk::BoxConstraints& c) {
                         return layout(tk::Size{c.maxWidth, c.maxHeight}, images, ru);
                     }}),
            .autofocus = true,
            .onKeyEvent = [this](tk::FocusNode&,
                                 const tk::KeyEvent& event) { return onKey(event); },
            .debugLabel = u"image gallery"_qs,
        });
    }

private:
    tk::ViewPtr layout(tk::Size box, const std::vector<GalleryImage>& images, bool ru)
    {
        const int count = int(images.size());
        const GalleryImage& image = images[std::size_t(m_index)];
        const auto measured = m_sizes.find(m_index);
        // For a picture that could not be measured the whole box counts as the picture, so no tap
        // falls outside it and the buttons lie over it.
        const GalleryLayout at = galleryLayout(
            box, measured == m_sizes.end() ? std::nullopt : std::optional(measured->second));
        // Later layers are drawn above earlier ones, so the zoomable picture goes in first and the
        // buttons stay visible and tappable over it.
        std::vector<tk::ViewPtr> layers;
        // The tap target sits inside the zoom: its positions are already in unzoomed picture
        // coordinates, and it covers the dark margin around the fitted picture too.
        layers.push_back(tk::make<tk::InteractiveViewer>({
            .key = m_viewerKey,
            .minScale = 1.0,
            .maxScale = 8.0,
            .child = tk::make<tk::Listener>({
                .key = tk::valueKey(Value(u"gallery-picture"_qs)),
                .callbacks = tapCallbacks(at.picture),
                .behavior = tk::HitTestBehavior::opaque,
                .child = tk::make<tk::Image>({
                    .image = tk::MemoryImage::make(std::make_shared<const QByteArray>(image.bytes)),
                    .width = box.width,
                    .height = box.height,
                    .fit = tk::BoxFit::contain,
                }),
            }),
        }));
        if (count > 1) {
            layers.push_back(tk::make<tk::Positioned>(
                {.left = at.chevronInset,
                 .top = box.height / 2 - 20,
                 .child = roundButton(u"gallery-previous"_qs, chat_glyphs::chevronLeft(),
                                      [this] { step(-1); })}));
            layers.push_back(tk::make<tk::Positioned>(
                {.top = box.height / 2 - 20,
                 .right = at.chevronInset,
                 .child = roundButton(u"gallery-next"_qs, chat_glyphs::chevronRight(),
                                      [this] { step(1); })}));
        }
        // Empty for a single picture without a caption, and then no pill is drawn at all. The pill
        // is centred by stretching its strip from left to right; heightFactor 1 keeps that strip
        // no taller than the pill.
        const QString caption = galleryCaption(image.caption, m_index, count);
        if (!caption.isEmpty())
            layers.push_back(tk::make<tk::Positioned>(
                {.left = 0,
                 .right = 0,
                 .bottom = at.pillBottom,
                 .child = tk::make<tk::Align>(
                     {.heightFactor = 1.0,
                      .child = tk::make<tk::Container>({
                          .key = tk::valueKey(Value(u"gallery-caption"_qs)),
                          .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{12, 5, 12, 5}),
                          .decoration = tk::BoxDecoration::make(
                              {.color = tk::Color(0xB0000000),
                               .borderRadius = tk::BorderRadius::circular(14)}),
                          .child = tk::make<tk::Text>(
                              {.data = caption,
                               .style = tk::TextStyle{.color = tk::Color(0xFFFFFFFF),
                                                      .fontSize = 12.0}}),
                      })})}));
        layers.push_back(tk::make<tk::Positioned>(
            {.top = at.closeTop,
             .right = at.buttonsRight,
             .child =
                 roundButton(u"gallery-close"_qs, chat_glyphs::cross(), [this] { close(); })}));
        // The language is passed along because the note is worded after the save has ended.
        if (view().props().saver)
            layers.push_back(tk::make<tk::Positioned>(
                {.top = at.closeTop + kButtonSpan,
                 .right = at.buttonsRight,
                 .child = roundButton(
                     u"gallery-save"_qs, chat_glyphs::download(), [this, ru] { (void)save(ru); },
                     ru ? u"Нажмите, чтобы сохранить PNG"_qs : u"Tap to save PNG"_qs)}));
        if (!m_saveNote.isEmpty())
            layers.push_back(tk::make<tk::Positioned>(
                {.left = 0,
                 .top = 0,
                 .child = tk::make<tk::Container>(
                     {.key = tk::valueKey(Value(u"gallery-save-note"_qs)),
                      .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets{10, 5, 10, 5}),
                      .color = tk::Color(0xB0000000),
                      .child =
                          tk::make<tk::Text>({.data = m_saveNote,
                                              .style = tk::TextStyle{.color = tk::Color(0xFFFFFFFF),
                                                                     .fontSize = 12.0}})})}));
        return tk::make<tk::Stack>({.fit = tk::StackFit::expand, .children = std::move(layers)});
    }

    tk::KeyEventResult onKey(const tk::KeyEvent& event)
    {
        // Acting on the press alone keeps the release of the same key from stepping a second time.
        if (event.kind != tk::KeyEventKind::down)
            return tk::KeyEventResult::ignored;
        if (event.logical == tk::LogicalKeyboardKey::arrowLeft)
            step(-1);
        else if (event.logical == tk::LogicalKeyboardKey::arrowRight)
            step(1);
        else if (event.logical == tk::LogicalKeyboardKey::escape)
            close();
        else
            return tk::KeyEventResult::ignored;
        return tk::KeyEventResult::handled;
    }

    // A press and release in place is a tap; the zoom's own pans and pinches move the pointer.
    tk::PointerCallbacks tapCallbacks(tk::Rect picture)
    {
        // A tap is put together from two events that share m_pressedAt: the press stores its
        // place, the release reads and clears it. The picture's rectangle is captured by value, so
        // the test uses the layout these callbacks were built with.
        tk::PointerCallbacks callbacks;
        callbacks.onPointerDown = [this](const tk::PointerEvent& e) {
            m_pressedAt = e.localPosition;
        };
        callbacks.onPointerUp = [this, picture](const tk::PointerEvent& e) {
            // A release without a stored press, for instance after a cancel, is ignored.
            if (!m_pressedAt)
                return;
            const tk::Offset from = *m_pressedAt;
            m_pressedAt.reset();
            // Measured straight from press to release: a shift of 3 and 4 gives 5 and is still a
            // tap, while a shift of 6 is not. A tap on the picture itself does nothing; only one
            // that began in the margin closes the gallery.
            const double moved =
                std::hypot(e.localPosition.dx - from.dx, e.localPosition.dy - from.dy);
            if (moved < 6 && !picture.contains(from))
                close();
        };
        callbacks.onPointerCancel = [this](const tk::PointerEvent&) { m_pressedAt.reset(); };
        return callbacks;
    }

    void step(int delta)
    {
        const int count = int(view().props().images.size());
        if (count < 2)
            return;
        // The index, the viewer's key and the new picture's size change together, so the rebuild
        // that follows finds the size already there. The key counts steps instead of naming the
        // picture, because it must differ on every step, even when coming back to a picture seen
        // before.
        setState([&] {
            m_index = stepGallery(m_index, delta, count);
            // A new viewer: the zoom starts again at 1.
            m_viewerKey = tk::valueKey(Value(u"gallery-viewer-"_qs + QString::number(++m_steps)));
            measureCurrent();
        });
    }

    void measureCurrent()
    {
        // Each picture's header is read once and its size kept. A failed measurement is not
        // stored, so it is tried again the next time the picture is shown.
        if (m_sizes.contains(m_index))
            return;
        if (const std::optional<tk::Size> size =
                measure(view().props().images[std::size_t(m_index)].bytes))
            m_sizes[m_index] = *size;
    }

    void close()
    {
        // Without a navigator above there is no route to leave and nothing happens.
        if (tk::NavigatorState* navigator = tk::Navigator::maybeOf(context(), false))
            navigator->pop();
    }

    Task<> save(bool ru)
    {
        // The picture is read only before the wait, so stepping on while a save runs does not
        // change which one is saved.
        const GalleryImage& image = view().props().images[std::size_t(m_index)];
        // Taken before the wait, since the gallery may be closed by the time the save ends; after
        // that only the anchor can tell whether the members may still be touched.
        const tk::StateAnchor alive = anchor();
        auto saving = view().props().saver(image.bytes, image.saveName);
        const Result<std::optional<QString>> saved = co_await std::move(saving);
        if (!alive.mounted())
            co_return;
        // Three outcomes: an error gives its message, a returned text is appended to the success
        // note, and success with no text leaves this empty, so the note on screen stays as it was.
        QString text;
        if (!saved)
            text = (ru ? u"Не удалось сохранить: "_qs : u"Could not save: "_qs) +
                   saved.error().message;
        else if (*saved)
            text = (ru ? u"Скриншот сохранён: "_qs : u"Screenshot saved: "_qs) + **saved;
        if (!text.isEmpty())
            setState([&] { m_saveNote = text; });
    }

    // Kept within 0 to count - 1 by clampGalleryStart and stepGallery.
    int m_index = 0;
    // What the last save said, shown under the buttons.
    QString m_saveNote;
    // By picture index; a missing entry means not measured yet or not readable.
    std::map<int, tk::Size> m_sizes;
    int m_steps = 0;
    // Where the current press began, in the same coordinates as the picture's rectangle; empty
    // when no press is being followed.
    std::optional<tk::Offset> m_pressedAt;
    // Matches m_steps at 0; the first step makes "gallery-viewer-1".
    tk::KeyPtr m_viewerKey = tk::valueKey(Value(u"gallery-viewer-0"_qs));
};

std::unique_ptr<tk::StateBase> ImageGalleryView::createState() const
{
    return std::make_unique<ImageGalleryState>();
}

} // namespace

// In a box of 1000 by 600, a 400 by 400 picture is scaled by 1.5 to 600 by 600 and leaves 200 at
// each side: chevrons and buttons get inset 148, outside the picture, and the pill sits 12 above
// the bottom, over it. A 1000 by 300 picture keeps its size and leaves no side margin: the insets
// are 8, over the picture, the pill sits at 114 in the margin below, and the close button at 158.
GalleryLayout galleryLayout(tk::Size box, std::optional<tk::Size> picture)
{
    // Stands when the size is unknown, and the check on width and height keeps the divisions below
    // from dividing by zero.
    tk::Rect rect = tk::Rect::fromLTWH(0, 0, box.width, box.height);
    if (picture && picture->width > 0 && picture->height > 0) {
        // The smaller ratio is the side that fills up first. This must agree with BoxFit::contain
        // in the image view, small pictures being enlarged too, or the tap test and the buttons
        // would not line up with what is drawn.
        const double s = std::min(box.width / picture->width, box.height / picture->height);
        const double w = picture->width * s;
        const double h = picture->height * s;
        rect = tk::Rect::fromLTWH((box.width - w) / 2, (box.height - h) / 2, w, h);
    }
    GalleryLayout at;
    at.picture = rect;
    at.chevronInset = rect.left >= kRoomForButtons ? rect.left - kButtonSpan : rect.left + 8;
    const double below = box.height - rect.bottom;
    // With at least 44 free below, the pill's lower edge is 36 under the picture and 8 or more
    // above the box's end; with less it moves 12 up into the picture.
    at.pillBottom = below >= 44 ? below - 36 : below + 12;
    const double right = box.width - rect.right;
    at.buttonsRight = right >= kRoomForButtons ? right - kButtonSpan : right + 8;
    // Beside the picture the close button is level with its top edge; over the picture it is moved
    // 8 down from the edge.
    at.closeTop = right >= kRoomForButtons ? rect.top : rect.top + 8;
    return at;
}

QString galleryCaption(const QString& caption, int index, int count)
{
    QStringList parts;
    if (!caption.isEmpty())
        parts << caption;
    // The index counts from zero and is shown from one, so caption "Home" at index 1 of 3 gives
    // "Home  ·  2 / 3".
    if (count > 1)
        parts << QString::number(index + 1) + u" / " + QString::number(count);
    return parts.join(u"  ·  ");
}

int clampGalleryStart(int start, int count)
{
    // The empty list is answered first because std::clamp is undefined when its upper bound, here
    // -1, is below the lower one.
    return count <= 0 ? 0 : std::clamp(start, 0, count - 1);
}

int stepGallery(int index, int delta, int count)
{
    if (count < 2)
        return index;
    // Wraps at both ends. In C++ the remainder keeps the sign, so stepping back from 0 of 3 gives
    // -1; adding 3 and taking the remainder again makes it 2.
    return ((index + delta) % count + count) % count;
}

std::optional<QString> chatImagePathFromAction(const QString& action)
{
    static const QString prefix = QStringLiteral("chat:image:");
    // The prefix with nothing after it names no picture and gives none; "chat:image:shots/a.png"
    // gives "shots/a.png".
    if (!action.startsWith(prefix) || action.size() == prefix.size())
        return std::nullopt;
    return action.mid(prefix.size());
}

void showImageGallery(tk::BuildContext& context, std::vector<GalleryImage> images, int start,
                      GallerySaver saver)
{
    // The list came by value, so dropping pictures without data does not touch the caller's. If
    // none are left, no dialog opens.
    std::erase_if(images, [](const GalleryImage& image) { return image.bytes.isEmpty(); });
    if (images.empty())
        return;
    (void)tk::showDialog(
        context,
        [images, start, saver](tk::BuildContext&) {
            // The captures are copied into the view instead of moved, so the builder can run again
            // with the list intact. The dialog's own surface is transparent and flat, which leaves
            // only the dark barrier behind the picture.
            return tk::make<tk::Dialog>({
                .key = tk::valueKey(Value(u"image-gallery"_qs)),
                .surface = {.backgroundColor = tk::Color(0x00000000),
                            .elevation = 0.0,
                            .insetPadding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(24))},
                .child =
                    tk::make<ImageGalleryView>({.images = images, .start = start, .saver = saver}),
            });
        },
        tk::DialogOptions{.barrierColor = tk::Color(0xDE000000)});
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ImageGalleryView)
