/*
 * Parses a screen's markup, renders it inside the editor's own view tree and reports the laid-out
 * elements as inspector nodes. parse() installs the new root, or an error to show, and then starts
 * a series of timed collects. Each collect waits for a frame, reads the boxes under the keyed
 * boundary and calls onTree only when the result's signature has changed. Rendering goes through a
 * runtime scope, either the host's, named by scopeId, or one that this state registers and later
 * removes.
 */
#include "visual_edit/in_process_artboard.h"

#include "design_tokens/quorl_editor_theme.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "engine/timer.h"
#include "render/ambient_scope.h"
#include "render/element_register.h"
#include "render/inspector/screen_facts.h"
#include "render/inspector_tag.h"
#include "render/quorl_builder.h"
#include "render/runtime_scope.h"
#include "render/scope_views.h"

#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace quorl {

using tk::make;

namespace {

// Renders tags for the screen facts and highlights nothing.
class EditInspectorRegistry final : public QuorlInspectorRegistry {
public:
    void registerBox(const std::shared_ptr<QuorlElement>&, tk::RenderBox&, bool) override {}
    void unregisterBox(tk::RenderBox&) override {}
    std::uint32_t highlightColorFor(const QuorlElement&) const override { return 0; }
};

constexpr int kCollectDelaysMs[] = {0, 120, 300, 600, 1000, 1600};

// Numbers count up from 1 and are not reused, so artboards that make their own scope do not
// replace one another in the register.
int nextScopeNumber()
{
    static int counter = 0;
    return ++counter;
}

class InProcessArtboardState final : public tk::State<InProcessArtboard> {
public:
    void initState() override
    {
        m_boundary = tk::globalKey(QStringLiteral("artboard"));
        if (view().props().scopeId) {
            m_scopeId = *view().props().scopeId;
            // The host registered this scope, so dispose() must leave it in place.
            m_ownScope = false;
            (void)parse();
            return;
        }
        m_scopeId = QStringLiteral("artboard-") + QString::number(nextScopeNumber());
        auto scope = std::make_shared<QuorlRuntimeScope>();
        scope->id = m_scopeId;
        scope->passThroughUnknownElements = true;
        scope->inspector = std::make_shared<EditInspectorRegistry>();
        // Registered before parsing, because the parsed root is given this scope id and is built
        // against it.
        QuorlRegister::scopes().insert(m_scopeId, std::move(scope));
        (void)parse();
    }

    void didUpdateView(const tk::View& oldView) override
    {
        const auto& old = static_cast<const InProcessArtboard&>(oldView).props();
        const auto& now = view().props();
        // These props change the parsed tree itself. Brightness and locale leave it alone but can
        // move or resize what it renders, so they only collect again; a parse does so anyway.
        if (old.source != now.source || old.path != now.path || old.pin != now.pin)
            (void)parse();
        else if (old.brightness != now.brightness || old.locale != now.locale)
            scheduleCollects();
    }

    void dispose() override
    {
        // Pending timers hold a pointer to this state, so they are dropped first.
        m_timers.clear();
        if (m_ownScope)
            QuorlRegister::scopes().remove(m_scopeId);
    }

    tk::ViewPtr build(tk::BuildContext& context) override
    {
        if (m_error) {
            const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
            return make<tk::Container>(
                {.padding = tk::EdgeInsets::all(12),
                 .color = colors.errorSoft,
                 .child = make<tk::Text>(
                     {.data = *m_error, .style = tk::TextStyle{.color = colors.error, .fontSize = 11}})});
        }
        // No root and no error means that the first parse is still waiting for its imports. On
        // later parses the previous design stays up until the new result is in.
        if (!m_root)
            return make<tk::SizedBox>({.width = 0, .height = 0});
        return make<tk::RepaintBoundary>(
            {.key = m_boundary,
             .child = make<QuorlDesignSurface>({.child = make<QuorlBuilder>({.root = m_root})})});
    }

private:
    // With an import loader the parse can suspend, and several may then overlap; without one it
    // runs through with no await. Both paths meet in the setState() below, which replaces root and
    // error together.
    Task<> parse()
    {
        const std::uint64_t generation = ++m_generation;
        // Copied before any await, since the view and its props may be replaced while the parse is
        // suspended.
        const QString source = view().props().source;
        const QString path = view().props().path;
        std::shared_ptr<QuorlRootElement> root;
        std::optional<QString> error;
        if (const auto& loader = view().props().importLoader) {
            // Held in a local of this coroutine: the lambda's own coroutine reads loader through
            // the closure, which therefore has to outlive the loads.
            QuorlElementParser::AsyncImportLoader load =
                [loader](QString name) -> QCoro::Task<Result<std::optional<QString>>> {
                auto loading = loader(name);
                std::optional<QString> text = co_await std::move(loading);
                co_return text;
            };
            tk::StateAnchor alive = anchor();
            auto parsing = QuorlElementParser::asyncFromString(source, path, load);
            Result<std::shared_ptr<QuorlRootElement>> parsed = co_await std::move(parsing);
            // The mounted check comes first, as the state may be gone after the await. The
            // generation then drops outdated results: if the source changes while parse 1 waits,
            // parse 2 raises m_generation to 2, and parse 1 resumes with 1 and leaves.
            if (!alive.mounted() || generation != m_generation)
                co_return;
            if (parsed)
                root = *parsed;
            else
                error = parsed.error().message;
        } else {
            QuorlParseOptions options;
            options.sourcePath = path;
            root = QuorlElementParser::fromString(source, options);
            if (!root)
                error = QStringLiteral("The markup could not be read");
        }
        setState([&] {
            if (root) {
                // Scope, name resolver and pins are applied before the root is stored, so no build
                // sees it half prepared. Pins go onto a freshly parsed root, which is why a
                // changed pin parses again.
                root->setScopeId(m_scopeId);
                resolveNamesInScope(*root);
                if (const std::optional<ArtboardPin>& pin = view().props().pin)
                    applyVariantPins(*root, pin->pins);
                m_root = std::move(root);
                m_error.reset();
            } else {
                m_root.reset();
                m_error = error;
            }
            // Forces the next collect to report even if names and geometry match the last tree,
            // because source positions may have moved.
            m_signature.reset();
        });
        scheduleCollects();
    }

