// "quorl view" used with the keyboard alone, in a real window of an X server (Xvfb) driven by
// real X key events (xdotool): Tab goes through a sign-up form, the plan is picked from the
// dropdown with the arrows and Enter, Space ticks the terms and Enter submits; a dialog opened with
// Enter takes the focus, Tab reaches its second button and Enter presses it; a tab bar's tab and
// a popover's choice are picked with Tab and Enter. A marker above each page turns green when
// the keys did what they should.

#include "view_marker_test.h"

#include <gtest/gtest.h>

namespace quorl {
// Named rather than anonymous: unity builds compile the window tests together.
namespace view_keyboard_test {

constexpr QRgb kWaiting = testing::kViewMarkerWaiting;
constexpr QRgb kDone = qRgb(0, 255, 0);
constexpr QRgb kWrong = qRgb(0, 0, 255);

// Magenta until submitted, then green with the plan "pro" and blue with another.
constexpr const char* kSignUpPage =
    "@plan:'basic'\n"
    "@agreed:false\n"
    "Padding\n"
    "  #padding all 16\n"
    "  Form @email:'' @password:'' key:'signUp'\n"
    "    Column crossAxisAlignment:stretch\n"
    "      Container height:20 color:{email == '' ? '#FFFF00FF' : (plan == 'pro' ? '#FF00FF00' "
    ": '#FF0000FF')}\n"
    "      TextFormField name:'email' key:'email'\n"
    "        #decoration hintText:'Email'\n"
    "        #validators\n"
    "          #isEmpty 'Enter your email'\n"
    "          #email\n"
    "      TextFormField value:$password obscureText:true key:'password'\n"
    "        #decoration hintText:'Password'\n"
    "        #validators\n"
    "          #minLength 8 'At least 8 characters'\n"
    "      TextFormField obscureText:true key:'confirm'\n"
    "        #decoration hintText:'Repeat the password'\n"
    "        #validators\n"
    "          #match 'password' 'The passwords differ'\n"
    "      Row\n"
    "        Text 'Plan: '\n"
    "        DropdownButton value:$plan onChanged:(value) {plan = value} key:'plan'\n"
    "          Text 'Basic' id:'item' value:'basic'\n"
    "          Text 'Pro' id:'item' value:'pro'\n"
    "          Text 'Team' id:'item' value:'team'\n"
    "      Row\n"
    "        Checkbox value:$agreed onChanged:(value) {agreed = value} key:'agree'\n"
    "        Text 'I accept the terms'\n"
    "      ElevatedButton onPressed:{agreed ? 'form:submit' : ''} key:'submit'\n"
    "        Text 'Sign up'\n";

// Magenta until a choice, green for Delete (the dialog's second button), blue for Keep.
constexpr const char* kDialogPage =
    "@choice:'none'\n"
    "Padding\n"
    "  #padding all 16\n"
    "  Column crossAxisAlignment:start\n"
    "    Container width:160 height:20 color:{choice == 'none' ? '#FFFF00FF' : (choice == "
    "'delete' ? '#FF00FF00' : '#FF0000FF')}\n"
    "    Dialog id:'confirm'\n"
    "      Padding\n"
    "        #padding all 24\n"
    "        Column mainAxisSize:min crossAxisAlignment:start\n"
    "          Text 'Delete the draft?'\n"
    "          Row mainAxisAlignment:end\n"
    "            TextButton onPressed:() {choice = 'keep'; navigator.close()}\n"
    "              Text 'Keep'\n"
    "            TextButton onPressed:() {choice = 'delete'; navigator.close()}\n"
    "              Text 'Delete'\n"
    "    ElevatedButton onPressed:{navigator.showDialog('confirm')}\n"
    "      Text 'Delete draft'\n";

// Magenta until the sort is by sender, then green: the choice lives on the second tab, in a
// popover its button opens.
constexpr const char* kTabsAndPopoverPage =
    "@sortOpen:false\n"
    "@sortBy:'date'\n"
    "DefaultTabController length:2\n"
    "  Padding\n"
    "    #padding all 16\n"
    "    Column crossAxisAlignment:stretch\n"
    "      Container height:20 color:{sortBy == 'sender' ? '#FF00FF00' : '#FFFF00FF'}\n"
    "      TabBar\n"
    "        Text 'Inbox'\n"
    "        Text 'Sorted'\n"
    "      Expanded\n"
    "        TabBarView\n"
    "          Center\n"
    "            Text 'Nothing here'\n"
    "          Column crossAxisAlignment:start\n"
    "            Popover open:$sortOpen onDismiss:() {sortOpen = false}\n"
    "              TextButton id:'anchor' onPressed:() {sortOpen = !sortOpen}\n"
    "                Text {'Sort: ' + sortBy}\n"
    "              Card id:'content'\n"
    "                Column mainAxisSize:min\n"
    "                  TextButton onPressed:() {sortBy = 'date'; sortOpen = false}\n"
    "                    Text 'By date'\n"
    "                  TextButton onPressed:() {sortBy = 'sender'; sortOpen = false}\n"
    "                    Text 'By sender'\n";

class ViewKeyboardTest : public testing::ViewMarkerTest {
protected:
    void view(const char* page) { ViewMarkerTest::view(page, {300, 560}); }

