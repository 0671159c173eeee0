/*
 * Checks how a live theme reaches the toolkit views of a page. Typically a test creates a
 * controller from JSON documents, pumps markup inside the ambient theme view and reads the result
 * back from a probe element's record, the shown texts or the controller. The view is given no
 * controller: it finds one through static state, which the fixture resets after each test. A
 * change of brightness or width takes more than one frame to show, so the number of pumps matters.
 * The last tests leave the page out and call the mappers on documents directly.
 */
#include "render_test_support.h"

#include "render/ambient_scope.h"
#include "render/ambient_theme.h"
#include "render/document_render.h"
#include "render/element_register.h"
#include "render/pipeline.h"
#include "render/theme_controller.h"
#include "render/theme_data_mapper.h"
#include "render/theme_element.h"

#include "base/json.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "fs/files.h"

#include "toolkit/material/theme.h"
#include "toolkit/text/paragraph.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/text_views.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Malformed JSON fails the running test but still returns an empty map, because a function that
// returns a value cannot use ASSERT. Valid JSON that is not an object also gives the empty map,
// without a failure of its own.
ValueMap themeJson(const QString& text)
{
    Result<Value> decoded = decodeJson(text);
    EXPECT_TRUE(decoded.has_value()) << text.toStdString();
    return decoded && decoded->isMap() ? *decoded->toMap() : ValueMap();
}

// The two modes differ in both colours, so a single colour tells which mode was applied. Both page
// colours are greys, which the fade check relies on.
const QString kSeededModes =
    uR"({"light": {"colors": {"primary": "#0061A4", "backgroundPage": "#FFFFFF"}},
         "dark": {"colors": {"primary": "#9ECAFF", "backgroundPage": "#101010"}}})"_qs;

// What the "Probe" element saw of the toolkit theme, each time it was built.
struct Seen {
    // One entry is added per build of any probe on the page, so the front is the first frame's
    // theme. With two probes built in one frame, the last two entries are theirs, in tree order.
    std::vector<tk::ThemeData> themes;
    // Needs at least one build before it is called, since back() of an empty vector is undefined.
    // The reference points into the vector, so a later build may invalidate it; do not hold it
    // across a pump.
    const tk::ThemeData& last() const { return themes.back(); }
};

class ThemeViewsTest : public RenderTest {
protected:
    ThemeViewsTest()
    {
        // The builder holds its own share of the record, so it can stay in the register after the
        // fixture is gone and still write to live memory. The member is already set here, because
        // default member initialisers run before the constructor body.
        QuorlRegister::instance().addAllBuilders({std::make_shared<FunctionViewBuilder>(
            u"Probe"_qs, [seen = seen](const QuorlParamsRef&, const tk::ViewPtr&) -> tk::ViewPtr {
                // The element builder gets no build context, so the theme is read one level
                // further in. There the context belongs to the probe's own place in the tree,
                // below any local theme around it.
                return tk::make<tk::Builder>(
                    {.builder = [seen](tk::BuildContext& context) -> tk::ViewPtr {
                        seen->themes.push_back(tk::Theme::of(context));
                        return tk::make<tk::SizedBox>({});
                    }});
            })});
    }
    ~ThemeViewsTest() override
    {
        // A controller left undisposed would still be in the static list when the next test runs,
        // and that test's page could pick up its theme.
        for (const auto& controller : QuorlThemeController::all())
            controller->dispose();
        // Both switches are static and some tests turn them off. Restoring them in the destructor
        // also covers a test that an ASSERT ended early.
        QuorlAmbientTheme::followSystemBrightness = true;
        QuorlAmbientTheme::followViewWidth = true;
    }

    std::shared_ptr<QuorlThemeController> makeController(const QString& documents,
                                                         const QString& requested)
    {
        return QuorlThemeController::create(requested, nullptr, themeJson(documents), {});
    }

