// "quorl view" of a page with a QuorlScroll of 1,000 templated cards, in a real window of an X
// server (Xvfb) driven by real X key events (xdotool): Arrow Down held for a second moves the
// focus several cards down, accelerating, Page Down moves a page and Space selects. A marker above
// the list changes colour as the focus and the selection get there.

#include "view_marker_test.h"

#include <gtest/gtest.h>

namespace quorl {
// Named rather than anonymous: unity builds compile the window tests together.
namespace view_scroll_test {

constexpr QRgb kHeld = qRgb(0, 255, 0);
constexpr QRgb kSelected = qRgb(0, 255, 255);

// Magenta at first, green once the focus passed card 4, cyan once a card past 9 is selected.
constexpr const char* kCardsPage =
    "@focused:0\n"
    "@picked:-1\n"
    "Column crossAxisAlignment:stretch\n"
    "  Container height:20 color:{picked >= 9 ? '#FF00FFFF' : (focused >= 4 ? '#FF00FF00' : "
    "'#FFFF00FF')}\n"
    "  Expanded\n"
    "    QuorlScroll itemCount:1000 autofocus:true onIndexChanged:(index, isFocused) {focused = "
    "index} onSelect:(index) {picked = index}\n"
    "      #config spacing:8\n"
    "        #padding all 12\n"
    "        #estimatedItemSize width:400 height:72\n"
    "      @Macros id:itemBuilder index:0 isFocused:false\n"
    "        Container height:72 color:{isFocused ? '#FFD0E0FF' : '#FFF4F4F4'}\n"
    "          Text $'Card ${index}'\n"
    "      @Macros id:selectorBuilder isFocused:false\n"
    "        Container color:'#FF3366FF'\n";

class ViewScrollTest : public testing::ViewMarkerTest {
protected:
    void view(const char* page) { ViewMarkerTest::view(page, {200, 5}); }

    QRgb markerOnceIt(QRgb wanted)
    {
        return markerOnce([wanted](QRgb seen) { return seen == wanted; });
    }
};

TEST_F(ViewScrollTest, HeldDownAcceleratesThenPageDownAndSpaceSelect)
{
    view(kCardsPage);
    // Down held for a second: one card at once, then continuous movement.
    xdotool({u"keydown"_qs, u"Down"_qs, u"sleep"_qs, u"1"_qs, u"keyup"_qs, u"Down"_qs});
    EXPECT_EQ(markerOnceIt(kHeld), kHeld)
        << "the held key did not move the focus past card 4: " << errors().toStdString();
    xdotool({u"key"_qs, u"--delay"_qs, u"300"_qs, u"Next"_qs, u"space"_qs});
    EXPECT_EQ(markerOnceIt(kSelected), kSelected)
        << "Page Down and Space did not select a card past 9: " << errors().toStdString();
    EXPECT_TRUE(errors().contains(u"[SCROLL] ROOT _navigateParentStep dir=AxisDirection.down"_qs))
        << errors().toStdString();
}

} // namespace view_scroll_test
} // namespace quorl
