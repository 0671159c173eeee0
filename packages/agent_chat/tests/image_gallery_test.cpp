/*
 * Checks the full-screen picture viewer at two levels. The plain functions for layout, stepping,
 * captions and action strings are called directly with numbers, without any view. The rest opens
 * the gallery as a route over a small host page and drives it with taps and keys, reading the
 * outcome from keyed views and shown texts. Pictures are real PNG bytes made on the spot, because
 * their proportions decide where the dark margin lies. Saving goes through a callback supplied by
 * the test, so nothing is written to disk.
 */
#include "agent_chat/image_gallery.h"

#include "toolkit/material/material.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

// Encodes a plain filled image in memory. The size matters more than the content: 40 x 10 is wide
// enough to leave a margin above and below it in the gallery, which the margin taps rely on.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageGalleryTest, ButtonsStayOutsideAPictureWithSixtyPixelsToSpare)
{
    // 400 x 300 in 800 x 300: 200 px free on each side.
    const GalleryLayout narrow = galleryLayout({800, 300}, tk::Size{400, 300});
    EXPECT_DOUBLE_EQ(narrow.picture.left, 200);
    // The controls move outside the picture here: 200 px free less 52 gives 148 for both the
    // chevrons and the buttons.
    EXPECT_DOUBLE_EQ(narrow.chevronInset, 148);
    EXPECT_DOUBLE_EQ(narrow.buttonsRight, 148);
    EXPECT_DOUBLE_EQ(narrow.closeTop, 0);
    // A picture that fills the width: inside, 8 px from its edges.
    const GalleryLayout wide = galleryLayout({800, 600}, tk::Size{1600, 600});
    EXPECT_DOUBLE_EQ(wide.chevronInset, 8);
    EXPECT_DOUBLE_EQ(wide.buttonsRight, 8);
    EXPECT_DOUBLE_EQ(wide.closeTop, wide.picture.top + 8);
    // The pill is measured from the bottom of the box, so its inset is the gap under the picture
    // less 36, which places it below the picture's lower edge.
    EXPECT_DOUBLE_EQ(wide.pillBottom, (600 - wide.picture.bottom) - 36);
    // Unmeasured: the whole box.
    EXPECT_DOUBLE_EQ(galleryLayout({800, 600}, std::nullopt).picture.width(), 800);
    // Without a size the picture rectangle spans the full width, and the pill falls back to a
    // fixed 12 px from the bottom.
    EXPECT_DOUBLE_EQ(galleryLayout({800, 600}, std::nullopt).pillBottom, 12);
}

TEST(ImageGalleryTest, StepsWrapStartsClampAndCaptionsJoin)
{
    EXPECT_EQ(clampGalleryStart(-3, 3), 0);
    EXPECT_EQ(clampGalleryStart(7, 3), 2);
    // Stepping wraps where a start index clamps: from the last of three, 2 + 1 becomes 0, and from
    // the first, 0 - 1 becomes 2. With a single picture a step stays at 0.
    EXPECT_EQ(stepGallery(2, 1, 3), 0);
    EXPECT_EQ(stepGallery(0, -1, 3), 2);
    EXPECT_EQ(stepGallery(0, 1, 1), 0);
    // The counter appears only when there is more than one picture, and the title only when it is
    // not empty. The index is zero-based, so 1 of 3 reads "2 / 3"; with neither part the caption
    // is empty.
    EXPECT_EQ(galleryCaption(QString(), 0, 3), u"1 / 3"_qs);
    EXPECT_EQ(galleryCaption(u"Home"_qs, 1, 3), u"Home  ·  2 / 3"_qs);
    EXPECT_EQ(galleryCaption(u"Home"_qs, 0, 1), u"Home"_qs);
    EXPECT_EQ(galleryCaption(QString(), 0, 1), QString());
    // The prefix alone is not enough: an empty path gives no result, just like an action of
    // another kind.
    EXPECT_EQ(chatImagePathFromAction(u"chat:image:"_qs), std::nullopt);
    EXPECT_EQ(chatImagePathFromAction(u"chat:tools:a"_qs), std::nullopt);
    EXPECT_EQ(chatImagePathFromAction(u"chat:image:chat-image/r1"_qs), u"chat-image/r1"_qs);
}