    // The document's first element inside the ambient theme view, under the binding's media
    // query.
    void pumpThemed(const QString& markup, tk::Size size = {800, 600})
    {
        // parse() has to come first, as top() reads the document it produced. The builder below
        // copies the element reference, so later frames can build it again after this function has
        // returned.
        parse(markup);
        QuorlElementRef element = top();
        // Kept in a member so that a test can pump the same view again at another size. That makes
        // the second pump a resize of the existing page and not a new page.
        themedRoot = tk::make<tk::MediaQueryFromView>(
            {.child = tk::make<QuorlAmbientTheme>(
                 {.child = tk::make<tk::Builder>({.builder = [element](tk::BuildContext&) {
                      return buildWidgetFromQuorlElement(element);
                  }})})});
        tester.pumpView(themedRoot, size);
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        // Looks for the paragraph and not for the Text view around it, so each text is listed
        // once. The order is that of the tree, which the tests compare against.
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    void setPlatformBrightness(tk::Brightness brightness)
    {
        // Starts from default settings, so anything but the brightness goes back to its default.
        // No frame is run here: the caller must pump before the page can react.
        tk::PlatformSettings settings;
        settings.platformBrightness = brightness;
        tester.binding().setPlatformSettings(settings);
    }

    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    tk::ViewPtr themedRoot;
};

// ---- Ambient theme view

TEST_F(ThemeViewsTest, PlatformBrightnessReachesTheControllerAfterTheFrameThatReadIt)
{
    // The mode "system" makes the page depend on the controller's system brightness. With "light"
    // or "dark" requested, the platform's brightness would not change the colours checked below.
    auto controller = makeController(kSeededModes, u"system"_qs);
    setPlatformBrightness(tk::Brightness::light);
    pumpThemed(u"Probe"_qs);
    // The first frame was built with the controller's initial system brightness, dark; the
    // light platform brightness arrives after it.
    ASSERT_FALSE(seen->themes.empty());
    // Reads the first entry, not the last, because the point is what the frame showed before the
    // platform's brightness had reached the controller.
    EXPECT_EQ(seen->themes.front().colorScheme.brightness, tk::Brightness::dark);
    EXPECT_EQ(controller->systemBrightness(), u"light");
    tester.pump();
    EXPECT_EQ(seen->last().colorScheme.brightness, tk::Brightness::light);
    EXPECT_EQ(seen->last().scaffoldBackgroundColor, tk::Color(0xFFFFFFFF));

    // A later change of the desktop's brightness fades the page over 200 ms, linearly.
    setPlatformBrightness(tk::Brightness::dark);
    // Three pumps with different jobs: this frame reads the new brightness and passes it on, the
    // next one builds with the dark theme and starts the fade, and the third moves the clock 100
    // ms into it.
    tester.pump();
    EXPECT_EQ(controller->systemBrightness(), u"dark");
    tester.pump();
    tester.pump(Duration::fromMilliseconds(100));
    const tk::Color halfway = seen->last().scaffoldBackgroundColor;
    // Halfway between 255 and 16 is 271 / 2 = 135 in integers, so a red of 123 to 147 passes.
    EXPECT_NEAR(halfway.red(), (0xFF + 0x10) / 2, 12);
    // White and #101010 are both greys, so a blend of them must keep its channels equal at any
    // moment of the fade.
    EXPECT_EQ(halfway.red(), halfway.blue());
    tester.pumpAndSettle();
    EXPECT_EQ(seen->last().colorScheme.brightness, tk::Brightness::dark);
    EXPECT_EQ(seen->last().scaffoldBackgroundColor, tk::Color(0xFF101010));

    // A host that sets the brightness itself switches following off.
    QuorlAmbientTheme::followSystemBrightness = false;
    setPlatformBrightness(tk::Brightness::light);
    // Two frames are more than the earlier change needed to reach the controller, so a value that
    // is still "dark" means the change was ignored and not merely late.
    tester.pump();
    tester.pump();
    EXPECT_EQ(controller->systemBrightness(), u"dark");
}

TEST_F(ThemeViewsTest, TheViewWidthSetsTheSizeClassUnlessSwitchedOff)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    // The text prints the size class through an expression, so the test sees that the page is
    // rebuilt with the new class and not just that the controller holds it.
    pumpThemed(u"Text {theme.sizeClass}"_qs, {500, 600});
    tester.pump();
    EXPECT_EQ(controller->sizeClass(), u"compact");
    EXPECT_EQ(shownTexts(), QStringList{u"compact"_qs});

