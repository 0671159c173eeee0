// The duration value popup: reading and writing literals, the field and unit changes it
// previews, Enter and OK committing, Cancel, the highlighted unit and the Russian button text.

#include "text_input_fixture.h"

#include "render/components/duration_popup.h"

#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

class DurationPopupTest : public TextInputTest {
protected:
    // Shows the popup with callbacks that only record, so a commit or a cancel does not take it
    // off the page. A test can therefore go on using the same popup afterwards.
    void showPopup(const QString& literal, bool russian = false)
    {
        tk::ViewPtr popup = DurationAffordance::buildEditor({
            .commit = [this](const QString& text) { commits << text; },
            .cancel = [this] { ++cancels; },
            .preview = [this](const QString& text) { previews << text; },
            .value = literal,
        });
        tester.pumpView(
            tk::make<tk::AppRoot>(
                {.child = tk::make<EditorLocalizationsScope>(
                     {.texts = russian ? &EditorLocalizations::russian()
                                       : &EditorLocalizations::english(),
                      .child = tk::make<tk::Align>(
                          {.key = tk::valueKey(Value(++m_shown)), .child = std::move(popup)})})}),
            tk::Size{400, 300});
        tester.pump();
    }
    // The colour of the chip of the unit.
    std::optional<tk::Color> chipColour(const QString& unit) const
    {
        // A chip is found by its unit text as key; its colour sits on the first decorated box
        // below that key.
        const auto boxes = tester.findAll(tk::Finder::descendant(
            tk::Finder::byKey(Value(unit)), tk::Finder::byType<tk::DecoratedBox>()));
        // No box, another kind of decoration and a missing colour all give nullopt, which equals
        // no expected colour, so the comparison fails instead of the lookup crashing.
        if (boxes.empty())
            return std::nullopt;
        const auto& box = static_cast<const tk::DecoratedBox&>(boxes.front()->view());
        const auto* decoration =
            dynamic_cast<const tk::BoxDecoration*>(box.props().decoration.get());
        return decoration ? decoration->props().color : std::nullopt;
    }
    void tapText(const QString& text)
    {
        // Text and its rich text both show the text; the rich text is the one drawn.
        const auto shown = tester.findAll(tk::Finder::byText(text));
        // This leaves only the helper when it fails; the calling test goes on without the tap.
        ASSERT_FALSE(shown.empty()) << text.toStdString();
        auto* box = dynamic_cast<tk::RenderBox*>(shown.back()->findRenderObject());
        ASSERT_TRUE(box);
        // The centre is in the box's own coordinates and has to be carried over to the root's,
        // which is where taps are given.
        tester.tapAt(box->transformToRoot().transformPoint(box->size().center()));
        tester.pump(Duration::fromMilliseconds(500));
    }

    // Units are tapped through the chip's key and not its text, so the lookup does not depend on
    // the language.
    void tapUnit(const QString& unit)
    {
        tester.tap(tk::Finder::byKey(Value(unit)));
        tester.pump(Duration::fromMilliseconds(500));
    }

    QStringList previews;
    QStringList commits;
    int cancels = 0;

private:
    // Raised for each showing and used as the key above the popup. The changed key makes the tree
    // build a new popup, so a loop over several literals does not meet the field text of the one
    // before.
    int m_shown = 0;
};

