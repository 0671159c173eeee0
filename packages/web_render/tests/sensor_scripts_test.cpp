// The sensors of a page script: each sensor record becomes one mount statement and brings its
// runtime function once, and the script drives real elements in Chromium (hover, focus, pointer,
// scrolling, in-view and videos).

#include "web_render/client_script.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "fs/files.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// Page variables named as the sensors' outputs, each registered as client data with the value
// the page starts from, as the sensor elements' resolve step does.
class SensorScriptsTest : public WebTest {
protected:
    // The order of the declarations counts: a state name in the expected scripts ends in the
    // variable's position, from `hovered_0` to `pauseA_14`. No record binds `inner`, yet it takes
    // number 6, which makes the next one `seen_7`. Inserting or moving a variable changes the
    // expected texts.
    SensorScriptsTest()
    {
        parse(u"Page @hovered:false @focused:false @px:0 @py:0 @offset:0 @progress:0 "
              "@inner:0 @seen:false @amount:0 @statusA:'idle' @statusB:'idle' @posB:0 "
              "@playA:null @playB:null @pauseA:null\n"
              "  Box a:$hovered b:$focused c:$px d:$py e:$offset f:$progress g:$inner "
              "h:$seen i:$amount j:$statusA k:$statusB l:$posB m:$playA n:$playB o:$pauseA"_qs);
        // Needs the tree that parse has just left in m_root, and must come before the loop, which
        // asks the model for its variables.
        m_model = OriginModel::analyze(*m_root);
        for (const VariableRef& variable : m_model.pageVariables())
            m_model.addClientData(variable, m_model.initialValue(*variable));
    }

    // Finds a variable by its declared name in the tree the constructor parsed, so a sensor record
    // refers to a variable of the page that m_model analysed.
    VariableRef var(const char16_t* name) const
    {
        return ElementRead::varAt(*top(0), QString::fromUtf16(name));
    }

    // Writes the script from m_page as it stands at the call, so a test adds its records first.
    // The inputs hold pointers to the fixture's members, not copies.
    QString script(bool exposeState = false)
    {
        ClientScriptInputs inputs;
        inputs.origins = &m_model;
        inputs.page = &m_page;
        inputs.stampSources = exposeState;
        return emitClientScript(inputs);
    }

    // Makes a bare div for a video slot. Only the rid matters here: 90 appears in the script as
    // `'r90'`.
    WebNode* slotNode(std::int64_t rid)
    {
        WebNode* node = m_nodes.make(u"div"_qs);
        node->rid = rid;
        return node;
    }

    // Every sensor of the browser fixture page (tests/data/sensors_page.html).
    void addEverySensor()
    {
        // The 0 becomes the first argument of the mount call. Hover and focus records hold it
        // last, pointer and in-view records first.
        m_page.hoverClients.push_back({var(u"hovered"), 0});
        m_page.focusClients.push_back({var(u"focused"), 0});
        m_page.pointerClients.push_back({0, var(u"px"), var(u"py")});
        // A scroll data record has no number. It lists offset before progress, while the callback
        // in the script receives progress first, so the two orders must not be mixed up.
        m_page.scrollDataClients.push_back({var(u"offset"), var(u"progress")});
        // `true` comes out as the second argument of `_inView` and 0.5 as the last one, after the
        // callback.
        m_page.inViewClients.push_back({0, true, 0.5, var(u"seen"), var(u"amount")});
        // This video binds no position and no slots, so its mount has an empty position callback
        // and `null` for the slots.
        WebVideoClient first;
        first.id = 0;
        first.status = var(u"statusA");
        first.play = var(u"playA");
        first.pause = var(u"pauseA");
        // This one binds a position and slots but no pause, so the script assigns only
        // `_vid1.play` after the mount.
        WebVideoClient second;
        second.id = 1;
        second.status = var(u"statusB");
        second.position = var(u"posB");
        second.play = var(u"playB");
        // A slot is a node, the status it belongs to and an optional display value. A missing
        // display value is written as an empty string: `['r90','ready','']` beside
        // `['r91','loading','flex']`.
        second.slots = {{slotNode(90), u"ready"_qs, std::nullopt},
                        {slotNode(91), u"loading"_qs, u"flex"_qs},
                        {slotNode(92), u"error"_qs, std::nullopt}};
        m_page.videoClients = {first, second};
    }

    OriginModel m_model;
    // Starts empty; the tests push their records here before they call script().
    WebPageState m_page;
};

