#include "fake_guest_plugin.h"

#include "preview/preview_panel_widget.h"

#include "guest_view/guest_view_engine.h"
#include "guest_view/guest_view_view.h"

#include "engine/fake_clock.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::mapOf;

class PreviewPanelWidgetTest : public ::testing::Test {
protected:
    PreviewPanelWidgetTest()
    {
        plugin.answer(u"createEngine"_qs, MethodResponse::success(mapOf(
                                              {{u"engineHandle"_qs, 4}, {u"textureId"_qs, 2}})));
    }

    void show(std::function<void(PreviewPanelCore&)> onStarted = {})
    {
        tester.pumpView(
            tk::make<PreviewPanelWidget>({.inputs = {.sourceText = u"Text 'a'"_qs,
                                                     .filePath = u"/p/quorl/main.quorl"_qs,
                                                     .debounceMs = 120},
                                          .onStarted =
                                              [this, onStarted](PreviewPanelCore& started) {
                                                  core = &started;
                                                  if (onStarted)
                                                      onStarted(started);
                                              }}),
            tk::Size{800, 600});
        tester.pump();
    }

    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
    PreviewPanelCore* core = nullptr;
};

TEST_F(PreviewPanelWidgetTest, TheGuestShowsAtTheChosenDeviceSizeWithTheLogBelow)
{
    show([](PreviewPanelCore& core) {
        core.changeSettings([](PreviewSettings& settings) {
            settings.preset = u"iPhone SE"_qs;
            settings.landscape = true;
        });
    });
    ASSERT_TRUE(core && core->engine());
    tk::RenderBox* guest = tester.renderBox(tk::Finder::byType<GuestViewView>());
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->size(), (tk::Size{667, 375}));

    plugin.guestEvent(4, u"error"_qs, mapOf({{u"message"_qs, u"boom"_qs}}));
    tester.pump();
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"[error] boom"_qs)).empty());
    EXPECT_LT(tester.renderBox(tk::Finder::byType<GuestViewView>())->size().height, 600);
}

TEST_F(PreviewPanelWidgetTest, ACustomDeviceShowsItsSizeEditorWhichResizesTheGuest)
{
    show([](PreviewPanelCore& core) {
        core.changeSettings([](PreviewSettings& settings) {
            settings.preset = u"Custom"_qs;
            settings.customWidth = 300;
            settings.customHeight = 200;
        });
    });
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{300, 200}));
    tester.tap(tk::Finder::byKey(Value(u"custom-width"_qs)));
    tester.sendKey(tk::LogicalKeyboardKey::end);
    tester.sendKey(tk::LogicalKeyboardKey::backspace);
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    tester.pump();
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{100, 200}))
        << "a width under 100 is taken as 100";
}

TEST_F(PreviewPanelWidgetTest, ResponsiveFillsThePanelAndAFailedStartSaysSo)
{
    show();
    // The area under the 44-pixel toolbar and its divider.
    EXPECT_EQ(tester.renderBox(tk::Finder::byType<GuestViewView>())->size(), (tk::Size{800, 555}));

    tester.pumpView(tk::SizedBox::shrink());
    plugin.answer(u"createEngine"_qs, MethodResponse::error({u"NO_EXE"_qs, u"no guest"_qs, {}}));
    show();
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<GuestViewView>()).empty());
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"The preview is not running."_qs)).empty());

    // The restart offered starts a guest again.
    plugin.answer(u"createEngine"_qs,
                  MethodResponse::success(mapOf({{u"engineHandle"_qs, 5}, {u"textureId"_qs, 3}})));
    tester.tap(tk::Finder::byKey(Value(u"preview:restart-stopped"_qs)));
    tester.pump();
    EXPECT_EQ(plugin.argumentsOf(u"createEngine"_qs).size(), 3u);
    EXPECT_EQ(tester.findAll(tk::Finder::byType<GuestViewView>()).size(), 1u);
    tester.pump(Duration::fromMilliseconds(8000));
    EXPECT_EQ(plugin.argumentsOf(u"shutdownEngine"_qs).size(), 1u)
        << "the first panel's guest ended with it";
}

} // namespace
} // namespace quorl
