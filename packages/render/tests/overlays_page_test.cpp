// The overlays fixture page driven as its user would: a declared dialog opened, answered and
// closed by its buttons, a popover toggled by its anchor and closed by a choice or a tap outside,
// and a link handed to the external hook.

#include "overlay_test_support.h"

#include "render/components/navigator_controller.h"

#include "toolkit/testing/finder.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

namespace quorl::testing {
namespace {

class OverlaysPageTest : public OverlayPageTest {
protected:
    // The page must be shown before any tap. The size also matters to the tap at a fixed point in
    // the popover test.
    void showOverlaysPage()
    {
        QFile file(QStringLiteral(RENDER_TEST_DATA "/overlays/overlays_page.quorl"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        showPage(QString::fromUtf8(file.readAll()), {420, 760});
    }
    // Pumps 600 ms in two frames after the tap, so that checks run once a dialog or popover has
    // had time to open or close.
    void tapOn(const QString& key)
    {
        tester.tap(tk::Finder::byKey(Value(key)));
        tester.pump(Duration::fromMilliseconds(300));
        tester.pump(Duration::fromMilliseconds(300));
    }
    // Takes the first rich text under the keyed view. With no match the answer is an empty string,
    // which fails the caller's comparison instead of indexing an empty list.
    QString textOf(const QString& key) const
    {
        const auto texts = tester.findAll(tk::Finder::descendant(
            tk::Finder::byKey(Value(key)), tk::Finder::byType<tk::RichText>()));
        return texts.empty()
                   ? QString()
                   : static_cast<const tk::RichText&>(texts[0]->view()).props().text.toPlainText();
    }
};

TEST_F(OverlaysPageTest, TheDialogOpensAnswersAndCloses)
{
    showOverlaysPage();
    EXPECT_FALSE(shows(u"Delete the draft?"_qs));
    tapOn(u"openDialog"_qs);
    EXPECT_TRUE(shows(u"Delete the draft?"_qs));
    tapOn(u"keep"_qs);
    EXPECT_FALSE(shows(u"Delete the draft?"_qs));
    EXPECT_EQ(textOf(u"deleted"_qs), u"Deleted: 0"_qs);

    // The dialog is opened a second time on the same page, so the count going from 0 to 1 comes
    // from the delete button alone.
    tapOn(u"openDialog"_qs);
    tapOn(u"delete"_qs);
    EXPECT_FALSE(shows(u"Delete the draft?"_qs));
    EXPECT_EQ(textOf(u"deleted"_qs), u"Deleted: 1"_qs);
}

TEST_F(OverlaysPageTest, ThePopoverTogglesAndClosesOnAChoiceOrATapOutside)
{
    showOverlaysPage();
    tapOn(u"options"_qs);
    EXPECT_TRUE(shows(u"Rename"_qs));
    tapOn(u"options"_qs);
    EXPECT_FALSE(shows(u"Rename"_qs));

    tapOn(u"options"_qs);
    tapOn(u"rename"_qs);
    EXPECT_FALSE(shows(u"Rename"_qs));
    EXPECT_EQ(textOf(u"choice"_qs), u"Chosen: rename"_qs);

    tapOn(u"options"_qs);
    // A bare point, 20 in from the right and bottom edges of the 420 by 760 page, away from the
    // popover.
    tester.tapAt({400, 740});
    tester.pump(Duration::fromMilliseconds(300));
    tester.pump();
    EXPECT_FALSE(shows(u"Rename"_qs));
}

TEST_F(OverlaysPageTest, LinksGoToTheExternalHook)
{
    QStringList opened;
    (void)QuorlNavigatorController::installExternalHook(
        [&opened](const QString& address) { opened << address; });
    showOverlaysPage();
    tapOn(u"visit"_qs);
    tapOn(u"ftp"_qs);
    // Comparing the whole list checks the order, one call for each tap, and that both the https
    // and the ftp address arrive unchanged.
    EXPECT_EQ(opened, (QStringList{u"https://example.org"_qs, u"ftp://example.org/file"_qs}));
}

} // namespace
} // namespace quorl::testing