    // Goes from 500 to 900 wide with the same root view, which moves the class from "compact" to
    // "medium".
    tester.pumpView(themedRoot, tk::Size{900, 600});
    tester.pump();
    EXPECT_EQ(controller->sizeClass(), u"medium");

    QuorlAmbientTheme::followViewWidth = false;
    tester.pumpView(themedRoot, tk::Size{1300, 600});
    tester.pump();
    EXPECT_EQ(controller->sizeClass(), u"medium");
}

TEST_F(ThemeViewsTest, AControllerThatReplacesADisposedOneIsFollowed)
{
    auto first = makeController(kSeededModes, u"light"_qs);
    pumpThemed(u"Probe"_qs);
    tester.pump();
    EXPECT_EQ(seen->last().colorScheme.primary, tk::Color(0xFF0061A4));

    // The page is not pumped anew after the exchange, only given a frame. The mounted view has to
    // notice by itself that its controller is gone and another has taken its place.
    first->dispose();
    auto second =
        makeController(uR"({"light": {"colors": {"primary": "#00FF00"}}})"_qs, u"light"_qs);
    tester.pump();
    EXPECT_EQ(seen->last().colorScheme.primary, tk::Color(0xFF00FF00));
    // And its changes arrive too.
    second->setSourceLayers({});
    second->setMode(u"system"_qs);
    // "system" is a request and not a mode to draw with, so effectiveMode() has to resolve it to
    // one of the two real modes.
    EXPECT_EQ(second->effectiveMode(), u"light");
}

TEST_F(ThemeViewsTest, WithoutAThemeTheChildIsNotWrapped)
{
    // No controller is created here, so the probe must see exactly the toolkit's own default light
    // theme.
    pumpThemed(u"Probe"_qs);
    EXPECT_EQ(seen->last(), tk::ThemeData::light());
}

// ---- Theme element

TEST_F(ThemeViewsTest, ADarkThemeElementInsideALightPage)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    // The same expression stands outside and inside the Theme element. Since shownTexts() follows
    // the tree, "light" then "dark" proves that each use reads the theme nearest to it.
    pumpThemed(u"Column\n  Text {theme.brightness}\n  Theme mode:'dark'\n    Column\n"
               u"      Text {theme.brightness}\n      Probe"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"light"_qs, u"dark"_qs}));
    EXPECT_EQ(seen->last().brightness, tk::Brightness::dark);
}

TEST_F(ThemeViewsTest, AChangedModeRetargetsTheLocalTheme)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    pumpThemed(u"@m:'dark'\nColumn\n  Theme mode:{m}\n    Column\n      Text {theme.brightness}"
               u"\n      Probe"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"dark"_qs});
    QuorlElementRef themeElement = top()->childElements().front();
    // The element keeps its local theme as a variable among its own parameters. It is remembered
    // here to be compared after the mode has changed.
    const Value localTheme = themeElement->params().value(Value(u"theme"_qs));
    ASSERT_TRUE(quorlVariableOf(localTheme));

    auto m = quorlVariableOf(top()->getVariableValue(u"m"_qs));
    ASSERT_TRUE(m);
    // Writing to the variable is enough: the Theme element's mode is bound to it, so the next
    // frame shows the new brightness without a new parse.
    m->setValue(Value(u"light"_qs));
    tester.pump();
    EXPECT_EQ(shownTexts(), QStringList{u"light"_qs});
    EXPECT_EQ(seen->last().brightness, tk::Brightness::light);
    // The parameter must still hold the same variable. A replacement would leave expressions that
    // subscribed to the old one without further updates.
    EXPECT_EQ(themeElement->params().value(Value(u"theme"_qs)), localTheme);
}