TEST_F(SensorScriptsTest, EachSensorMountsOnceWithItsRuntime)
{
    addEverySensor();
    const QString js = script();
    // Each row pairs a whole mount statement with a text from the runtime. Both videos share
    // `R$video`, so the last row uses its second cell to check `_onScroll` instead.
    const struct {
        const char16_t* mount;
        const char16_t* runtime;
    } cases[] = {
        {u"_hover(0, function (_h) { state.hovered_0 = _h; });", u"function _hover("},
        {u"_focus(0, function (_f) { state.focused_1 = _f; });", u"function _focus("},
        {u"_pointer(0, function (_x, _y) { state.px_2 = _x; state.py_3 = _y; });",
         u"function _pointer("},
        {u"_scrollData(function (_p, _y) { state.progress_5 = _p; state.offset_4 = _y; });",
         u"function _scrollData("},
        {u"_inView(0, true, function (_v, _a) { state.seen_7 = _v; state.amount_8 = _a; }, 0.5);",
         u"var _ivSteps = "},
        {u"var _vid0 = R$video(0, function (_s) { state.statusA_9 = _s; }, function (_p) { }, "
         "function (_d) { }, null); state.playA_12 = _vid0.play; state.pauseA_14 = _vid0.pause;",
         u"var R$video = "},
        {u"var _vid1 = R$video(1, function (_s) { state.statusB_10 = _s; }, function (_p) { "
         "state.posB_11 = _p; }, function (_d) { }, [['r90','ready',''], ['r91','loading','flex'], "
         "['r92','error','']]); state.playB_13 = _vid1.play;",
         u"function _onScroll("},
    };
    for (const auto& row : cases) {
        const QString mount = QString::fromUtf16(row.mount);
        const QString runtime = QString::fromUtf16(row.runtime);
        // Counting catches what a plain search would miss: two videos must not bring the runtime
        // twice.
        EXPECT_EQ(js.count(mount), 1) << mount.toStdString() << "\n" << js.toStdString();
        EXPECT_EQ(js.count(runtime), 1) << runtime.toStdString();
    }
    // The mounts come in the page's fixed order: scroll data first, in-view last.
    EXPECT_LT(js.indexOf(u"_scrollData(function"_qs), js.indexOf(u"_pointer(0"_qs));
    // The 0 in the search text makes it find the mount call and not the definition `function
    // _pointer(`. A missing text would give -1 and pass as the smaller side, but the counts above
    // already expect both mounts.
    EXPECT_LT(js.indexOf(u"_pointer(0"_qs), js.indexOf(u"_hover(0"_qs));
    EXPECT_LT(js.indexOf(u"var _vid1"_qs), js.indexOf(u"_inView(0"_qs));
    EXPECT_EQ(es2020SyntaxProblem(js), std::nullopt);
}

TEST_F(SensorScriptsTest, OnlyTheSensorsOnThePageBringTheirRuntime)
{
    m_page.hoverClients.push_back({var(u"hovered"), 0});
    const QString js = script();
    EXPECT_TRUE(js.contains(u"function _hover("_qs)) << js.toStdString();
    // `_ivSteps` and `R$video` are bare names, so any mention of them fails the test, not only
    // their definition.
    for (const char16_t* absent : {u"function _focus(", u"function _pointer(", u"_ivSteps",
                                   u"R$video", u"function _scrollData(", u"function _onScroll("})
        EXPECT_FALSE(js.contains(QString::fromUtf16(absent)))
            << QString::fromUtf16(absent).toStdString();
}

// A sensor whose outputs are all unbound publishes nothing and leaves no script behind; a video
// still takes part in "one video at a time" without any variable.
TEST_F(SensorScriptsTest, UnboundSensorsWriteNothingButVideosStillMount)
{
    // Null variables stand for outputs that the markup does not bind.
    m_page.pointerClients.push_back({0, nullptr, nullptr});
    m_page.inViewClients.push_back({0, false, 0.01, nullptr, nullptr});
    m_page.scrollDataClients.push_back({nullptr, nullptr});
    EXPECT_FALSE(script().contains(u"_pointer(0"_qs));
    EXPECT_FALSE(script().contains(u"_inView(0"_qs));
    EXPECT_FALSE(script().contains(u"_scrollData(function"_qs));

    // A separate page state keeps the unbound records above out of this script, and the inputs are
    // filled by hand because script() reads m_page. A default WebVideoClient has id 0, hence
    // `_vid0`.
    WebPageState videoOnly;
    videoOnly.videoClients.push_back(WebVideoClient{});
    ClientScriptInputs inputs;
    inputs.origins = &m_model;
    inputs.page = &videoOnly;
    const QString js = emitClientScript(inputs);
    EXPECT_TRUE(js.contains(u"var _vid0 = R$video(0, function (_s) { }, function (_p) { }, "
                            "function (_d) { }, null);"_qs))
        << js.toStdString();
}

// The script in Chromium, on a page whose elements carry the sensors' marks.
TEST_F(SensorScriptsTest, SensorsReportWhatTheBrowserSees)
{
    addEverySensor();
    QFile fixture(QStringLiteral(WEB_RENDER_TEST_DATA "/sensors_page.html"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(fixture.readAll());
    // Replacing a text that is not there changes nothing, so without this check the page would
    // open with no script and the failure would point at the sensors.
    ASSERT_TRUE(page.contains(u"<!-- page script -->"_qs));
    page.replace(u"<!-- page script -->"_qs, u"<script>"_qs + script(true) + u"</script>"_qs);
    QTemporaryDir folder;
    const QString pagePath = folder.filePath(u"sensors.html"_qs);
    ASSERT_TRUE(writeTextFileAtomically(pagePath, page));

    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    ASSERT_FALSE(node.isEmpty());
    QProcess check;
    // With both channels merged, the readAll in the failure message also shows what the script
    // wrote to the error stream.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(node,
                {QStringLiteral(WEB_RENDER_TEST_DATA "/../js/sensors_browser.cjs"), pagePath});
    // Covers the whole browser run. It is false on a timeout or when Node did not start, so the
    // exit code is taken only from a run that ended.
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
} // namespace quorl::testing
