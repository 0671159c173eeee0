// The sign-up fixture page driven as its user would: typing into the fields, choosing a plan in
// the dropdown, accepting the terms and pressing the button, with the form's checks in between.

#include "text_input_fixture.h"

#include "render/document_render.h"

#include "toolkit/material/buttons.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

namespace quorl::testing {
namespace {

// Drives the sign-up page from its file. showSignUpPage() must run first, since the other helpers
// look into the page it puts on screen.
class SignUpFormTest : public TextInputTest {
protected:
    void showSignUpPage()
    {
        QFile file(QStringLiteral(RENDER_TEST_DATA "/forms/sign_up.quorl"));
        // A failed ASSERT returns only from this helper; the test itself would go on with no page.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        parse(QString::fromUtf8(file.readAll()));
        tk::ViewPtr page = quorlDocumentView(root);
        // The entry's builder returns the same page view each time it is called, and the entry is
        // held in a member for as long as the fixture lives.
        m_entry = std::make_shared<tk::OverlayEntry>(tk::OverlayEntry::Options{
            .builder = [page](tk::BuildContext&) -> tk::ViewPtr { return page; }});
        tester.pumpView(
            tk::make<tk::AppRoot>({.child = tk::make<tk::Overlay>({.initialEntries = {m_entry}})}),
            tk::Size{420, 640});
    }
    void tapOn(const QString& key)
    {
        tester.tap(tk::Finder::byKey(Value(key)));
        // Past the double-tap wait and the menu's animation (a caret blinks on, so frames never
        // settle).
        tester.pump(Duration::fromMilliseconds(500));
        tester.pump(Duration::fromMilliseconds(500));
    }
    QString status() const
    {
        const auto texts = tester.findAll(tk::Finder::descendant(
            tk::Finder::byKey(Value(u"status"_qs)), tk::Finder::byType<tk::RichText>()));
        // A wrong count is recorded as a failure, but with no match the function still returns an
        // empty string instead of reading texts[0].
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty()
                   ? QString()
                   : static_cast<const tk::RichText&>(texts[0]->view()).props().text.toPlainText();
    }
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }
    bool submitEnabled() const
    {
        // A button counts as enabled when it has a press handler.
        return bool(viewsOf<tk::ElevatedButton>().at(0)->props().onPressed);
    }

private:
    tk::OverlayEntryPtr m_entry;
};

TEST_F(SignUpFormTest, SignsUpOnceEveryFieldIsValidAndTheTermsAreAccepted)
{
    showSignUpPage();
    EXPECT_EQ(status(), u"Not signed up yet"_qs);
    EXPECT_FALSE(submitEnabled());

    tapKey(u"email"_qs);
    type(u"ada"_qs);
    // Accepting the terms is enough to enable the button although the fields are not valid yet;
    // the fields are checked on submitting.
    tapOn(u"agree"_qs);
    EXPECT_EQ(valueOf(u"agreed"_qs), Value(true));
    ASSERT_TRUE(submitEnabled());
    tapOn(u"submit"_qs);
    // One submission reports the errors of several fields together and leaves the status as it
    // was.
    EXPECT_TRUE(shows(u"Enter a valid email address"_qs));
    EXPECT_TRUE(shows(u"Choose a password"_qs));
    EXPECT_EQ(status(), u"Not signed up yet"_qs);

    tapKey(u"email"_qs);
    type(u"@example.org"_qs);
    tapKey(u"password"_qs);
    type(u"secret12"_qs);
    tapKey(u"confirm"_qs);
    // One character short of "secret12", so that only the comparison of the two passwords fails.
    type(u"secret1"_qs);
    tapOn(u"plan"_qs);
    // The choice can be tapped only after the line above has opened the menu.
    tapOn(u"pro"_qs);
    EXPECT_EQ(valueOf(u"plan"_qs), Value(u"pro"_qs));
    tapOn(u"submit"_qs);
    EXPECT_TRUE(shows(u"The passwords differ"_qs));
    EXPECT_EQ(status(), u"Not signed up yet"_qs);

    tapKey(u"confirm"_qs);
    // Completes "secret1" to "secret12", and now the passwords match.
    type(u"2"_qs);
    tapOn(u"submit"_qs);
    EXPECT_FALSE(shows(u"The passwords differ"_qs));
    EXPECT_EQ(status(), u"Signed up: ada@example.org, plan pro"_qs);
}

} // namespace
} // namespace quorl::testing