// Opens the gallery over a host page and offers short checks on what is showing. Each test can
// call open again after closing, since it pumps the host page anew.
class GalleryTest : public ::testing::Test {
protected:
    void open(std::vector<GalleryImage> images, int start, GallerySaver saver = {})
    {
        t.pumpView(tk::make<tk::Navigator>(
            {.initialRoutes = {std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
                 .builder =
                     [](tk::BuildContext&, const tk::AnimationPtr&) {
                         return tk::make<tk::Material>(
                             {.child = tk::make<tk::SizedBox>(
                                  {.key = tk::valueKey(Value(u"host"_qs))})});
                     },
                 .transitionDuration = Duration::fromMilliseconds(1)})}}));
        t.pump();
        // The host element lies below the Navigator, so its context can be used to push the
        // gallery's route. The page is pumped once more beforehand so that the element can be
        // found.
        showImageGallery(*t.element(Finder::byKey(Value(u"host"_qs))), std::move(images), start,
                         std::move(saver));
        settle();
    }
    // Frames as a window draws them while the dialog's route runs its transition: one long
    // frame would only start it.
    void settle()
    {
        // Ten frames of 50 ms give the route half a second to finish opening or closing; the
        // checks on isOpen depend on that.
        for (int i = 0; i < 10; ++i)
            t.pump(Duration::fromMilliseconds(50));
    }
    bool isOpen() const { return !t.findAll(Finder::byKey(Value(u"image-gallery"_qs))).empty(); }
    bool captionIs(const QString& text) const
    {
        return !t.findAll(Finder::descendant(Finder::byKey(Value(u"gallery-caption"_qs)),
                                             Finder::byText(text)))
                    .empty();
    }

    tk::ViewTester t;
};

TEST_F(GalleryTest, CloseButtonAndAMarginTapClose)
{
    open({{png(40, 30), QString()}}, 0);
    ASSERT_TRUE(isOpen());
    t.tap(Finder::byKey(Value(u"gallery-close"_qs)));
    settle();
    EXPECT_FALSE(isOpen());
    open({{png(40, 10), QString()}}, 0);
    const tk::Rect box = t.globalRect(Finder::byKey(Value(u"gallery-picture"_qs)));
    // The keyed box is larger than the drawn picture. For a 40 x 10 image, a point 10 px below the
    // top of the box lies in the empty band above it.
    t.tapAt(tk::Offset{box.center().dx, box.top + 10});
    settle();
    EXPECT_FALSE(isOpen()) << "a tap above a wide picture";
}

TEST_F(GalleryTest, AMarginTapAfterATapOnThePictureCloses)
{
    // The first tap must leave the gallery open and must not stop a later margin tap from closing
    // it.
    open({{png(40, 10), QString()}, {png(40, 10), QString()}}, 0);
    const tk::Rect box = t.globalRect(Finder::byKey(Value(u"gallery-picture"_qs)));
    t.tapAt(box.center());
    settle();
    EXPECT_TRUE(isOpen()) << "a tap on the picture";
    t.tapAt(tk::Offset{box.center().dx, box.top + 10});
    settle();
    EXPECT_FALSE(isOpen());
}

TEST_F(GalleryTest, EmptyPicturesShowNothing)
{
    // Captions alone are not enough to open the gallery when no entry has image bytes.
    open({{QByteArray(), u"a"_qs}, {QByteArray(), u"b"_qs}}, 0);
    EXPECT_FALSE(isOpen());
}

