// The screen checks about text that does not fit or cannot be read and about geometry: cut-off
// text, contrast, elements outside what is visible, small tap targets, borders through content,
// corners that are not concentric and siblings that cover each other.

#include "mcp_test_support.h"
#include "mcp_tools/vision/checks/check_support.h"
#include "mcp_tools/vision/checks/screen_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl::screen_checks {
namespace layout_checks_test {
namespace {

using testing::json;

using ScreenCheckFunction = std::vector<Finding> (*)(const ScreenModel&);

// A screen of 390 × 844 on `target` (none when empty) with the given node list.
std::string phoneScreen(const std::string& target, const std::string& nodes,
                        const std::string& extraKeys = {})
{
    // The facts are put together as plain text, with nothing escaped, so callers must pass valid
    // JSON fragments. Each optional key brings its own trailing comma and goes in before "n",
    // which keeps the object well formed whichever keys are absent. With target "web" and the
    // extra key "vh": 844, the result is {"root": [390, 844], "target": "web", "vh": 844, "n":
    // [...]}.
    std::string facts = R"({"root": [390, 844], )";
    // An empty target leaves the key out altogether instead of writing an empty string; the tap
    // target row "without a target" depends on that difference.
    if (!target.empty())
        facts += R"("target": ")" + target + R"(", )";
    // The caller passes the extra keys without a trailing comma, since it is added here. A
    // fragment that ends in its own comma would break the JSON.
    if (!extraKeys.empty())
        facts += extraKeys + ", ";
    return facts + R"("n": [)" + nodes + "]}";
}

// Builds the model through the wire parser, so a row exercises parsing together with the check.
// Facts that do not parse are recorded as a failure and replaced by a default model, which lets
// the remaining rows of a table still run.
ScreenModel screenFrom(const std::string& facts)
{
    Result<ScreenModel> model = ScreenModel::fromWire(json(facts.c_str()));
    // This has to be an EXPECT, because googletest's fatal ASSERT macros return without a value
    // and so do not compile in a function that returns a model. The parse error is added to the
    // failure text, which is the quickest way to find a typing slip in a row's JSON.
    EXPECT_TRUE(model.has_value()) << (model ? "" : model.error().message.toStdString());
    // On failure the check goes on to run on a default model. A row that expects no findings could
    // then still match its list, but the expectation above has already failed the test.
    return model ? std::move(*model) : ScreenModel();
}

// "<severity> e<node id>: <English message>" for each finding, so that one comparison covers the
// severity, the node the finding is attached to and the text.
QStringList summariesOf(const std::vector<Finding>& findings, const QString& expectedCheck)
{
    // The list keeps the order of the findings, so comparing it with an expected list also pins
    // the order in which a check reports.
    QStringList summaries;
    for (const Finding& finding : findings) {
        // The check code is compared here and kept out of the summary, so a wrong code shows up as
        // its own failure and not as a text difference. With no findings this loop verifies
        // nothing.
        EXPECT_EQ(finding.check, expectedCheck);
        // This uses the English message; the Russian one is covered by the last test of the file.
        // A finished entry reads like "info e0: Button is 40×48 — below the 44px a finger needs".
        summaries << severityName(finding.severity) + u" "_qs + elementId(finding.node) + u": "_qs +
                         finding.message;
    }
    return summaries;
}

// One table row: the screen to judge and what the check must say about it. An empty expected list
// means that the check must stay silent, which is how the exemptions are tested.
struct CheckCase {
    const char* label;
    // Held by value because the rows are built from temporary strings, while the label can stay a
    // pointer to a string literal that lives as long as the program.
    std::string facts;
    // Entries are in the format that summariesOf produces and in the order in which the check
    // reports them.
    QStringList expected;
};

// Runs one check over a table of screens. The expectations are non-fatal, so one run reports each
// row that fails instead of stopping at the first.
void expectSummaries(ScreenCheckFunction check, const QString& code,
                     const std::vector<CheckCase>& cases)
{
    for (const CheckCase& row : cases) {
        // The trace adds the row's label to failures raised inside screenFrom and summariesOf as
        // well. It ends with the loop body, so a label does not leak into the next row.
        SCOPED_TRACE(row.label);
        // The lists are compared as a whole, so a missing, additional or reordered finding fails
        // the row just as a changed word does.
        EXPECT_EQ(summariesOf(check(screenFrom(row.facts)), code), row.expected);
    }
}

// ---- truncated

TEST(ScreenChecksLayoutTest, TruncatedNamesVisibleCutTextAndItsLineBudget)
{
    // In these rows the flag "c" marks text as cut, and "ml" merely adds the line budget to the
    // message: a budget without the flag gives no finding. The quoted text holds up to 30
    // characters. "Our terms changed on the first of May" has 37, so the first 30 are kept and an
    // ellipsis follows, while the second row has exactly 30 and appears whole. In the ancestor row
    // the Text has no "p", so it is a child of the hidden Box before it.
    expectSummaries(
        truncated, u"truncated"_qs,
        {
            {"cut at a line budget, long text shortened",
             phoneScreen("", R"({"i": 0, "n": "Text", "f": "c", "ml": 2,
                                 "t": "Our terms changed on the first of May"})"),
             {u"info e0: Text is cut off at maxLines 2: \"Our terms changed on the first…\""_qs}},
            {"30 characters are shown whole, no line budget",
             phoneScreen("", R"({"i": 0, "n": "Label", "f": "c",
                                 "t": "Our terms changed on the first"})"),
             {u"info e0: Label is cut off: \"Our terms changed on the first\""_qs}},
            {"not cut", phoneScreen("", R"({"i": 0, "n": "Text", "ml": 1, "t": "Hello"})"), {}},
            {"hidden by an ancestor",
             phoneScreen("", R"({"i": 0, "n": "Box", "f": "h"},
                                {"i": 1, "n": "Text", "f": "c", "t": "Hello"})"),
             {}},
            {"offstage", phoneScreen("", R"({"i": 0, "n": "Text", "f": "co", "t": "Hello"})"), {}},
            {"empty text", phoneScreen("", R"({"i": 0, "n": "Text", "f": "c", "t": ""})"), {}},
            {"no text", phoneScreen("", R"({"i": 0, "n": "Text", "f": "c"})"), {}},
        });
}