TEST_F(ThemeViewsTest, AnExplicitBrightnessWinsAndNoModeMeansNoLocalTheme)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    pumpThemed(u"Column\n  Theme mode:'dark' brightness:'light'\n    Probe\n"
               u"  Theme canvasColor:'#FF0000'\n    Probe"_qs);
    ASSERT_GE(seen->themes.size(), 2u);
    // Both probes are built in one frame, so the second entry from the end is that of the first
    // Theme element, whose explicit "light" beats its mode 'dark'.
    const tk::ThemeData& pinned = seen->themes[seen->themes.size() - 2];
    EXPECT_EQ(pinned.brightness, tk::Brightness::light);
    EXPECT_EQ(seen->last().canvasColor, tk::Color(0xFFFF0000));
    QuorlElementRef plain = top()->childElements().back();
    // Without a mode the element only overrides single toolkit values, here the canvas colour, and
    // must not put a local theme in the way of the page's own.
    EXPECT_FALSE(plain->params().contains(Value(u"theme"_qs)));
}

// A subtree pinned to a mode shows that mode's whole scheme, not only its brightness: surfaces,
// text and components follow, and the page outside keeps its own.
TEST_F(ThemeViewsTest, ADarkThemeElementShowsTheWholeDarkScheme)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    pumpThemed(u"Column\n  Probe\n  Theme mode:'dark'\n    Probe"_qs);
    ASSERT_GE(seen->themes.size(), 2u);
    // The references into the record stay valid because no frame is pumped after this line.
    const tk::ThemeData& page = seen->themes[seen->themes.size() - 2];
    const tk::ThemeData& panel = seen->last();
    EXPECT_EQ(page.colorScheme.surfaceContainerLow,
              tk::ColorScheme::fromSeed(tk::Color(0xFF0061A4)).surfaceContainerLow);
    EXPECT_EQ(page.scaffoldBackgroundColor, tk::Color(0xFFFFFFFF));
    const tk::ColorScheme dark =
        tk::ColorScheme::fromSeed(tk::Color(0xFF9ECAFF), tk::Brightness::dark);
    EXPECT_EQ(panel.colorScheme.brightness, tk::Brightness::dark);
    // Compared with the document's colour and not with the seeded scheme, as a scheme generated
    // from a seed may choose another tone for its primary role.
    EXPECT_EQ(panel.colorScheme.primary, tk::Color(0xFF9ECAFF));
    EXPECT_EQ(panel.colorScheme.surfaceContainerLow, dark.surfaceContainerLow);
    EXPECT_EQ(panel.colorScheme.onSurface, dark.onSurface);
    EXPECT_EQ(panel.scaffoldBackgroundColor, tk::Color(0xFF101010));
}

// theme.toggle() from a button switches every colour role of the page, and back.
TEST_F(ThemeViewsTest, AToggleButtonSwitchesTheWholeScheme)
{
    auto controller = makeController(kSeededModes, u"light"_qs);
    pumpThemed(u"Column\n  FilledButton onPressed:{theme.toggle()} key:'t'\n    Text 'Dark'\n"
               u"  Probe"_qs);
    EXPECT_EQ(seen->last().colorScheme.primary, tk::Color(0xFF0061A4));
    tester.tap(tk::Finder::byKey(Value(u"t"_qs)));
    // Settling lets the fade run to its end. A single frame would leave blended colours that equal
    // neither scheme.
    tester.pumpAndSettle();
    EXPECT_EQ(controller->mode(), u"dark"_qs);
    EXPECT_EQ(seen->last().colorScheme.brightness, tk::Brightness::dark);
    EXPECT_EQ(seen->last().colorScheme.surface,
              tk::ColorScheme::fromSeed(tk::Color(0xFF9ECAFF), tk::Brightness::dark).surface);
    tester.tap(tk::Finder::byKey(Value(u"t"_qs)));
    tester.pumpAndSettle();
    EXPECT_EQ(seen->last().colorScheme.primary, tk::Color(0xFF0061A4));
}