    // The marker's colour once it is one of the final ones, or the waiting one on time-out.
    QRgb outcome()
    {
        return markerOnce([](QRgb seen) { return seen == kDone || seen == kWrong; });
    }
    // Key names as X knows them ("Tab", "Return", "Down", "space"), pressed one after another.
    void keys(const QStringList& names)
    {
        xdotool(QStringList{u"key"_qs, u"--delay"_qs, u"120"_qs} + names);
    }
    void type(const QString& text) { xdotool({u"type"_qs, u"--delay"_qs, u"60"_qs, text}); }
};

TEST_F(ViewKeyboardTest, TabThroughTheSignUpFormPickThePlanFromTheDropdownAndSubmitWithEnter)
{
    view(kSignUpPage);
    // From the fresh page, Tab reaches the first field.
    keys({u"Tab"_qs});
    type(u"ann@example.org"_qs);
    keys({u"Tab"_qs});
    type(u"secret123"_qs);
    keys({u"Tab"_qs});
    type(u"secret123"_qs);
    // The dropdown: Enter opens it on Basic, Down highlights Pro, Enter picks it and gives the
    // focus back to the dropdown.
    keys({u"Tab"_qs, u"Return"_qs, u"Down"_qs, u"Return"_qs});
    // Space ticks the terms; Enter presses the button, which submits the form.
    keys({u"Tab"_qs, u"space"_qs, u"Tab"_qs, u"Return"_qs});
    EXPECT_EQ(outcome(), kDone) << "blue: submitted with another plan; magenta: not submitted. "
                                << errors().toStdString();
}

TEST_F(ViewKeyboardTest, ADialogOpenedWithEnterTakesTheFocusAndTabReachesItsButtons)
{
    view(kDialogPage);
    // Tab to the page's button and open the dialog; its first button has the focus, Tab moves to
    // the second and Enter presses it.
    keys({u"Tab"_qs, u"Return"_qs});
    // The dialog's barrier dims the marker once it is open.
    ASSERT_TRUE(waitForScreen([&](const QImage& image) {
        return image.pixel(m_marker) != kWaiting;
    })) << "the dialog did not open: "
        << errors().toStdString();
    keys({u"Tab"_qs, u"Return"_qs});
    EXPECT_EQ(outcome(), kDone) << "blue: Keep was pressed; magenta: nothing was. "
                                << errors().toStdString();
}

TEST_F(ViewKeyboardTest, TabAndEnterSwitchTheTabAndPickFromAPopover)
{
    view(kTabsAndPopoverPage);
    // The tabs are Tab stops: the second one, Enter. Then the sort button on its page, Enter
    // opens the popover with the focus on its first choice, Tab to the second and Enter.
    keys({u"Tab"_qs, u"Tab"_qs, u"Return"_qs});
    keys({u"Tab"_qs, u"Return"_qs, u"Tab"_qs, u"Return"_qs});
    EXPECT_EQ(markerOnce([](QRgb seen) { return seen == kDone; }), kDone)
        << "magenta: the sort was not picked. " << errors().toStdString();
}

} // namespace view_keyboard_test
} // namespace quorl
