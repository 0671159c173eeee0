// The studio's data elements in real documents: the palette's rows and selection, the shell
// documents' navigation and theme data.

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/ai_ui_builders.h"
#include "ai_ui/data/command_palette_data.h"
#include "ai_ui/shell/command_palette_controller.h"
#include "ai_ui/shell/command_palette_view.h"

#include "render/element_register.h"

#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorl::testing {
namespace {

QString paletteDocument()
{
    QFile file(
        QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/chrome/components/command_palette.quorl"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class PaletteDocumentTest : public ::testing::Test {
protected:
    PaletteDocumentTest()
    {
        QuorlRegister::instance().addAllBuilders({std::make_shared<CommandPaletteDataBuilder>()});
    }

    void show(const QString& document)
    {
        tester.pumpView(tk::make<tk::AppRoot>(
            {.child = tk::make<CommandPaletteScope>(
                 {.controller = palette,
                  .child = tk::make<ChromeSurface>(
                      {.load = [document]() -> Task<std::optional<QString>> { co_return document; },
                       .fallback =
                           [](tk::BuildContext&) {
                               return tk::make<tk::Text>({.data = u"native"_qs});
                           },
                       .path = u"chrome/components/command_palette.quorl"_qs,
                       .onAction =
                           [this](const QString& action) {
                               return handlePaletteAction(action, *palette,
                                                          [this] { closed = true; });
                           }})})}));
        settle();
    }

    // A few frames: the focused query field's caret keeps asking for more.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    tk::ViewTester tester;
    QStringList calls;
    bool closed = false;
    std::shared_ptr<CommandPaletteController> palette = std::make_shared<CommandPaletteController>(
        paletteCatalogue(false, {{u"/p/shop"_qs, u"shop"_qs, 0}}, {},
                         {.close = [this] { calls << u"close"_qs; },
                          .goToRoute = [this](const QString& route) { calls << route; },
                          .openProject = [this](const QString& path) { calls << path; },
                          .openFromDisk = {}}));
};

TEST_F(PaletteDocumentTest, TheDocumentListsEveryRowAndSelectsTheFirst)
{
    show(paletteDocument());
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"Home"_qs)) << texts.join(u" | "_qs).toStdString();
    EXPECT_TRUE(texts.contains(u"shop"_qs));
    EXPECT_EQ(palette->shown().size(), 9u);
    EXPECT_EQ(palette->selected(), 0);
}

} // namespace
} // namespace quorl::testing
