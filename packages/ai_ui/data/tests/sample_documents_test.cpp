// The sample screens' documents, shown as the studio shows them: each renders without falling
// back and keeps its state in its own variables; the handoff document copies the same CSS
// as the native screen; in a Russian window they speak Russian. And the empty data elements of
// those screens.

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/sample_screen_elements.h"
#include "ai_ui/screens/ai_spec_handoff_screen.h"
#include "ai_ui/screens/ai_version_history_screen.h"

#include "design_tokens/quorl_editor_theme.h"
#include "render/element_register.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/text_views.h"

#include "testing/support/log_capture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

QString sampleChromeDocument(const char* name)
{
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/chrome/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

tk::Finder sampleLabel(const QString& text)
{
    return tk::Finder::byPredicate(u"label "_qs + text, [text](const tk::Element& e) {
        return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
    });
}

class SampleDocumentsTest : public ::testing::Test {
protected:
    SampleDocumentsTest()
    {
        QuorlRegister::instance().addAllBuilders(sampleScreenBuilders(nullptr));
    }

    void show(const QString& document, tk::Size window = tk::Size{1600, 1000},
              std::vector<std::pair<QString, Value>> variables = {})
    {
        ASSERT_FALSE(document.isEmpty());
        // Under the studio's theme, whose type the window's texts are measured in.
        tester.pumpView(
            tk::make<tk::AppRoot>(
                {.child = EditorThemeScope::wrap(
                     QuorlEditorTheme::light(),
                     tk::make<ChromeSurface>({.load = [document]() -> Task<std::optional<QString>> {
                                                  co_return document;
                                              },
                                              .fallback =
                                                  [](tk::BuildContext&) {
                                                      return tk::make<tk::Text>(
                                                          {.data = u"native"_qs});
                                                  },
                                              .path = u"chrome/sample.quorl"_qs,
                                              .variables = std::move(variables),
                                              .onAction =
                                                  [this](const QString& action) {
                                                      actions << action;
                                                      return false;
                                                  }}))}),
            window);
        settle();
        ASSERT_FALSE(shows(u"native"_qs)) << "the document fell back";
    }
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }
    void tap(const QString& text)
    {
        tester.tap(sampleLabel(text));
        settle();
    }
    bool shows(const QString& text) const { return !tester.findAll(sampleLabel(text)).empty(); }

    tk::ViewTester tester;
    QStringList actions;
};

TEST_F(SampleDocumentsTest, OutputThemeDocumentSwitchesItsThemeAndTint)
{
    show(sampleChromeDocument("output_theme.quorl"));
    EXPECT_TRUE(shows(u"All your metrics, beautifully organized"_qs));
    EXPECT_TRUE(shows(u"Off"_qs));
    tap(u"Dark"_qs);
    EXPECT_EQ(tester.findAll(sampleLabel(u"Dark"_qs)).size(), 2u) << "the card and the property";
    tap(u"Apply to all screens"_qs);
    EXPECT_TRUE(shows(u"✓ Dark applied to all screens"_qs));
    tester.pump(Duration::fromMilliseconds(2500));
    settle();
    EXPECT_FALSE(shows(u"✓ Dark applied to all screens"_qs));
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(SampleDocumentsTest, OutputThemeFiguresStayOnOneLineInTheNarrowCardsOfASmallWindow)
{
    // The screen beside the studio's sidebar in a window 1280 wide.
    show(sampleChromeDocument("output_theme.quorl"), tk::Size{1048, 744});
    const tk::Rect figure = tester.globalRect(tk::Finder::byPaintedText(u"3 480"_qs));
    const tk::Rect other = tester.globalRect(tk::Finder::byPaintedText(u"92%"_qs));
    EXPECT_LE(figure.height(), other.height()) << "the figure broke at its space";
    EXPECT_EQ(tester.globalRect(tk::Finder::byPaintedText(u"+12%"_qs)).top,
              tester.globalRect(tk::Finder::byPaintedText(u"+4pp"_qs)).top)
        << "the cards are as high as each other";
    // The plan's chips take a second line rather than overflow its card (the tester fails
    // on an overflow it is not told of).
}

TEST_F(SampleDocumentsTest, TheHelpScreensCategoryCardsAreOneHeight)
{
    // Larger text, where some descriptions take two lines.
    tk::PlatformSettings settings = tester.binding().platformSettings();
    settings.textScaleFactor = 1.15;
    tester.binding().setPlatformSettings(settings);
    show(sampleChromeDocument("help.quorl"), tk::Size{1048, 744});
    std::vector<double> heights;
    for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::Container>())) {
        const auto& card = static_cast<const tk::Container&>(element->view());
        const auto* box = dynamic_cast<tk::RenderBox*>(element->renderObject());
        if (card.props().width == 270.0 && box)
            heights.push_back(box->size().height);
    }
    ASSERT_EQ(heights.size(), 6u);
    for (double height : heights)
        EXPECT_EQ(height, heights.front()) << "a description on two lines made its card taller";
}

