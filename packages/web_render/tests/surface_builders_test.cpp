/*
 * Checks the nodes built for surfaces, embeds and feedback elements, mostly by comparing a text
 * dump with the expected one. Markup is built around an optional ready-made child, and the dump
 * shows tag, fill flags, attributes, styles, bindings, text and nested nodes. The comparison is of
 * whole strings, so a changed order of styles fails a case as well. Reasons for refusing an embed
 * are not part of a dump and are read from the parsed element instead.
 */
#include "web_render/embed_builder.h"
#include "web_render/feedback_builders.h"
#include "web_render/surface_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using SurfaceBuildersTest = BuilderTest;

// The name labels a failure. withChild only offers a child; the expected dump tells whether the
// builder used it.
struct SurfaceCase {
    const char* name;
    const char16_t* markup;
    bool withChild;
    const char16_t* dump;
};

// Wrappers that merely hold a child, such as Opacity, become a one-cell grid whose minmax(0, 1fr)
// tracks may shrink below the content. Where nothing has to be wrapped, as for a visible
// Visibility or a Theme without mode, the child itself is the result. A Dialog with an id starts
// hidden as a fixed overlay, while one without an id lies in the flow.
TEST_F(SurfaceBuildersTest, SurfacesAroundAChild)
{
    // A divider splits the space left beside its line: 16 in all by default, so (16 - 1) / 2 =
    // 7.5px above and below, 7px at thickness 2, and 0 rather than -1px when height 1 is less than
    // thickness 3. A negative width is left out, and a web maxWidth takes the place of width and
    // margin. Placeholder is offered a child and drops it.
    const SurfaceCase cases[] = {
        {"containerCentred", u"Container alignment:center width:200 color:'#eeeeee'", true,
         u"div {width: 200px; background: #eeeeee; display: flex; justify-content: center; "
         u"align-items: center}\n  span fillsWidth\n"},
        {"containerTwoAxes", u"Container alignment:bottomRight", true,
         u"div fillsWidth {display: flex; justify-content: flex-end; align-items: flex-end}\n"
         u"  span fillsWidth\n"},
        {"containerWebMaxWidth", u"Container width:300\n  #margin all 8\n  #web maxWidth:'960'",
         true,
         u"div {width: 100%; margin: 0 auto; max-width: 960px; display: grid; "
         u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
         u"  span fillsWidth\n"},
        {"containerNegativeSize", u"Container width:-4 height:'50vh' clipBehavior:hardEdge", false,
         u"div {height: 50vh; overflow: hidden}\n"},
        // A card stands 4 pixels off its neighbours, as natively, unless its margin says otherwise.
        {"cardDefaults", u"Card", true,
         u"div {background: var(--surfaceContainerLow, #f7f2fa); border-radius: 12px; box-shadow: "
         u"0 1px 2px rgba(0,0,0,0.2); margin: 4px}\n  span fillsWidth\n"},
        {"cardOwnMargin", u"Card\n  #margin all 0", false,
         u"div {background: var(--surfaceContainerLow, #f7f2fa); border-radius: 12px; box-shadow: "
         u"0 1px 2px rgba(0,0,0,0.2); margin: 0px}\n"},
        {"divider", u"Divider thickness:2 indent:16 color:'#ff0000'", true,
         u"div fillsWidth {border-top: 2px solid #ff0000; margin-top: 7px; margin-bottom: 7px; "
         u"align-self: stretch; margin-left: 16px}\n"},
        // The line runs across the middle of its box, in the scheme's soft outline colour.
        {"dividerDefaults", u"Divider", false,
         u"div fillsWidth {border-top: 1px solid var(--outlineVariant, #cac4d0); margin-top: "
         u"7.5px; margin-bottom: 7.5px; align-self: stretch}\n"},
        {"dividerOfItsOwnHeight", u"Divider height:1 thickness:3", false,
         u"div fillsWidth {border-top: 3px solid var(--outlineVariant, #cac4d0); margin-top: 0px; "
         u"margin-bottom: 0px; align-self: stretch}\n"},
        {"placeholderDefaults", u"Placeholder", true,
         u"div fillsWidth fillsHeight {width: 100%; height: 100%; min-width: 400px; min-height: "
         u"400px; border: 2px solid #455a64; box-sizing: border-box; background: "
         u"linear-gradient(to top right, transparent calc(50% - 1px), #455a64 calc(50% - 1px), "
         u"#455a64 calc(50% + 1px), transparent calc(50% + 1px)), linear-gradient(to bottom "
         u"right, transparent calc(50% - 1px), #455a64 calc(50% - 1px), #455a64 calc(50% + 1px), "
         u"transparent calc(50% + 1px))}\n"},
        {"dialogWithId", u"Dialog id:confirm", true,
         u"div [data-quorl-dialog=confirm; role=dialog; aria-modal=true] {display: none; "
         u"position: fixed; inset: 0; align-items: center; justify-content: center; padding: "
         u"20px; z-index: 1000; background: rgba(0, 0, 0, 0.45)}\n  span fillsWidth\n"},
        {"dialogInPlace", u"Dialog", true,
         u"div fillsWidth {display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"opacity", u"Opacity opacity:0.4", true,
         u"div fillsWidth {opacity: 0.4; display: grid; grid-template-rows: minmax(0, 1fr); "
         u"grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth\n"},
        {"fadeTransition", u"FadeTransition", false, u"div {opacity: 1}\n"},
        {"visibilityHidden", u"Visibility visible:false", true, u"div {display: none}\n"},
        {"visibilityShown", u"Visibility", true, u"span fillsWidth\n"},
        {"themeMode", u"Theme mode:dark", true,
         u"div fillsWidth [data-theme=dark] {display: contents}\n  span fillsWidth\n"},
        {"themeWithoutMode", u"Theme", true, u"span fillsWidth\n"},
    };
    for (const SurfaceCase& testCase : cases) {
        // The child fills its width and not its height, so the dumps also show when a wrapper
        // takes over that flag: containerTwoAxes does, containerCentred with its own width of 200
        // does not.
        WebNode* inner = testCase.withChild ? child({true, false}) : nullptr;
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup), inner)),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    }
}