// The fixture page rendered light and dark from one seed: the page lies on the seeded scheme's
// surface colour of each brightness.
TEST_F(ThemeViewsTest, TheFixturePageRendersLightAndDarkFromASeed)
{
    Result<QString> source = readTextFile(QStringLiteral(RENDER_TEST_DATA "/theme_page.quorl"));
    ASSERT_TRUE(source.has_value());
    for (const tk::Brightness brightness : {tk::Brightness::light, tk::Brightness::dark}) {
        const QString mode = brightness == tk::Brightness::dark ? u"dark"_qs : u"light"_qs;
        ValueMap documents;
        // The two documents share one seed and differ in their "brightness" entry alone, so a
        // difference between the two images comes from that entry.
        for (const QString& name : {u"light"_qs, u"dark"_qs})
            documents.insert(Value(name), Value(std::make_shared<ValueMap>(themeJson(
                                              u"{\"brightness\": \""_qs + name +
                                              u"\", \"colors\": {\"primary\": \"#6750A4\"}}"_qs))));
        auto controller = QuorlThemeController::create(mode, nullptr, documents, {});
        Result<QByteArray> png = renderQuorlDocumentToPng(parse(*source), {.ambientTheme = true});
        // Disposed before the result is checked, so the second pass finds its own controller and
        // not the one for the other mode.
        controller->dispose();
        ASSERT_TRUE(png.has_value());
        const QImage image = QImage::fromData(*png, "PNG");
        const tk::Color surface =
            tk::ColorScheme::fromSeed(tk::Color(0xFF6750A4), brightness).surface;
        // Samples a point one pixel in from the bottom right corner, away from the page's content.
        // Both sides are ARGB numbers, so they can be compared directly.
        EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), surface.value())
            << mode.toStdString();
    }
}

// ---- Theme documents to toolkit theme data