// The document's CSS is the native screen's, byte for byte: a copy from either gives one text.
TEST_F(SampleDocumentsTest, SpecHandoffDocumentCopiesTheSameCssAsTheScreen)
{
    show(sampleChromeDocument("spec_handoff.quorl"));
    EXPECT_TRUE(shows(u"Heading · H1"_qs));
    EXPECT_TRUE(shows(u"0 0 8px · --sp-2 · 8px"_qs));
    const std::pair<const char16_t*, QString> clicks[] = {
        {u"title", u"Design at the speed of thought"_qs},
        {u"sub", u"Generate production-ready interfaces from a prompt — no code required."_qs},
        {u"cta", u"Start for free"_qs},
        {u"card", u"Scale"_qs},
    };
    for (const auto& [key, text] : clicks) {
        tap(text);
        tap(u"Copy CSS"_qs);
        EXPECT_EQ(tester.clipboard().text(), specHandoffCss(key))
            << QString::fromUtf16(key).toStdString();
    }
    EXPECT_TRUE(shows(u"Card · Pricing tier"_qs));
    EXPECT_EQ(tester.clipboard().writes(), 4);
    EXPECT_TRUE(shows(u"✓ CSS copied to clipboard"_qs));
    tester.pump(Duration::fromMilliseconds(2500));
    settle();
    EXPECT_FALSE(shows(u"✓ CSS copied to clipboard"_qs));
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(SampleDocumentsTest, VersionHistoryDocumentShowsItsEmptyTimelineAndTheSampleDiff)
{
    show(sampleChromeDocument("version_history.quorl"));
    EXPECT_TRUE(shows(u"· 0"_qs)) << "ProjectVersionsData gives no version";
    EXPECT_FALSE(shows(u"Changes"_qs));
    tap(u"Named"_qs);
    tap(u"Compare"_qs);
    EXPECT_TRUE(shows(u"v5"_qs));
    EXPECT_TRUE(shows(u"v6"_qs));
    for (const SampleDiffLine& line : versionSampleDiff())
        EXPECT_TRUE(shows(QString::fromUtf16(line.text)))
            << QString::fromUtf16(line.text).toStdString();
    tap(u"Restore this version"_qs);
    tap(u"Preview"_qs);
    EXPECT_FALSE(shows(u"Changes"_qs));
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(SampleDocumentsTest, StyleLibraryDocumentFiltersAndItsDialogStartsPrivate)
{
    show(sampleChromeDocument("style_library.quorl"));
    EXPECT_TRUE(shows(u"0 recipes"_qs));
    EXPECT_TRUE(shows(u"—"_qs));
    tap(u"QUORL"_qs);
    tap(u"Bold"_qs);
    EXPECT_TRUE(shows(u"—"_qs));
    tap(u"Save current style as recipe"_qs);
    ASSERT_TRUE(shows(u"Save style as recipe"_qs));
    tap(u"Recipe name"_qs); // the card keeps the dialog open
    ASSERT_TRUE(shows(u"Save style as recipe"_qs));
    tap(u"Save recipe"_qs);
    EXPECT_FALSE(shows(u"Save style as recipe"_qs));
    EXPECT_TRUE(actions.isEmpty());
}

// In a Russian window each sample document shows its own texts in Russian, also those that only
// a tap brings up, and none of their English counterparts; its sample data (names, figures) stays
// as it is. Shown beside the studio's sidebar in a window 1280 wide, where the longer Russian
// texts must still fit (the tester fails on an overflow it is not told of). A markup error in a
// Russian branch falls back or logs, so the test watches the log too.
TEST_F(SampleDocumentsTest, SampleDocumentsSpeakRussianInARussianWindow)
{
    struct Case {
        const char* document;
        std::vector<QString> russian;
        std::vector<QString> english;
        std::vector<QString> data;
        QString tapped;
        std::vector<QString> russianAfterTap;
    };
    const Case cases[] = {
        {"spec_handoff.quorl",
         {u"Инспектор"_qs, u"Скопировать CSS"_qs, u"✓ Готово к передаче"_qs, u"Поделиться"_qs,
          u"Дизайн со скоростью мысли"_qs, u"РАЗМЕР · ПОЛОЖЕНИЕ"_qs, u"Интерлиньяж"_qs,
          u"Скачать спецификацию"_qs},
         {u"Inspector"_qs, u"Copy CSS"_qs, u"✓ Ready for handoff"_qs, u"Share link"_qs,
          u"Design at the speed of thought"_qs, u"SIZE · POSITION"_qs, u"Line height"_qs,
          u"Download spec"_qs},
         {u"Heading · H1"_qs, u"0 0 8px · --sp-2 · 8px"_qs, u"Starter"_qs, u"W3C JSON"_qs},
         u"Скопировать CSS"_qs,
         {u"✓ CSS скопирован в буфер"_qs}},
        {"output_theme.quorl",
         {u"Тема вывода"_qs, u"ВАРИАНТ ТЕМЫ"_qs, u"Светлая"_qs, u"Системная"_qs, u"Выкл"_qs,
          u"Все метрики в одном месте"_qs, u"Активные пользователи"_qs, u"Без лимитов"_qs,
          u"Применить ко всем экранам"_qs},
         {u"Output Theme"_qs, u"THEME VARIANT"_qs, u"Light"_qs, u"System"_qs, u"Off"_qs,
          u"All your metrics, beautifully organized"_qs, u"Active users"_qs, u"Unlimited"_qs,
          u"Apply to all screens"_qs},
         {u"Acme Dashboard · v3"_qs, u"3 480"_qs, u"Brand Kit"_qs},
         u"Применить ко всем экранам"_qs,
         {u"✓ Светлая применена ко всем экранам"_qs}},
        {"style_library.quorl",
         {u"Библиотека стилей"_qs, u"0 рецептов"_qs, u"Сохранить текущий стиль как рецепт"_qs,
          u"Перейти к Brand Kits"_qs, u"Все"_qs, u"Все стили"_qs, u"Брутальный"_qs},
         {u"Style Library"_qs, u"0 recipes"_qs, u"Save current style as recipe"_qs,
          u"Go to Brand Kits"_qs, u"All"_qs, u"All styles"_qs, u"Bold"_qs},
         {u"QUORL"_qs},
         u"Сохранить текущий стиль как рецепт"_qs,
         {u"Сохранить стиль как рецепт"_qs, u"Только я"_qs, u"Сохранить рецепт"_qs}},
        {"version_history.quorl",
         {u"История версий"_qs, u"Именованные"_qs, u"Превью"_qs, u"Сравнить"_qs,
          u"Восстановить эту версию"_qs},
         {u"Version history"_qs, u"Named"_qs, u"Preview"_qs, u"Compare"_qs,
          u"Restore this version"_qs},
         {u"· 0"_qs},
         u"Сравнить"_qs,
         {u"Откуда"_qs, u"+0 добавлено"_qs, u"Изменения"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // A new screen for each document: the surface that showed the previous one would keep it.
        tester.pumpView(tk::make<tk::Text>({.data = u""_qs}));
        // The warnings and errors of every tag.
        const LogCapture problems({}, LogLevel::Warning);
        show(sampleChromeDocument(c.document), tk::Size{1048, 744},
             {{u"language"_qs, Value(u"ru"_qs)}});
        for (const QString& text : c.russian)
            EXPECT_TRUE(shows(text)) << text.toStdString();
        for (const QString& text : c.english)
            EXPECT_FALSE(shows(text)) << text.toStdString();
        for (const QString& text : c.data)
            EXPECT_TRUE(shows(text)) << text.toStdString();
        tap(c.tapped);
        for (const QString& text : c.russianAfterTap)
            EXPECT_TRUE(shows(text)) << text.toStdString();
        EXPECT_EQ(problems.lines(), QStringList{});
    }
    EXPECT_TRUE(actions.isEmpty());
}

// ProjectVersionsData, StyleRecipesData and ImageGalleryData publish their empty values and show
// their ready child, never the loading one; an unbound output is skipped.
TEST_F(SampleDocumentsTest, EmptyDataElementsPublishEmptyValuesAndAreReady)
{
    show(u"@items: [1]\n@count: 5\n@cats: [1]\n@query: 'x'\n@loading: true\n@error: 'e'\n"
         "Column\n"
         "  ProjectVersionsData items:@items count:@count\n"
         "    Text 'loading' id:'loading'\n"
         "    Text {'versions ' + count + ' ' + length(items)} id:'ready'\n"
         "  StyleRecipesData count:@recipes\n"
         "    Text {'recipes ' + recipes}\n"
         "  ImageGalleryData categories:@cats query:@query loading:@loading error:@error\n"
         "    Text {'gallery ' + length(cats) + query + loading + (error == null)}\n"_qs);
    EXPECT_TRUE(shows(u"versions 0 0"_qs));
    EXPECT_FALSE(shows(u"loading"_qs));
    EXPECT_TRUE(shows(u"recipes 0"_qs));
    EXPECT_TRUE(shows(u"gallery 0falsetrue"_qs));
}

} // namespace
} // namespace quorl::testing
