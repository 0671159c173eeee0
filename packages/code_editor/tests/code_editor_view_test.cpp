#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "engine/fake_clock.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// The text of the view goldens: indentation with guides, folds, a bracket pair, a selection
// from the end of a line across an empty line, and search matches.
const QString kSample = QString::fromUtf16(uR"sample(Page
  Column
    Text "hello (world)"
      size: 14

    Button "Go"
      onTap: (x) => x
plain line with hello and hello
)sample");

class CodeEditorViewTest : public ::testing::Test {
protected:
    std::shared_ptr<CodeEditorModel> makeModel()
    {
        return std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, {}},
            .measurer =
                std::make_unique<ParagraphLineMeasurer>(editorTextStyle(13, u"monospace"_s)),
            .clipboard = [] { return tk::Binding::current().clipboard(); },
        });
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(1));
        }
    }
    void showEditor(const QuorlEditorTheme& theme, const EditorLocalizations& texts)
    {
        tester.pumpView(EditorThemeScope::wrap(
            theme, tk::make<EditorLocalizationsScope>(
                       {.texts = &texts, .child = tk::make<CodeEditorWidget>({.model = model})})));
        settle();
    }
    void open(const QString& path, const QString& text)
    {
        files.putFile(path, text);
        (void)model->loadFile(path);
        settle();
    }

    tk::ViewTester tester{{.size = {560, 260}}};
    InMemoryEditorFileSystem files;
    std::shared_ptr<CodeEditorModel> model = makeModel();
};

TEST_F(CodeEditorViewTest, RowsMatchTheirGoldensInBothPalettes)
{
    for (const auto* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        model = makeModel();
        showEditor(*theme, EditorLocalizations::english());
        open(u"/p/sample.quorl"_s, kSample);
        EditorDocument& doc = model->document();
        doc.setCursor({2, 17}); // right after the "(" of "(world)"
        model->openSearch();
        model->search()->editQuery(u"hello"_s);
        model->search()->navigateNext();
        doc.setCursors({CursorState::at({2, 17}), {{5, 2}, {3, 14}}});
        model->setFocused(false);
        tester.pump(Duration::fromMilliseconds(16));
        const QString name =
            theme == &QuorlEditorTheme::dark() ? u"code_rows_dark"_s : u"code_rows_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(CODE_EDITOR_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

TEST_F(CodeEditorViewTest, KeysAndInputMethodTextReachTheDocumentThroughTheView)
{
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::russian());
    open(u"/p/typed.txt"_s, u"ab\n"_s);
    ASSERT_TRUE(model->focused()) << "the editor takes the focus when shown";
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::end));
    tester.binding().handleTextInput({.preedit = u"ё"_s});
    settle();
    EXPECT_EQ(model->preedit(), u"ё"_s);
    EXPECT_EQ(model->document().text(), u"ab\n"_s);
    tester.binding().handleTextInput({.commit = u"日本"_s});
    settle();
    EXPECT_EQ(model->document().text(), u"ab日本\n"_s);
    EXPECT_TRUE(model->preedit().isEmpty());
    const tk::TextInputState& state = tester.binding().textInputState();
    EXPECT_TRUE(state.active);
    EXPECT_TRUE(state.multiline);
    EXPECT_FALSE(state.predictive);
    EXPECT_FALSE(state.autoCapitalize);
    EXPECT_GT(state.caretRect.left, model->textLeft());
}

TEST_F(CodeEditorViewTest, ABlinkRepaintsTheCaretLayerAlone)
{
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::english());
    open(u"/p/blink.txt"_s, u"text\n"_s);
    ASSERT_TRUE(model->caretShown());
    const int rebuildsBefore = model->textEmissions();
    tester.pump(Duration::fromMilliseconds(270));
    EXPECT_FALSE(model->caretShown()) << "hidden 265 ms after a reset";
    tester.pump(Duration::fromMilliseconds(530));
    EXPECT_TRUE(model->caretShown());
    EXPECT_EQ(model->textEmissions(), rebuildsBefore) << "a blink is not a document change";
}

} // namespace
} // namespace quorl