TEST(ThemeDataMapper, DocumentEdgeCases)
{
    using Mapper = QuorlThemeDataMapper;
    // Falls back to a default theme when the mapping fails, so the remaining checks report
    // failures instead of reading an empty result.
    const auto material = [](const QString& document) {
        Result<tk::ThemeData> theme = Mapper::materialThemeFromDocument(themeJson(document));
        EXPECT_TRUE(theme.has_value());
        return theme ? *theme : tk::ThemeData();
    };

    // Only a primary colour: the seed-generated scheme of it, light.
    const tk::ThemeData seeded = material(uR"({"colors": {"primary": "#2196F3"}})"_qs);
    tk::ColorScheme expected = tk::ColorScheme::fromSeed(tk::Color(0xFF2196F3));
    // The document's primary is laid over the generated scheme exactly as written, while the other
    // roles keep the tones generated from it.
    expected.primary = tk::Color(0xFF2196F3);
    EXPECT_EQ(seeded.colorScheme, expected);
    EXPECT_EQ(seeded.brightness, tk::Brightness::light);

    // "Dark" is not a brightness: the near-black page decides.
    EXPECT_EQ(
        Mapper::brightness(themeJson(uR"({"brightness": "Dark", "backgroundPage": "#0A0A0A"})"_qs)),
        tk::Brightness::dark);
    EXPECT_EQ(Mapper::brightness(themeJson(u"{}"_qs)), tk::Brightness::light);

    // Tokens at the top level are found; "colors" wins; a non-colour is opaque black.
    const ValueMap tokens =
        themeJson(uR"({"accent": "#FF0000", "border": "#00FF00", "colors": {"border": "#0000FF"},
                  "error": "not a colour"})"_qs);
    // Three outcomes to keep apart: "border" is green at the top level but blue under "colors",
    // and blue is returned; an unreadable value gives black; an absent token gives no colour at
    // all.
    EXPECT_EQ(Mapper::color(tokens, u"accent"_qs), tk::Color(0xFFFF0000));
    EXPECT_EQ(Mapper::color(tokens, u"border"_qs), tk::Color(0xFF0000FF));
    EXPECT_EQ(Mapper::color(tokens, u"error"_qs), tk::Color(0xFF000000));
    EXPECT_EQ(Mapper::color(tokens, u"missing"_qs), std::nullopt);

    // A weight of 450 is the normal weight in both body slots.
    const tk::ThemeData weighted =
        material(uR"({"textStyle": {"body": {"fontWeight": 450, "fontSize": "18"}}})"_qs);
    // The one "body" section feeds both body styles, and a size written as the text "18" is read
    // as the number 18.
    EXPECT_EQ(weighted.textTheme.bodyLarge.fontWeight, 400);
    EXPECT_EQ(weighted.textTheme.bodyMedium.fontWeight, 400);
    EXPECT_EQ(weighted.textTheme.bodyMedium.fontSize, 18.0);
    EXPECT_EQ(material(uR"({"textStyle": {"title": {"fontWeight": "bold"}}})"_qs)
                  .textTheme.titleLarge.fontWeight,
              700);

    // An input decoration section without a fill colour changes nothing.
    EXPECT_EQ(
        material(uR"({"material": {"inputDecoration": {"border": 1}}})"_qs).inputDecorationTheme,
        tk::InputDecorationThemeData{});
    const tk::ThemeData filled =
        material(uR"({"material": {"inputDecoration": {"fillColor": "#FF111111"},
                                    "card": {"color": "#FF222222"}}})"_qs);
    EXPECT_TRUE(filled.inputDecorationTheme.filled);
    // One card colour has to arrive in two places, the theme's plain card colour and its card
    // theme.
    EXPECT_EQ(filled.cardColor, tk::Color(0xFF222222));
    EXPECT_EQ(filled.cardTheme.color, tk::Color(0xFF222222));

    // A cupertino colour that does not parse is black, not the primary token.
    const tk::CupertinoThemeData cupertino = Mapper::cupertinoThemeFromDocument(
        themeJson(uR"({"primary": "#2196F3", "cupertino": {"primaryColor": "nope"}})"_qs));
    EXPECT_EQ(cupertino.primaryColor, tk::Color(0xFF000000));

    // A font family that is not text fails the mapping.
    EXPECT_FALSE(
        Mapper::materialThemeFromDocument(themeJson(uR"({"typography": {"fontFamily": 3}})"_qs))
            .has_value());
    // So does a weight that is no weight at all, however large.
    for (const char16_t* weight : {u"1e300", u"-1e300", u"1000", u"50"}) {
        const auto mapped = Mapper::materialThemeFromDocument(themeJson(
            uR"({"textStyle": {"body": {"fontWeight": )"_qs + QStringView(weight) + u"}}}"_qs));
        ASSERT_FALSE(mapped.has_value()) << QStringView(weight).toString().toStdString();
        // The message must name the full path of the entry, so that the writer of a theme can find
        // it.
        EXPECT_TRUE(mapped.error().message.contains(u"textStyle.body.fontWeight"_qs))
            << mapped.error().message.toStdString();
    }
}

TEST(ColorSchemeParameter, BaselineOrSeededThenRoles)
{
    // Returns the element together with its parameters, so that it stays alive for as long as they
    // are read. The optional form becomes the first positional parameter, as in a written
    // "colorScheme fromSeed".
    const auto params = [](std::optional<QString> form, ValueMap named) {
        auto element = std::make_shared<QuorlSingleElement>();
        element->setName(u"colorScheme"_qs);
        if (form)
            element->positionalParams().push_back(Value(*form));
        element->params() = std::move(named);
        return std::pair(element, QuorlParams::fromElement(element));
    };
    ValueMap dark;
    dark.insert(Value(u"brightness"_qs), Value(u"dark"_qs));
    dark.insert(Value(u"secondary"_qs), Value(u"#FF00FF"_qs));
    const auto [darkElement, darkParams] = params(std::nullopt, dark);
    const tk::ColorScheme baseline = quorlParseColorScheme(*darkParams);
    // With no form given, the brightness picks the baseline scheme and the named roles are laid
    // over it: primary stays the dark baseline's, secondary is the one passed in.
    EXPECT_EQ(baseline.primary, tk::Color(0xFFBB86FC));
    EXPECT_EQ(baseline.secondary, tk::Color(0xFFFF00FF));
    EXPECT_EQ(baseline.brightness, tk::Brightness::dark);

    // "fromSeed" without a colour is allowed and falls back to the toolkit's default seed.
    const auto [seedElement, seedParams] = params(u"fromSeed"_qs, ValueMap());
    EXPECT_EQ(quorlParseColorScheme(*seedParams),
              tk::ColorScheme::fromSeed(tk::ColorScheme::kDefaultSeed));
}

} // namespace
} // namespace quorl::testing