TEST_F(DurationPopupTest, LiteralsReadAsAWholeAmountAndAUnit)
{
    struct Case {
        const char* text;
        std::int64_t amount;
        const char* unit;
    };
    // A fraction is not a whole amount, so `1.5s` gives 0 but keeps its unit. Blanks around a
    // number are ignored, a number without a unit counts as ms, and text that cannot be read gives
    // 0 ms.
    for (const Case& row : {Case{"250ms", 250, "ms"}, Case{"2s", 2, "s"}, Case{"1.5s", 0, "s"},
                            Case{" 40 ", 40, "ms"}, Case{"abc", 0, "ms"}, Case{"", 0, "ms"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(DurationAffordance::parse(QString::fromUtf8(row.text)),
                  (DurationAffordance::Literal{row.amount, QString::fromUtf8(row.unit)}));
    }
    // format joins the two parts without converting them: 300 and `s` make `300s`.
    EXPECT_EQ(DurationAffordance::format(300, u"s"_qs), u"300s"_qs);
}

TEST_F(DurationPopupTest, OpensWithTheLiteralsAmountAndUnit)
{
    for (const char* literal : {"250ms", "2s", "1.5s"}) {
        SCOPED_TRACE(literal);
        showPopup(QString::fromUtf8(literal));
        // The expectation is taken from parse(), so for `1.5s` the field has to show 0 with the
        // seconds chip lit.
        const DurationAffordance::Literal parsed =
            DurationAffordance::parse(QString::fromUtf8(literal));
        EXPECT_EQ(controller().text(), QString::number(parsed.amount));
        // With two units, the other one is whichever was not parsed; it must have the plain
        // colour, so that one chip alone is highlighted.
        const QString other = parsed.unit == u"ms"_qs ? u"s"_qs : u"ms"_qs;
        EXPECT_EQ(chipColour(parsed.unit), tk::Color(0xFF0E639C));
        EXPECT_EQ(chipColour(other), tk::Color(0xFF3A3A3C));
    }
}

TEST_F(DurationPopupTest, FieldChangesPreviewOnlyWholeNumbersAndUnitsKeepTheAmount)
{
    showPopup(u"300ms"_qs);
    // Opening the popup must not count as a change, or merely looking at a value would preview it.
    EXPECT_TRUE(previews.isEmpty());
    // The field goes from 300 to 30, then the typed 5 makes 305, and the letter makes `305a`,
    // which is no whole number and is passed over.
    press(tk::LogicalKeyboardKey::backspace);
    type(u"5a"_qs);
    EXPECT_EQ(previews, (QStringList{u"30ms"_qs, u"305ms"_qs})) << "\"305a\" is not previewed";
    previews.clear();
    // Removing the letter makes the text a whole number again, and 305 is previewed a second time.
    press(tk::LogicalKeyboardKey::backspace);
    EXPECT_EQ(previews, QStringList{u"305ms"_qs});
    // Changing the unit previews at once with the amount as it stands, so 305 ms turns into 305 s.
    tapUnit(u"s"_qs);
    EXPECT_EQ(previews.last(), u"305s"_qs) << "the amount is not converted";
    EXPECT_EQ(chipColour(u"s"_qs), tk::Color(0xFF0E639C));
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(DurationPopupTest, EnterCommitsAsOkDoesAndCancelOnlyCancels)
{
    showPopup(u"300ms"_qs);
    tapUnit(u"s"_qs);
    // Enter has to commit the changed unit too, not the literal that the popup was opened with.
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(commits, QStringList{u"300s"_qs});
    // The popup is still up because the recording callback closes nothing, so OK can commit the
    // same value again.
    tapText(u"OK"_qs);
    EXPECT_EQ(commits, (QStringList{u"300s"_qs, u"300s"_qs}));
    tapText(u"Cancel"_qs);
    EXPECT_EQ(cancels, 1);
    // Cancel adds no commit, so the count stays at the two made before.
    EXPECT_EQ(commits.size(), 2);
}

TEST_F(DurationPopupTest, TheRussianTextsSayOtmena)
{
    // The second argument selects the Russian texts in the localization scope around the popup.
    showPopup(u"1s"_qs, true);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"Отмена"_qs)).empty());
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"Cancel"_qs)).empty());
    // The translated button is also tapped, which shows that it is wired to the cancel callback
    // and not merely labelled.
    tapText(u"Отмена"_qs);
    EXPECT_EQ(cancels, 1);
}

TEST_F(DurationPopupTest, ThePopupIs200Wide)
{
    showPopup(u"1s"_qs);
    // The surface is 400 wide and Align lets its child take its own size, so the 200 comes from
    // the popup itself.
    EXPECT_EQ(tester.globalRect(tk::Finder::byType<AffordancePopup>()).width(), 200);
}

} // namespace
} // namespace quorl::testing