// ---- contrast

std::string textWithContrast(const std::string& keys, int y = 100)
{
    // The column is the white page and the text is its child, 200 × 20 px at the given y. The keys
    // are placed last and must come without a trailing comma. The expected messages quote the
    // ratio given as "cr", not one worked out from the two colours, so a row can pick the ratio it
    // needs freely.
    return R"({"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF"},
              {"i": 1, "n": "Text", "w": 200, "h": 20, "bg": "#FFFFFF", "y": )" +
           std::to_string(y) + ", " + keys + "}";
}

// The three values in "ts" are colour, size and weight. At 24 px a ratio of 3 is enough whatever
// the weight here, and bold text gets the same allowance at 19 px but not at 18. A null weight is
// treated as regular and a missing size as small text, so in both cases 4.5 applies. The rows also
// fix the severity: 3.2 against a needed 4.5 is a warning, while 2.9 and 2.0 are errors.
TEST(ScreenChecksLayoutTest, ContrastJudgesTextByItsSizeAgainstTheAaRatios)
{
    // The viewport rows test both edges of a text 20 px high. At y -20 it ends at 0 and is
    // skipped; at -19 one pixel row remains and it is judged. At y 844 with a viewport of 844 it
    // starts just past the end and is skipped. Without "vh" even y 900 is judged, although the
    // root is 844 high. The quoted text is cut after 24 characters, counting the two leading
    // spaces and the one before the ellipsis.
    expectSummaries(
        contrast, u"contrast"_qs,
        {
            {"14 px regular text below 4.5 is a warning",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#999999", 14, 400], "cr": 3.2)")),
             {u"warning e1: Text \"Sign in\" has contrast 3.2:1 against #FFFFFF — below the "
              "4.5:1 this text size needs"_qs}},
            {"24 px text needs only 3",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#999999", 24, 400], "cr": 3.2)")),
             {}},
            {"19 px bold text below 3 is an error",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#AAAAAA", 19, 700], "cr": 2.9)")),
             {u"error e1: Text \"Sign in\" has contrast 2.9:1 against #FFFFFF — below the 3:1 "
              "this text size needs"_qs}},
            {"18 px bold text is not large",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#999999", 18, 700], "cr": 3.2)")),
             {u"warning e1: Text \"Sign in\" has contrast 3.2:1 against #FFFFFF — below the "
              "4.5:1 this text size needs"_qs}},
            {"19 px text without a weight counts as regular",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#999999", 19, null], "cr": 3.2)")),
             {u"warning e1: Text \"Sign in\" has contrast 3.2:1 against #FFFFFF — below the "
              "4.5:1 this text size needs"_qs}},
            {"without a font size, 4.5 applies and a whole ratio keeps one decimal; the text is "
             "cut but not trimmed",
             phoneScreen("",
                         textWithContrast(R"("t": "  Forgot your password? Tap here", "cr": 2)")),
             {u"error e1: Text \"  Forgot your password? …\" has contrast 2.0:1 against #FFFFFF "
              "— below the 4.5:1 this text size needs"_qs}},
            {"reaching the ratio is enough",
             phoneScreen(
                 "", textWithContrast(R"("t": "Sign in", "ts": ["#777777", 14, 400], "cr": 4.5)")),
             {}},
            {"below the viewport",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "cr": 3.2)", 900), R"("vh": 844)"),
             {}},
            {"at the viewport's lower edge",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "cr": 3.2)", 844), R"("vh": 844)"),
             {}},
            {"scrolled above the viewport",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "cr": 3.2)", -20), R"("vh": 844)"),
             {}},
            {"its last pixel row still on the first screenful",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "cr": 3.2)", -19), R"("vh": 844)"),
             {u"warning e1: Text \"Sign in\" has contrast 3.2:1 against #FFFFFF — below the "
              "4.5:1 this text size needs"_qs}},
            {"beyond the root is judged without a viewport height",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "cr": 3.2)", 900)),
             {u"warning e1: Text \"Sign in\" has contrast 3.2:1 against #FFFFFF — below the "
              "4.5:1 this text size needs"_qs}},
            {"background unknown",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "f": "?", "cr": 1.2)")),
             {}},
            {"an icon", phoneScreen("", textWithContrast(R"("ic": true, "cr": 1.2)")), {}},
            {"hidden",
             phoneScreen("", textWithContrast(R"("t": "Sign in", "f": "h", "cr": 1.2)")),
             {}},
            {"white space only", phoneScreen("", textWithContrast(R"("t": "   ", "cr": 1.2)")), {}},
            {"no contrast written", phoneScreen("", textWithContrast(R"("t": "Sign in")")), {}},
        });
}