TEST_F(GalleryTest, KeysStepAndCloseAndTapsOutsideThePictureClose)
{
    // A start of -3 clamps to the first picture. Left then wraps to the third, whose title joins
    // the counter, and right wraps back to the first.
    open({{png(40, 10), QString()}, {png(40, 10), QString()}, {png(40, 10), u"Last"_qs}}, -3);
    ASSERT_TRUE(isOpen());
    EXPECT_TRUE(captionIs(u"1 / 3"_qs));
    t.sendKey(tk::LogicalKeyboardKey::arrowLeft);
    t.pump();
    EXPECT_TRUE(captionIs(u"Last  ·  3 / 3"_qs));
    t.sendKey(tk::LogicalKeyboardKey::arrowRight);
    t.pump();
    EXPECT_TRUE(captionIs(u"1 / 3"_qs));
    t.sendKey(tk::LogicalKeyboardKey::arrowRight);
    t.pump();
    EXPECT_TRUE(captionIs(u"2 / 3"_qs));

    // The centre is on the picture; the corner of the dark margin is not.
    const tk::Rect box = t.globalRect(Finder::byKey(Value(u"gallery-picture"_qs)));
    t.tapAt(tk::Offset{box.center().dx, box.top + 10});
    settle();
    EXPECT_FALSE(isOpen()) << box.left << " " << box.top << " " << box.right << " " << box.bottom;

    // The start of 5 clamps to the only picture. With one untitled picture there is nothing to
    // step to and no caption to show, so neither view is built.
    open({{png(40, 30), QString()}}, 5);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"gallery-next"_qs))).empty());
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"gallery-caption"_qs))).empty());
    t.sendKey(tk::LogicalKeyboardKey::escape);
    settle();
    EXPECT_FALSE(isOpen());
}

TEST_F(GalleryTest, SaveHandsTheBytesToTheSaverAndSaysWhere)
{
    QByteArray saved;
    QString name;
    const QByteArray picture = png(20, 10);
    // The saver receives the original encoded bytes and the entry's suggested name, and answers
    // with the path it wrote. The lambda writes to locals by reference, so they are declared
    // before the gallery opens.
    open({{picture, QString(), u"shot.png"_qs}}, 0,
         [&](QByteArray bytes, QString suggested) -> Task<Result<std::optional<QString>>> {
             saved = bytes;
             name = suggested;
             co_return std::optional<QString>(u"/tmp/shot.png"_qs);
         });
    t.tap(Finder::byKey(Value(u"gallery-save"_qs)));
    t.pump();
    EXPECT_EQ(saved, picture);
    EXPECT_EQ(name, u"shot.png"_qs);
    EXPECT_FALSE(t.findAll(Finder::byText(u"Screenshot saved: /tmp/shot.png"_qs)).empty());
    EXPECT_TRUE(isOpen());
}

TEST_F(GalleryTest, AFailedSaveSaysWhyAndACancelledOneSaysNothing)
{
    // A saver has three answers: a path, a failure, or success with an empty optional, which means
    // the user cancelled. The failure's message goes into the note and its code does not;
    // cancelling leaves no note at all. The gallery stays open either way.
    std::optional<Result<std::optional<QString>>> answer =
        Result<std::optional<QString>>(fail(u"fs.write"_qs, u"disk full"_qs));
    open({{png(20, 10), QString()}}, 0,
         [&](QByteArray, QString) -> Task<Result<std::optional<QString>>> { co_return *answer; });
    t.tap(Finder::byKey(Value(u"gallery-save"_qs)));
    t.pump();
    EXPECT_FALSE(t.findAll(Finder::byText(u"Could not save: disk full"_qs)).empty());
    EXPECT_TRUE(isOpen());
    t.sendKey(tk::LogicalKeyboardKey::escape);
    settle();
    open({{png(20, 10), QString()}}, 0,
         [](QByteArray, QString) -> Task<Result<std::optional<QString>>> {
             co_return std::optional<QString>();
         });
    t.tap(Finder::byKey(Value(u"gallery-save"_qs)));
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"gallery-save-note"_qs))).empty());
    EXPECT_TRUE(isOpen());
}

} // namespace
} // namespace quorl