TEST_F(SurfaceBuildersTest, BoundVisibilityAndThemeFollowTheirVariables)
{
    // A constant visible:false leaves the child out, but a bound one has to keep it, as the
    // variable may turn true later.
    EXPECT_EQ(dump(build(u"@open:false\nVisibility visible:$open"_qs, child())),
              u"div {display: none; grid-template-rows: minmax(0, 1fr); grid-template-columns: "
              u"minmax(0, 1fr)} bind(style display shown)\n  span\n"_qs);
    WebNode* shown = build(u"@open:true\nVisibility visible:{open}"_qs, child());
    // The starting style and the binding's shownValue must agree on grid, or hiding and showing
    // again would change the layout.
    EXPECT_EQ(shown->styles.value(u"display"), u"grid"_qs);
    EXPECT_EQ(shown->bindings.at(0).shownValue, u"grid"_qs);
    // The starting mode is written as the attribute itself, so it is in place before the variable
    // first changes.
    EXPECT_EQ(
        dump(build(u"@mode:'light'\nTheme mode:$mode"_qs, child())),
        u"div [data-theme=light] {display: contents} bind(attribute data-theme)\n  span\n"_qs);
}

TEST_F(SurfaceBuildersTest, InkWellWiresItsTapOntoTheChild)
{
    // The attributes land on the child, with no wrapper added. A navigate text becomes an inline
    // onclick with the site prefix before the path.
    EXPECT_EQ(dump(build(u"InkWell onTap:'navigate:/about' hoverColor:'#eeeeee'"_qs, child())),
              u"span [onclick=location.href=(window.QUORL_PREFIX||'')+'/about'; class=rink] "
              u"{--rink-hover: #eeeeee; --rink-hover-o: 1}\n"_qs);
    // With no child a div is made to carry the styles, and a function body becomes a click binding
    // rather than inline code. In the case that follows, the text behind navigate: starts with two
    // slashes, which a browser reads as another host, and it gives no action.
    EXPECT_EQ(dump(build(u"InkWell onTap:() {navigator.pop()} splashColor:'#00ff00'"_qs)),
              u"div [class=rink] {--rink-splash: #00ff00} bind(event click)\n"_qs);
    // Without an action nothing reacts, so the ripple class stays off.
    EXPECT_EQ(dump(build(u"InkWell onTap:'navigate://evil.example'"_qs, child())), u"span\n"_qs);
}