// ---- offscreen

constexpr const char* kFullScreenColumn = R"({"i": 0, "n": "Column", "w": 390, "h": 844}, )";

// Puts the nodes under a column that fills the screen. The prefix ends in a comma, so at least one
// node must follow. Nodes without "p" form a chain, each being the child of the one before, which
// is how the rows below build scroller, column and text nested in that order.
std::string onFullScreen(const std::string& nodes)
{
    return kFullScreenColumn + nodes;
}

// Being outside sideways counts on a phone but not on a web page, while being below counts on
// both. A scroller excuses a node only along its own axis: "VH" covers sideways and "V" covers
// above or below, also when another container stands in between.
TEST(ScreenChecksLayoutTest, OffscreenReportsWhatNoScrollOrStackBringsIntoView)
{
    // The two expected texts differ only in the direction they name, so a row also proves which
    // axis the check blamed.
    const QString sideways =
        u"warning e1: Text is laid out entirely outside what is visible — sideways its "
        "container"_qs;
    const QString aboveOrBelow =
        u"warning e1: Text is laid out entirely outside what is visible — above or below its "
        "container"_qs;
    // It starts at x 400 on a screen 390 wide, so no part of its 50 px is visible. The rows at 390
    // and 389 mark the exact limit: touching the edge still counts as outside, and one visible
    // pixel is enough to stay silent.
    const std::string rightOfScreen = R"({"i": 1, "n": "Text", "x": 400, "w": 50, "h": 20,
                                          "t": "Hi"})";
    // With y 900 on a screen 844 high it lies wholly below, and x is left out so that the sideways
    // rule plays no part.
    const std::string belowScreen = R"({"i": 1, "n": "Text", "y": 900, "w": 50, "h": 20,
                                         "t": "Hi"})";
    // In the stack rows the text runs from x -60 to -10. An open stack "S" excuses it, also
    // through a Positioned, but a clipping stack "SC" or a Column in between does not. In the
    // first clip row the text at y 500 is on the screen but below a clip that ends at 400, so it
    // is reported. A clip starting at x 500 shares nothing with the screen, and then the check
    // says nothing. The last row shows the root size standing in for a first node without a size.
    expectSummaries(
        offscreen, u"offscreen"_qs,
        {
            {"right of a phone screen",
             phoneScreen("android", onFullScreen(rightOfScreen)),
             {sideways}},
            {"right of a web page", phoneScreen("web", onFullScreen(rightOfScreen)), {}},
            {"below a phone screen",
             phoneScreen("android", onFullScreen(belowScreen)),
             {aboveOrBelow}},
            {"below a web page", phoneScreen("web", onFullScreen(belowScreen)), {aboveOrBelow}},
            {"just touching the right edge",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "x": 390, "w": 50,
                                                     "h": 20, "t": "Hi"})")),
             {sideways}},
            {"one pixel inside",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text",
                                             "x": 389, "w": 50, "h": 20, "t": "Hi"})")),
             {}},
            {"a horizontal scroller brings a sideways node into view",
             phoneScreen("android",
                         onFullScreen(R"({"i": 9, "n": "ListView", "f": "VH", "w": 390, "h": 60},
                                         {"i": 1, "n": "Text", "x": 400, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {}},
            {"a vertical scroller does not",
             phoneScreen("android",
                         onFullScreen(R"({"i": 9, "n": "ListView", "f": "V", "w": 390, "h": 60},
                                         {"i": 1, "n": "Text", "x": 400, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {sideways}},
            {"a vertical scroller further up brings a node below into view",
             phoneScreen("android",
                         onFullScreen(R"({"i": 8, "n": "ListView", "f": "V", "w": 390, "h": 844},
                                         {"i": 9, "n": "Column"},
                                         {"i": 1, "n": "Text", "y": 900, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {}},
            {"a horizontal scroller does not bring a node below into view",
             phoneScreen("android",
                         onFullScreen(R"({"i": 9, "n": "ListView", "f": "VH", "w": 390, "h": 60},
                                         {"i": 1, "n": "Text", "y": 900, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {aboveOrBelow}},
            {"placed through Positioned in an open stack",
             phoneScreen("android",
                         onFullScreen(R"({"i": 8, "n": "Stack", "f": "S", "w": 390, "h": 100},
                                         {"i": 9, "n": "Positioned"},
                                         {"i": 1, "n": "Text", "x": -60, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {}},
            {"in a stack that clips",
             phoneScreen("android",
                         onFullScreen(R"({"i": 8, "n": "Stack", "f": "SC", "w": 390, "h": 100},
                                         {"i": 1, "n": "Text", "x": -60, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {sideways}},
            {"a Column between the stack and the node",
             phoneScreen("android",
                         onFullScreen(R"({"i": 8, "n": "Stack", "f": "S", "w": 390, "h": 100},
                                         {"i": 9, "n": "Column"},
                                         {"i": 1, "n": "Text", "x": -60, "w": 50, "h": 20,
                                          "t": "Hi"})")),
             {sideways}},
            {"moved by a transform",
             phoneScreen("android", onFullScreen(R"({"i": 9, "n": "Transform"},
                                                    {"i": 1, "n": "Text", "x": 400, "w": 50,
                                                     "h": 20, "t": "Hi"})")),
             {}},
            {"on the screen but outside its clip",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "y": 500, "w": 50,
                                                     "h": 20, "t": "Hi",
                                                     "cl": [0, 0, 390, 400]})")),
             {aboveOrBelow}},
            {"a clip that leaves nothing of the screen",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "x": 400, "w": 50,
                                                     "h": 20, "t": "Hi",
                                                     "cl": [500, 0, 600, 100]})")),
             {}},
            {"a box that draws nothing",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Box", "x": 400, "w": 50,
                                                     "h": 20})")),
             {}},
            {"a box with its own fill",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Box", "x": 400, "w": 50,
                                                     "h": 20, "bg": "#FF0000"})")),
             {u"warning e1: Box is laid out entirely outside what is visible — sideways its "
              "container"_qs}},
            {"hidden",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "x": 400,
                                                  "w": 50, "h": 20, "t": "Hi", "f": "h"})")),
             {}},
            {"without a position",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text",
                                              "x": 400, "w": 50, "h": 20, "t": "Hi", "f": "x"})")),
             {}},
            {"non-visual",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "x": 400,
                                                      "w": 50, "h": 20, "t": "Hi", "f": "v"})")),
             {}},
            {"zero wide",
             phoneScreen("android", onFullScreen(R"({"i": 1, "n": "Text", "x": 400,
                                                     "w": 0, "h": 20, "t": "Hi"})")),
             {}},
            {"the root size is the screen when the first node has no size",
             phoneScreen("android", R"({"i": 0, "n": "Column"},
                                      {"i": 1, "n": "Text", "x": 400, "w": 50, "h": 20,
                                       "t": "Hi"})"),
             {sideways}},
        });
}

// ---- tap_target

std::string button(const std::string& keys, const std::string& flags = "a")
{
    // The default flag "a" makes the node interactive; the icon row, which has no such flag, stays
    // silent despite its 20 × 20 px. A custom flags value must repeat the "a", as "ah" does for a
    // hidden control, or the row would pass for the wrong reason. The keys must not be empty,
    // because a comma stands before them.
    return R"({"i": 0, "n": "Button", "f": ")" + flags + R"(", )" + keys + "}";
}

// One short side is enough: 40 × 48 fails on its width, and 120 × 30 fails on its height however
// wide it is. Exactly 44 passes. A side of zero or a missing height is skipped and not treated as
// small. The check speaks for "ios" and "android" but not for "web" or when no target is given.
TEST(ScreenChecksLayoutTest, TapTargetNamesSmallControlsOnPhonesOnly)
{
    expectSummaries(
        tapTarget, u"tap_target"_qs,
        {
            {"40 × 48 on iOS",
             phoneScreen("ios", button(R"("w": 40, "h": 48)")),
             {u"info e0: Button is 40×48 — below the 44px a finger needs"_qs}},
            {"too low on Android",
             phoneScreen("android", button(R"("w": 120, "h": 30)")),
             {u"info e0: Button is 120×30 — below the 44px a finger needs"_qs}},
            {"the same on the web", phoneScreen("web", button(R"("w": 40, "h": 48)")), {}},
            {"without a target", phoneScreen("", button(R"("w": 40, "h": 48)")), {}},
            {"44 × 44 is enough", phoneScreen("ios", button(R"("w": 44, "h": 44)")), {}},
            {"a collapsed side", phoneScreen("ios", button(R"("w": 0, "h": 48)")), {}},
            {"not sized", phoneScreen("ios", button(R"("w": 40)")), {}},
            {"hidden", phoneScreen("ios", button(R"("w": 40, "h": 48, "op": 0)", "ah")), {}},
            {"not interactive",
             phoneScreen("ios", R"({"i": 0, "n": "Icon", "w": 20, "h": 20, "ic": true})"),
             {}},
        });
}

// ---- border_gap

std::string borderedBox(const std::string& borderWidth, const std::string& children)
{
    // The width arrives as text so that "2.5" reaches the wire unchanged. The box has no position
    // of its own, so a child's x and y read directly as its left and top inset. The first child
    // needs no "p", but a second one must name 0 or it would become a child of the first.
    return R"({"i": 0, "n": "Box", "w": 100, "h": 50, "bw": )" + borderWidth + "}, " + children;
}

// The smallest of the four insets is compared with the border. In the first row they are 1 on the
// left, 100 - 1 - 95 = 4 on the right, 4 at the top and 50 - 4 - 42 = 4 at the bottom, so 1 is
// below 2 and the row reports. An inset equal to the border clears it. In the 2.5 px row the
// bottom is the narrow side, with 50 - 4 - 44 = 2.
TEST(ScreenChecksLayoutTest, BorderGapNamesContentCloserToTheEdgeThanTheBorderIsWide)
{
    // The check speaks when exactly one sized child draws something. A SizedBox without content is
    // left out of that count, but a second text silences the finding. A child flush with an edge,
    // with inset 0, is exempt too.
    expectSummaries(
        borderGap, u"border_gap"_qs,
        {
            {"inset 1 px inside a 2 px border",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 1, "y": 4, "w": 95,
                                                  "h": 42, "t": "Hi"})")),
             {u"warning e1: Text is inset 1px inside Box e0, which draws a 2px border — the "
              "frame runs through it"_qs}},
            {"inset 2 px clears a 2 px border",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 2, "y": 4, "w": 94,
                                                  "h": 42, "t": "Hi"})")),
             {}},
            {"the narrowest side counts, and a fractional border is written as it is",
             phoneScreen("", borderedBox("2.5", R"({"i": 1, "n": "Text", "x": 4, "y": 4, "w": 92,
                                                    "h": 44, "t": "Hi"})")),
             {u"warning e1: Text is inset 2px inside Box e0, which draws a 2.5px border — the "
              "frame runs through it"_qs}},
            {"flush with one edge",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 0, "y": 4, "w": 95,
                                                  "h": 42, "t": "Hi"})")),
             {}},
            {"a second child that draws nothing does not count",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 1, "y": 4, "w": 95,
                                                  "h": 42, "t": "Hi"},
                                                 {"i": 2, "n": "SizedBox", "p": 0, "w": 10,
                                                  "h": 10})")),
             {u"warning e1: Text is inset 1px inside Box e0, which draws a 2px border — the "
              "frame runs through it"_qs}},
            {"two children that draw",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 1, "y": 4, "w": 45,
                                                  "h": 42, "t": "Hi"},
                                                 {"i": 2, "n": "Text", "p": 0, "x": 50, "y": 4,
                                                  "w": 45, "h": 42, "t": "Ho"})")),
             {}},
            {"an unsized child does not count",
             phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 1, "y": 4,
                                                  "t": "Hi"})")),
             {}},
            {"no border",
             phoneScreen("", R"({"i": 0, "n": "Box", "w": 100, "h": 50},
                                             {"i": 1, "n": "Text", "x": 1, "y": 4, "w": 95,
                                              "h": 42, "t": "Hi"})"),
             {}},
            {"hidden box",
             phoneScreen("", R"({"i": 0, "n": "Box", "w": 100, "h": 50, "bw": 2, "f": "h"},
                                {"i": 1, "n": "Text", "x": 1, "y": 4, "w": 95, "h": 42,
                                 "t": "Hi"})"),
             {}},
        });
}

