// The main of toolkit test binaries that lay out text: fontconfig limited to the toolkit's fonts,
// a QGuiApplication (which also applies the environment's locale, as the application does), the
// bundled fonts registered, then GoogleTest, then a wait for the threads the application's end stops.

#include "testing/threads/thread_settling.h"
#include "toolkit/text/font_registry.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("FONTCONFIG_FILE", TK_FONTS_CONF);
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        tk::FontRegistry::instance().ensureBundledFonts();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorl::testing::waitForOtherThreadsToEnd();
    quorl::testing::checkLeaksBeforeExit();
    return result;
}