TEST_F(SurfaceBuildersTest, HtmlEmbedHoldersAndProblems)
{
    // The path moves into data-quorl-html with a leading slash; the iframe has no src, so the
    // browser loads nothing from the tag alone. Its sandbox list lacks allow-same-origin, which
    // puts the page in an origin of its own. The title is the file name. requiresConsent:necessary
    // adds no data-consent, and a file outside data/web/html gives no node.
    const SurfaceCase cases[] = {
        {"inline", u"HtmlEmbed src:'data/web/html/map.html' height:240", false,
         u"div [data-quorl-html=/data/web/html/map.html] {height: 240px}\n"},
        {"isolated",
         u"HtmlEmbed src:'data/web/html/w.html' isolate:'true' width:300 height:'50vh' "
         u"requiresConsent:marketing",
         false,
         u"iframe [data-quorl-html=/data/web/html/w.html; data-consent=marketing; "
         u"sandbox=allow-scripts allow-forms allow-popups; title=w.html; loading=lazy] {width: "
         u"300px; height: "
         u"50vh; border: none; display: block}\n"},
        {"necessaryIsNoGate", u"HtmlEmbed src:'data/web/html/a.html' requiresConsent:necessary",
         true, u"div [data-quorl-html=/data/web/html/a.html]\n"},
        {"outsideFolder", u"HtmlEmbed src:'data/web/a.html'", false, u"(no node)\n"},
    };
    for (const SurfaceCase& testCase : cases) {
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup),
                             testCase.withChild ? child() : nullptr)),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    }
    // An absolute path is refused even though it points into the right folder: the markup takes a
    // path from the project root, and the slash is added on output.
    const std::pair<const char16_t*, const char16_t*> problems[] = {
        {u"HtmlEmbed", u"HtmlEmbed: нет `src` — встраивать нечего, элемент пропущен"},
        {u"HtmlEmbed src:'/data/web/html/a.html'",
         u"HtmlEmbed: «/data/web/html/a.html» — абсолютный путь, нужен путь от корня проекта: "
         u"`data/web/html/…`; элемент пропущен"},
        {u"HtmlEmbed src:'data/web/html/../secret.html'",
         u"HtmlEmbed: «data/web/html/../secret.html» выходит из каталога через `..`; элемент "
         u"пропущен"},
        {u"HtmlEmbed src:'data/web/html/a.html' requiresConsent:ads",
         u"HtmlEmbed: `requiresConsent` бывает analytics, marketing или necessary, получено "
         u"«ads»; элемент пропущен"},
    };
    for (const auto& [markup, problem] : problems) {
        // problem() needs just the parsed element, so nothing is built here.
        parse(QString::fromUtf16(markup));
        EXPECT_EQ(HtmlEmbedWebBuilder::problem(*top(0)), QString::fromUtf16(problem));
    }
}

TEST_F(SurfaceBuildersTest, ProgressSearchBarAndBanner)
{
    // Linear values are held to 0..1: 1.7 gives 100% and -0.2 gives 0%. The corner radius is half
    // the height, 2px for 4px and 3px for 6px. Without a value, a 40% wide bar starts at left
    // -40%, just outside the track, where overflow: hidden conceals it. The animated nodes carry
    // data-quorl-wait. SearchBar drops the offered child, and elevation 0 writes no box-shadow.
    const SurfaceCase cases[] = {
        {"circularDefaults", u"CircularProgressIndicator value:0.5", false,
         u"div [data-quorl-wait=] {width: 36px; height: 36px; border: 4px solid transparent; "
         u"border-top-color: #6366f1; border-radius: 50%; box-sizing: border-box; animation: "
         u"quorl-spin 1s linear infinite}\n"},
        {"linearOverFull", u"LinearProgressIndicator value:1.7", false,
         u"div {position: relative; width: 100%; height: 4px; border-radius: 2px; overflow: "
         u"hidden; background: #c7d2fe}\n  div {height: 100%; width: 100%; background: "
         u"#6366f1}\n"},
        {"linearBelowZero", u"LinearProgressIndicator value:-0.2 minHeight:6", false,
         u"div {position: relative; width: 100%; height: 6px; border-radius: 3px; overflow: "
         u"hidden; background: #c7d2fe}\n  div {height: 100%; width: 0%; background: "
         u"#6366f1}\n"},
        {"linearIndeterminate", u"LinearProgressIndicator", false,
         u"div {position: relative; width: 100%; height: 4px; border-radius: 2px; overflow: "
         u"hidden; background: #c7d2fe}\n  div [data-quorl-wait=] {position: absolute; top: 0; "
         u"left: -40%; height: 100%; width: 40%; background: #6366f1; animation: quorl-progress "
         u"1.4s linear infinite}\n"},
        {"searchBarFlat", u"SearchBar hintText:Search elevation:0", true,
         u"div {display: flex; align-items: center; box-sizing: border-box; min-width: 360px; "
         u"max-width: 800px; width: 100%; height: 56px; padding: 0 16px; border-radius: 28px; "
         u"background: #eceef1; color: #5f6368}\n  span {flex: 1} text=\"Search\"\n"},
        {"bannerBottomStart", u"Banner location:bottomStart message:New", true,
         u"div {position: relative; overflow: hidden; display: inline-block}\n  span\n"
         u"  div {position: absolute; top: 14px; left: -24px; transform: rotate(-45deg); "
         u"background: #dc2626; color: #ffffff; font-size: 10px; font-weight: 700; padding: 2px "
         u"28px; pointer-events: none} text=\"New\"\n"},
    };
    for (const SurfaceCase& testCase : cases) {
        EXPECT_EQ(dump(build(QString::fromUtf16(testCase.markup),
                             testCase.withChild ? child() : nullptr)),
                  QString::fromUtf16(testCase.dump))
            << testCase.name;
    }
    // Leaving elevation out is not the same as 0: the default writes a shadow.
    EXPECT_EQ(build(u"SearchBar"_qs)->styles.value(u"box-shadow"),
              u"0 3px 30px rgba(0,0,0,0.42)"_qs);
}

} // namespace
} // namespace quorl::testing