// ---- radius_parallel

// A 100 × 100 card and its one child, which follows it and so is its child without "p".
std::string roundedCard(int id, const std::string& radius, const std::string& childKeys,
                        const std::string& cardKeys = {})
{
    const std::string card = std::to_string(id);
    // The child takes the next id, so cards that share a screen need ids at least two apart.
    const std::string child = std::to_string(id + 1);
    // The card keys follow the radius directly and must therefore begin with their own comma, as
    // in the fragment , "p": 0. The child keys follow a comma that is already there and must not
    // be empty.
    return R"({"i": )" + card + R"(, "n": "Card", "w": 100, "h": 100, "br": )" + radius + cardKeys +
           R"(}, {"i": )" + child + R"(, "n": "Box", )" + childKeys + "}";
}

// The matching inner radius is the outer radius minus the inset, here 16 - 8 = 8. A difference of
// 1 is tolerated, as with 9, while a difference of 2 is reported, as with 6. The same sum gives
// 12.5 - 8 = 4.5 for fractional radii, and 16 for a child that fills the card with no inset.
TEST(ScreenChecksLayoutTest, RadiusParallelSuggestsTheConcentricInnerRadius)
{
    // 8 + 84 + 8 = 100, so the inset is 8 on each side of the card. The fragment ends in a comma
    // because a row adds its own "br" to it.
    const std::string evenInset8 = R"("x": 8, "y": 8, "w": 84, "h": 84, )";
    // The silent rows are those where no parallel radius can be suggested. With a height of 80 the
    // bottom inset is 100 - 8 - 80 = 12 against 8 elsewhere; an inset of 16 leaves 16 - 16 = 0 for
    // the inner corner; and a child at -8 reaches beyond the card. A child without "br" or without
    // a size gives nothing to compare.
    expectSummaries(
        radiusParallel, u"radius_parallel"_qs,
        {
            {"radius 16 inside 16 at 8 px",
             phoneScreen("", roundedCard(0, "16", evenInset8 + R"("br": 16)")),
             {u"info e1: Box is rounded 16 inside Card e0 rounded 16 at 8px — 8 would keep the "
              "corners parallel"_qs}},
            {"radius 9 is within 2 of 8",
             phoneScreen("", roundedCard(0, "16", evenInset8 + R"("br": 9)")),
             {}},
            {"radius 6 is 2 off",
             phoneScreen("", roundedCard(0, "16", evenInset8 + R"("br": 6)")),
             {u"info e1: Box is rounded 6 inside Card e0 rounded 16 at 8px — 8 would keep the "
              "corners parallel"_qs}},
            {"fractional radii",
             phoneScreen("", roundedCard(0, "12.5", evenInset8 + R"("br": 12.5)")),
             {u"info e1: Box is rounded 12.5 inside Card e0 rounded 12.5 at 8px — 4.5 would keep "
              "the corners parallel"_qs}},
            {"no inset",
             phoneScreen("", roundedCard(0, "16", R"("w": 100, "h": 100, "br": 8)")),
             {u"info e1: Box is rounded 8 inside Card e0 rounded 16 at 0px — 16 would keep the "
              "corners parallel"_qs}},
            {"uneven inset",
             phoneScreen("", roundedCard(0, "16", R"("x": 8, "y": 8, "w": 84, "h": 80,
                                                    "br": 16)")),
             {}},
            {"the inset swallows the outer radius",
             phoneScreen("", roundedCard(0, "16", R"("x": 16, "y": 16, "w": 68, "h": 68,
                                                    "br": 4)")),
             {}},
            {"a child wider than the card",
             phoneScreen("", roundedCard(0, "16", R"("x": -8, "y": -8, "w": 116, "h": 116,
                                                    "br": 4)")),
             {}},
            {"a square child",
             phoneScreen("", roundedCard(0, "16", R"("x": 8, "y": 8, "w": 84, "h": 84)")),
             {}},
            {"an unsized child",
             phoneScreen("", roundedCard(0, "16", R"("x": 8, "y": 8, "br": 16)")),
             {}},
            {"a hidden card",
             phoneScreen("", R"({"i": 0, "n": "Card", "w": 100, "h": 100, "br": 16, "f": "o"},
                                {"i": 1, "n": "Box", "x": 8, "y": 8, "w": 84, "h": 84,
                                 "br": 16})"),
             {}},
        });
}

TEST(ScreenChecksLayoutTest, RadiusParallelStopsAtThreeFindingsPerScreen)
{
    // Each of these boxes names node 0 as its parent. Without "p" the second box would nest inside
    // the first, and the case would no longer be about the children of one card.
    const std::string evenInset8 = R"("x": 8, "y": 8, "w": 84, "h": 84, "br": 16, "p": 0)";
    // This variant has no "p", because roundedCard writes the child straight after its card and
    // the parent follows from that order.
    const std::string insetChild = R"("x": 8, "y": 8, "w": 84, "h": 84, "br": 16)";
    std::string manyCards = R"({"i": 0, "n": "Column", "w": 390, "h": 844})";
    // Four cards, each with a child that would be reported, one more than the limit. The "p" of 0
    // attaches each card to the column; otherwise a card would become a child of the previous
    // card's box.
    for (const int card : {10, 20, 30, 40})
        manyCards += ", " + roundedCard(card, "16", insetChild, R"(, "p": 0)");
    std::vector<Finding> findings = radiusParallel(screenFrom(phoneScreen("", manyCards)));
    // This must be fatal, because the next line reads the third element.
    ASSERT_EQ(findings.size(), 3u);
    // The children have the ids 11, 21, 31 and 41. Finding 31 in third place shows that the
    // findings kept are the first ones in wire order and that 41 is the one dropped.
    EXPECT_EQ(findings[2].node.id, 31);

    // The limit also holds among the children of one card.
    const std::string oneCard = R"({"i": 0, "n": "Card", "w": 100, "h": 100, "br": 16},
        {"i": 1, "n": "Box", )" +
                                evenInset8 + R"(}, {"i": 2, "n": "Box", )" + evenInset8 +
                                R"(}, {"i": 3, "n": "Box", )" + evenInset8 +
                                R"(}, {"i": 4, "n": "Box", )" + evenInset8 + "}";
    findings = radiusParallel(screenFrom(phoneScreen("", oneCard)));
    // Four boxes with radius 16 at inset 8 would each be reported, so a limit applied only between
    // cards would give four here.
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[2].node.id, 3);
}

// ---- overlap

std::string columnOf(const std::string& flagsAndName, const std::string& children)
{
    // The id is fixed at 0 because squareText names 0 as its parent. The first argument is a raw
    // fragment and can carry more than the name: the stack row adds a flag, and the transform row
    // adds "p": 9 to hang the column under a node written before it.
    return R"({"i": 0, )" + flagsAndName + R"(, "w": 400, "h": 400}, )" + children;
}

// A 100 × 100 child of node 0; `keys` is its text, fill or flags.
std::string squareText(int id, int x, int y, const std::string& keys = R"("t": "A")")
{
    // The explicit "p" keeps the squares siblings. Without it each would be a child of the square
    // before, and there would be no pair of siblings to compare.
    std::string square = R"({"i": )" + std::to_string(id) + R"(, "p": 0, "n": "Text", "x": )" +
                         std::to_string(x) + R"(, "y": )" + std::to_string(y) +
                         R"(, "w": 100, "h": 100)";
    // Empty keys give a Text with neither text nor fill, which the row "a sibling that draws
    // nothing" needs. Skipping the comma keeps its JSON valid.
    if (!keys.empty())
        square += ", " + keys;
    return square + "}";
}

// 30 × 29 / 2 = 435. Texts that contain one another are exempt, as a row of the next test shows,
// and T1 is contained in T10 to T19, T2 in T20 to T29 and T3 in T30. That takes away 21 pairs and
// leaves 414, still well above the 200 findings expected. Fewer squares or other texts must keep
// that margin for the test to reach the limit.
TEST(ScreenChecksLayoutTest, OverlapStopsAtItsBudgetOnAPileOfSiblings)
{
    // Thirty squares on one spot: 435 pairs that cover each other.
    std::string squares;
    for (int id = 1; id <= 30; ++id)
        squares += (id > 1 ? ", " : "") + squareText(id, 0, 0, R"("t": "T)" + std::to_string(id) +
                                                              R"(")");
    const std::vector<Finding> found =
        overlap(screenFrom(phoneScreen("", columnOf(R"("n": "Column")", squares))));
    // Fatal, because front and back must not be called on an empty vector.
    ASSERT_EQ(found.size(), 200u);
    EXPECT_EQ(found.front().node.id, 1);
    // Just the start of the last message is pinned. It shows that the final finding is complete,
    // without tying the test to the pair at which the limit falls.
    EXPECT_TRUE(found.back().message.startsWith(u"Text and Text e"_qs));
}

// The area is the shared width times the shared height. Squares at (0, 0) and (90, 98) share 10 ×
// 2 = 20 px². The limit is inclusive: 3 × 5 = 15 is ignored and 4 × 4 = 16 is reported. Squares
// that merely touch share no area.
TEST(ScreenChecksLayoutTest, OverlapNamesDrawnSiblingsThatCoverEachOtherOutsideAStack)
{
    const std::string column = R"("n": "Column")";
    // In the row with three squares, 1 and 2 share 50 × 100, 1 and 3 share 100 × 50, and 2 and 3
    // share 50 × 50. In the upside-down row the squares stand at y 200, 150 and 100, so 1 and 3
    // just touch; the pairs must still come out by wire order, not by position. "Save" and " Save
    // all " share 98 × 98 px and are silent purely because of their texts. A fill without text
    // still counts as drawn.
    expectSummaries(
        overlap, u"overlap"_qs,
        {
            {"10 × 2 px in a Column",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 90, 98, R"("t": "B")"))),
             {u"warning e1: Text and Text e2 cover each other over 20px² — Column does not "
              "stack its children"_qs}},
            {"3 × 5 px is below 16 px²",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 97, 95, R"("t": "B")"))),
             {}},
            {"4 × 4 px is 16 px²",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 96, 96, R"("t": "B")"))),
             {u"warning e1: Text and Text e2 cover each other over 16px² — Column does not "
              "stack its children"_qs}},
            {"side by side",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 100, 0, R"("t": "B")"))),
             {}},
            {"every pair in wire order",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 50, 0, R"("t": "B")") + ", " +
                                                  squareText(3, 0, 50, R"("t": "C")"))),
             {u"warning e1: Text and Text e2 cover each other over 5000px² — Column does not "
              "stack its children"_qs,
              u"warning e1: Text and Text e3 cover each other over 5000px² — Column does not "
              "stack its children"_qs,
              u"warning e2: Text and Text e3 cover each other over 2500px² — Column does not "
              "stack its children"_qs}},
            {"pairs in wire order where the boxes stand the other way up",
             phoneScreen("", columnOf(column, squareText(1, 0, 200) + ", " +
                                                  squareText(2, 0, 150, R"("t": "B")") + ", " +
                                                  squareText(3, 0, 100, R"("t": "C")"))),
             {u"warning e1: Text and Text e2 cover each other over 5000px² — Column does not "
              "stack its children"_qs,
              u"warning e2: Text and Text e3 cover each other over 5000px² — Column does not "
              "stack its children"_qs}},
            {"inside a stack",
             phoneScreen(
                 "", columnOf(R"("n": "Box", "f": "S")",
                              squareText(1, 0, 0) + ", " + squareText(2, 50, 50, R"("t": "B")"))),
             {}},
            {"inside rich text",
             phoneScreen("",
                         columnOf(R"("n": "RichText")", squareText(1, 0, 0) + ", " +
                                                            squareText(2, 50, 50, R"("t": "B")"))),
             {}},
            {"under a transform",
             phoneScreen("", R"({"i": 9, "n": "Transform"}, )" +
                                 columnOf(R"("n": "Column", "p": 9)",
                                          squareText(1, 0, 0) + ", " +
                                              squareText(2, 50, 50, R"("t": "B")"))),
             {}},
            {"texts that nest after trimming",
             phoneScreen("", columnOf(column, squareText(1, 0, 0, R"("t": "Save")") + ", " +
                                                  squareText(2, 2, 2, R"("t": " Save all ")"))),
             {}},
            {"equal texts",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " + squareText(2, 2, 2))),
             {}},
            {"a hidden sibling",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 50, 50, R"("t": "B", "f": "h")"))),
             {}},
            {"a non-visual sibling",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 50, 50, R"("t": "B", "f": "v")"))),
             {}},
            {"a sibling that draws nothing",
             phoneScreen("",
                         columnOf(column, squareText(1, 0, 0) + ", " + squareText(2, 50, 50, ""))),
             {}},
            {"a sibling with its own fill",
             phoneScreen("", columnOf(column, squareText(1, 0, 0) + ", " +
                                                  squareText(2, 50, 50, R"("bg": "#FF0000")"))),
             {u"warning e1: Text and Text e2 cover each other over 2500px² — Column does not "
              "stack its children"_qs}},
        });
}

