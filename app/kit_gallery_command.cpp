/*
 * Opens a window that shows the editor kit's controls for trying out by hand. runKitGalleryCommand
 * sets up the application, fonts, engine and window, then posts a task that attaches the view
 * tree: theme and texts outside, then the app root, a navigator and the Gallery page. GalleryState
 * holds the controls' values; build hands them down, and a callback writes the new value back and
 * calls setState, so the next build shows it. The values live in that state alone and are not
 * saved.
 */
#include "kit_gallery_command.h"

#include "common/app_logger.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/kit/quorl_kit.h"
#include "editor_ui/kit/quorl_stepper.h"
#include "editor_ui/kit/quorl_swatch_field.h"
#include "editor_ui/kit/submit_on_enter.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/engine_context.h"

#include "toolkit/hosts/window_host.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QGuiApplication>
#include <QLocale>

#include <cstdio>

namespace quorl {

// Named rather than anonymous: the unity build compiles the commands together.
namespace kit_gallery {

// The controls, each over a value the gallery keeps.
class Gallery final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(Gallery)
    explicit Gallery(Props props)
        : tk::StatefulView(props.key)
    {}
    // Defined below GalleryState, because make_unique needs that class complete while GalleryState
    // itself names Gallery as its view.
    std::unique_ptr<tk::StateBase> createState() const override;
};

// The controls are driven from the fields here: a callback that left out the write would have
// build hand out the old value again, and one that left out setState would not ask for a build at
// all.
class GalleryState final : public tk::State<Gallery> {
public:
    // Builds the whole page anew from the current fields. The callbacks capture this, so the state
    // has to outlive the controls that hold them.
    tk::ViewPtr build(tk::BuildContext& context) override
    {
        // Looked up through the context, so the gallery takes its colours from the
        // EditorThemeScope put around the tree in runKitGalleryCommand.
        const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
        const auto gap = [](double height) { return tk::make<tk::SizedBox>({.height = height}); };
        // Puts a 12 wide spacer between neighbours but none at the ends: three children become
        // five entries, child, spacer, child, spacer, child.
        const auto across = [](std::vector<tk::ViewPtr> children) {
            std::vector<tk::ViewPtr> spaced;
            for (tk::ViewPtr& child : children) {
                if (!spaced.empty())
                    spaced.push_back(tk::make<tk::SizedBox>({.width = 12}));
                spaced.push_back(std::move(child));
            }
            return tk::make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                      .crossAxisAlignment = tk::CrossAxisAlignment::center,
                                      .children = std::move(spaced)});
        };
        tk::TextStyle noteStyle;
        noteStyle.color = colors.textMuted;
        noteStyle.fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily);
        noteStyle.fontSize = 12.0;
        // The tree puts different states next to each other: two buttons share one counter, the
        // button labelled Disabled gets no handler at all, and the chip's long path sits in a box
        // bounded at 220, with an empty box as its trailing view.
        return tk::make<tk::ColoredBox>(
            {.color = colors.backgroundPage,
             .child = tk::make<tk::Padding>(
                 {.padding = tk::EdgeInsets::all(24),
                  .child = tk::make<tk::Column>(
                      {.crossAxisAlignment = tk::CrossAxisAlignment::start,
                       .children = {
                           across(
                               {tk::make<QuorlButton>(
                                    {.label = u"Publish"_qs, .onPressed = [this] { count(); }}),
                                tk::make<QuorlButton>({.label = u"Cancel"_qs,
                                                       .onPressed = [this] { count(); },
                                                       .variant = QuorlButtonVariant::secondary}),
                                tk::make<QuorlButton>({.label = u"Disabled"_qs}),
                                tk::make<QuorlIconButton>({.icon = tk::IconData::lucide(0xe0f5),
                                                           .onPressed =
                                                               [this] {
                                                                   // Flips the value that build passes as active; it
                                                                   // starts true, so the first press turns it off.
                                                                   m_iconActive = !m_iconActive;
                                                                   setState();
                                                               },
                                                           .active = m_iconActive,
                                                           .tooltip = u"Home"_qs}),
                                tk::make<tk::Text>({.data = u"pressed %1 times"_qs.arg(m_presses),
                                                    .style = noteStyle})}),
                           gap(16),
                           tk::make<QuorlToggle>({.key = tk::valueKey(Value(u"gallery:toggle"_qs)),
                                                  .value = m_toggle,
                                                  .onChanged =
                                                      [this](bool value) {
                                                          m_toggle = value;
                                                          setState();
                                                      },
                                                  .width = 52,
                                                  .height = 30}),
                           gap(16),
                           across({tk::make<QuorlStepper>({.value = m_number,
                                                           .onChanged =
                                                               [this](double value) {
                                                                   // The stepper is told its range, 0 to 100 in steps
                                                                   // of 0.5, so the value is stored here without
                                                                   // another check.
                                                                   m_number = value;
                                                                   setState();
                                                               },
                                                           .min = 0,
                                                           .max = 100,
                                                           .step = 0.5,
                                                           .decimals = 1,
                                                           .suffix = u"px"_qs,
                                                           .width = 140}),
                                   tk::make<QuorlSwatchField>({.value = m_colour,
                                                               .onChanged =
                                                                   [this](const QString& colour) {
                                                                       // Kept as the text the field reports, the same form
                                                                       // it takes as its value.
                                                                       m_colour = colour;
                                                                       setState();
                                                                   }})}),
                           gap(16),
                           tk::make<tk::SizedBox>({.width = 330,
                                                   .child = tk::make<QuorlSegmentedControl>(
                                                       {.options = {{u"Source"_qs, Value(0)},
                                                                    {u"Preview"_qs, Value(1)},
                                                                    {u"Subtitles"_qs, Value(2)}},
                                                        .value = m_segment,
                                                        .onChanged =
                                                            [this](const Value& value) {
                                                                // The value is the one paired with the chosen label,
                                                                // 0, 1 or 2, not the label itself.
                                                                m_segment = value;
                                                                setState();
                                                            }})}),
                           gap(16),
                           tk::make<tk::ConstrainedBox>(
                               {.constraints = tk::BoxConstraints{0, 220, 0, tk::kInfinity},
                                .child = tk::make<QuorlChip>(
                                    {.icon = tk::IconData::lucide(0xe0f5),
                                     .label = u"chrome/components/editor_empty.quorl"_qs,
                                     .trailing = tk::make<tk::SizedBox>({})})}),
                           gap(16),
                           across({submitField(colors),
                                   tk::make<tk::Text>(
                                       {.data = u"submitted: %1"_qs.arg(m_submitted),
                                        .style = noteStyle})}),
                       }})})});
    }