    // A host's scope answers the names of the screen from its ambient (its theme and strings).
    void resolveNamesInScope(QuorlRootElement& root) const
    {
        const std::shared_ptr<QuorlRuntimeScope> scope = m_ownScope ? nullptr : quorlScopeOf(m_scopeId);
        if (!scope || !scope->ambient)
            return;
        // The root holds the ambient only weakly and does not prolong its life; once the host has
        // released it, names resolve to an empty Value.
        root.setVariableResolver([weak = std::weak_ptr<QuorlAmbientScope>(scope->ambient)](
                                     const QString& name) {
            const std::shared_ptr<QuorlAmbientScope> live = weak.lock();
            return live ? live->resolve(name) : Value();
        });
    }

    void scheduleCollects()
    {
        // Restarts the series, so quick successive edits do not pile up timers.
        m_timers.clear();
        for (int delay : kCollectDelaysMs)
            m_timers.push_back(Timer::singleShot(Duration::fromMilliseconds(delay), [this] {
                if (mounted())
                    postFrame([this] { collect(); });
            }));
        // A frame makes the first collection happen soon after the build.
        setState();
    }

    // Does nothing while the design is not yet built, attached and laid out; a later timer in the
    // series tries again.
    void collect()
    {
        if (!mounted() || !m_root)
            return;
        tk::Element* element = context().binding().buildOwner().elementForGlobalKey(m_boundary);
        if (!element)
            return;
        const tk::RenderObject* object = element->findRenderObject();
        const auto* box = dynamic_cast<const tk::RenderBox*>(object);
        if (!box || !box->attached() || !box->hasSize())
            return;
        const std::vector<ScreenNode> facts = collectScreenFacts(*box);
        std::vector<InspectorTreeNode> nodes;
        // Folds the board size and each node's name and rounded rectangle into one number.
        // Multiplying by 31 at each step makes the order of the nodes count too.
        std::size_t signature = qHash(box->size().width) ^ (qHash(box->size().height) << 1);
        for (const ScreenNode& fact : facts) {
            // Elements without a rectangle are left out, but the others keep the index from the
            // facts, so ids can have gaps: without index 1, e0 is followed by e2.
            if (!fact.rect)
                continue;
            InspectorTreeNode node;
            node.id = QStringLiteral("e") + QString::number(fact.index);
            node.name = fact.element && fact.element->hasName() ? fact.element->name()
                                                                : QStringLiteral("?");
            node.depth = fact.depth;
            // Rounding before hashing keeps tiny layout differences from counting as changes:
            // 10.01 and 10.04 both become 10.
            node.left = roundToTenth(fact.rect->left);
            node.top = roundToTenth(fact.rect->top);
            node.width = roundToTenth(fact.rect->width());
            node.height = roundToTenth(fact.rect->height());
            node.source = sourceOf(fact.element.get());
            if (fact.tag) {
                const std::optional<ScreenText> text = screenTextOf(*fact.tag);
                if (text && !text->text.isEmpty())
                    node.resolvedText = text->text;
            }
            node.nonVisual = fact.nonVisual;
            signature = signature * 31 + (qHash(node.name) ^ qHash(*node.left) ^
                                          (qHash(*node.top) << 1) ^ (qHash(node.width) << 2) ^
                                          (qHash(node.height) << 3));
            nodes.push_back(std::move(node));
        }
        if (m_signature == signature)
            return;
        m_signature = signature;
        if (view().props().onTree)
            view().props().onTree(std::move(nodes), QSizeF(box->size().width, box->size().height));
    }

    // Elements that came from an imported file carry another path and get no source, since their
    // offsets do not refer to this screen's text.
    std::optional<InspectorNodeSource> sourceOf(const QuorlElement* element) const
    {
        if (!element || element->sourceOffset() == QuorlElement::kNoOffset ||
            element->sourcePath() != view().props().path)
            return std::nullopt;
        const LineColumn start = lineColumnAt(view().props().source, element->sourceOffset());
        return InspectorNodeSource{view().props().path, start.line, start.column, {}, {}};
    }

    QString m_scopeId;
    bool m_ownScope = true;
    tk::KeyPtr m_boundary;
    std::shared_ptr<QuorlRootElement> m_root;
    std::optional<QString> m_error;
    std::vector<Timer> m_timers;
    std::optional<std::size_t> m_signature;
    std::uint64_t m_generation = 0;
};

} // namespace

LineColumn lineColumnAt(const QString& text, std::int64_t offset)
{
    const qsizetype at = qsizetype(std::clamp<std::int64_t>(offset, 0, text.size()));
    const QStringView before = QStringView(text).left(at);
    const qsizetype lastBreak = before.lastIndexOf(u'\n');
    return LineColumn{int(before.count(u'\n')) + 1, int(lastBreak < 0 ? at : at - lastBreak - 1)};
}

// Halves round away from zero: 12.25 becomes 12.3 and -0.25 becomes -0.3.
double roundToTenth(double value)
{
    return std::round(value * 10) / 10;
}

TK_DEFINE_VIEW_FACTORY(quorl::InProcessArtboard)

std::unique_ptr<tk::StateBase> InProcessArtboard::createState() const
{
    return std::make_unique<InProcessArtboardState>();
}

} // namespace quorl