// ---- the Russian texts

struct RussianCase {
    const char* label;
    // Unlike CheckCase, each row names its own check, so a single loop can cover the checks of
    // this file.
    ScreenCheckFunction check;
    std::string facts;
    // The bare message, without the severity and node id that the English summaries put in front.
    QString expected;
};

// Checks whose wording varies have a row for each variant: truncated with and without a line
// budget, and offscreen for both directions. A new variant of a message needs its own row here,
// because the tables above compare just the English text.
TEST(ScreenChecksLayoutTest, EachCheckWritesItsRussianText)
{
    const std::vector<RussianCase> cases = {
        {"truncated", truncated,
         phoneScreen("", R"({"i": 0, "n": "Text", "f": "c", "ml": 2, "t": "Hello"})"),
         u"Text обрезан на maxLines 2: \"Hello\""_qs},
        {"truncated without a line budget", truncated,
         phoneScreen("", R"({"i": 0, "n": "Text", "f": "c", "t": "Hello"})"),
         u"Text обрезан: \"Hello\""_qs},
        {"contrast", contrast,
         phoneScreen("",
                     textWithContrast(R"("t": "Sign in", "ts": ["#999999", 19, 700], "cr": 2.9)")),
         u"Text \"Sign in\" даёт контраст 2.9:1 на фоне #FFFFFF — ниже 3:1, которые нужны тексту "
         "такого размера"_qs},
        {"offscreen sideways", offscreen,
         phoneScreen("ios", onFullScreen(R"({"i": 1, "n": "Text", "x": 400, "w": 50, "h": 20,
                                             "t": "Hi"})")),
         u"Text целиком за пределами видимого — сбоку от своего контейнера"_qs},
        {"offscreen below", offscreen,
         phoneScreen("ios", onFullScreen(R"({"i": 1, "n": "Text", "y": 900, "w": 50, "h": 20,
                                             "t": "Hi"})")),
         u"Text целиком за пределами видимого — выше или ниже своего контейнера"_qs},
        {"tap_target", tapTarget, phoneScreen("ios", button(R"("w": 40, "h": 48)")),
         u"Button размером 40×48 — меньше 44px, нужных для нажатия пальцем"_qs},
        {"border_gap", borderGap,
         phoneScreen("", borderedBox("2", R"({"i": 1, "n": "Text", "x": 1, "y": 4, "w": 95,
                                              "h": 42, "t": "Hi"})")),
         u"Text отступает на 1px внутри Box e0, у которого рамка 2px — рамка проходит сквозь "
         "содержимое"_qs},
        {"radius_parallel", radiusParallel,
         phoneScreen("", roundedCard(0, "16", R"("x": 8, "y": 8, "w": 84, "h": 84, "br": 16)")),
         u"У Box скругление 16 внутри Card e0 со скруглением 16 при отступе 8px — 8 сохранило бы "
         "углы параллельными"_qs},
        {"overlap", overlap,
         phoneScreen("", columnOf(R"("n": "Column")", squareText(1, 0, 0) + ", " +
                                                          squareText(2, 90, 98, R"("t": "B")"))),
         u"Text и Text e2 перекрывают друг друга на 20px² — Column не укладывает детей слоями"_qs},
    };
    for (const RussianCase& row : cases) {
        SCOPED_TRACE(row.label);
        const std::vector<Finding> findings = row.check(screenFrom(row.facts));
        // Each row is built to give exactly one finding. The assertion is fatal to protect the
        // call to front below, so a wrong count ends the test and the rows after it do not run.
        ASSERT_EQ(findings.size(), 1u);
        // The severity, the node and the check code are not looked at here; the tables above cover
        // them.
        EXPECT_EQ(findings.front().messageRu, row.expected);
    }
}

} // namespace
} // namespace layout_checks_test
} // namespace quorl::screen_checks