private:
    // A one-line field that Enter submits (Shift+Enter and the keypad's Enter reach the field).
    tk::ViewPtr submitField(const QuorlColors& colors)
    {
        return tk::make<tk::Container>(
            {.padding = tk::EdgeInsets::symmetric(8, 6),
             .decoration = tk::BoxDecoration::make(
                 {.color = colors.backgroundElevated,
                  .border = tk::Border::all({.color = colors.border, .width = 1}),
                  .borderRadius = tk::BorderRadius::circular(6)}),
             .width = 220,
             .child = tk::make<SubmitOnEnter>(
                 {.onSubmit =
                      [this] {
                          // The text has to be read before the field is cleared; the other way
                          // round the submitted text would be empty.
                          m_submitted = m_field.text();
                          m_field.clear();
                          setState();
                      },
                  .child = tk::make<tk::EditableText>(
                      {.controller = &m_field,
                       .style = {.color = colors.textPrimary,
                                 .fontFamily = QString::fromUtf16(kQuorlInterfaceFontFamily),
                                 .fontSize = 12},
                       .cursorColor = colors.primary})})});
    }

    // Shared by the Publish and Cancel buttons, so the text beside them counts presses of both
    // together.
    void count()
    {
        ++m_presses;
        setState();
    }

    int m_presses = 0;
    bool m_iconActive = true;
    bool m_toggle = false;
    double m_number = 12.5;
    QString m_colour = u"#9B8AFB"_qs;
    // Matches the option paired with 1, so Preview is selected at first.
    Value m_segment = Value(1);
    // The field gets this controller by address, so it belongs to the state, which survives
    // rebuilds, and not to build.
    tk::TextEditingController m_field;
    // The last text that Enter submitted; empty until then.
    QString m_submitted;
};

std::unique_ptr<tk::StateBase> Gallery::createState() const
{
    return std::make_unique<GalleryState>();
}

} // namespace kit_gallery

// Returns 2 for a usage error and otherwise what the event loop returns. The locals are destroyed
// in reverse order, the window first, then the engine's scope, then the engine, so the window does
// not outlive the engine it was made with.
int runKitGalleryCommand(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The program's name and "kit" make two; one argument more is a usage error.
    if (app.arguments().size() > 2) {
        std::fputs("usage: quorl kit\n", stderr);
        return 2;
    }
    tk::FontRegistry::instance().ensureBundledFonts();
    EngineContext engine({{}, u"kit"_qs});
    EngineContext::Scope scope(engine);
    initializeAppLogger();
    const EditorLocalizations& texts = resolveEditorLocalizations(QLocale::system().uiLanguages());
    // The same colour the gallery paints behind its controls, so the window does not change colour
    // when the page appears.
    tk::WindowHost window(engine, {.title = u"Quorl - kit"_qs,
                                   .size = {640, 420},
                                   .background = QuorlEditorTheme::dark().colors().backgroundPage});
    // The views are attached in a task handed to the engine, not built here. The task holds texts
    // by reference, which stays valid because this function does not return before app.exec does.
    window.postToEngine([&texts](tk::EngineConnection& connection) {
        // A navigator's page, whose overlay takes the swatch field's picker.
        auto page = std::make_shared<tk::PageRoute>(
            tk::PageRoute::Options{.builder = [](tk::BuildContext&, const tk::AnimationPtr&) {
                return tk::make<kit_gallery::Gallery>({});
            }});
        auto navigator = tk::make<tk::Navigator>({.initialRoutes = {std::move(page)}});
        // The theme and the texts wrap the app root, so the navigator's overlay lies below them
        // too, and what it shows finds both through its context.
        connection.binding().attachRootView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts, .child = tk::make<tk::AppRoot>({.child = navigator})})));
    });
    window.show();
    return app.exec();
}

} // namespace quorl
