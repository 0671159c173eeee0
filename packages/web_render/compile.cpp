/*
 * Turns one page's element tree into a RenderPlan with HTML, CSS, client script and page metadata.
 * compilePlanRoot mounts the tree and runs the data generators; compileToPlan then compiles
 * elements to nodes, settles the node tree in passes and writes the texts from it. Each element
 * goes through compileElement, which picks a compiler by name and then applies the shared hooks to
 * the node, and children take the same path. The page state in m_page carries what compilers,
 * passes and emitters leave for each other, so their order matters. Scope objects put back the
 * engine hooks changed on the way.
 */
#include "web_render/compile.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/expression_reports.h"
#include "element_parser/expressions/expression_visitor.h"
#include "element_parser/expressions/result_limit.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/functions/builtin_functions.h"
#include "element_parser/functions/expression_namespaces.h"
#include "element_parser/markup/ambient_resolver.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/expansion_budget.h"
#include "element_parser/markup/root_element.h"
#include "web_render/builders/data/data_compilers.h"
#include "web_render/builders/data/data_generators.h"
#include "web_render/builders/lifecycle/lifecycle_slots.h"
#include "web_render/builders/paint/paint_compiler.h"
#include "web_render/builders/view_compilers.h"
#include "web_render/client_lists.h"
#include "web_render/client_script.h"
#include "web_render/css_text_check.h"
#include "web_render/css_value_parser.h"
#include "web_render/document_passes.h"
#include "web_render/effects_builders.h"
#include "web_render/element_params.h"
#include "web_render/element_read.h"
#include "web_render/embed_builder.h"
#include "web_render/font_preload.h"
#include "web_render/html_emitter.h"
#include "web_render/html_text.h"
#include "web_render/icon_web_names.h"
#include "web_render/markdown_anchor.h"
#include "web_render/origin_model.h"
#include "web_render/page_css_blocks.h"
#include "web_render/page_scripts.h"
#include "web_render/page_stylesheet.h"
#include "web_render/service_scripts.h"
#include "web_render/tree_settling.h"
#include "web_render/web_ambient.h"
#include "web_render/web_builder.h"
#include "web_render/web_hint_tags.h"
#include "web_render/web_namespaces.h"
#include "web_render/web_page_state.h"
#include "web_render/web_scripts.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include <utility>

namespace quorl {

namespace {

// A control's wrapper is a plain span; its accessible name belongs to the input inside it, which
// is what a reader focuses (a span may not carry one).
WebNode& labelTarget(WebNode& node, QStringView attribute)
{
    if (attribute != u"aria-label" || node.tag != u"span" || node.attributes.contains(u"role"))
        return node;
    // Only direct children are searched. With no input among them the wrapper itself is returned,
    // as it is for other attributes.
    for (WebNode* child : node.children) {
        if (child && child->tag == u"input")
            return *child;
    }
    return node;
}

using web_params::key;

// ---- Scoped hooks: each puts back what it changed when it ends, also when the compile throws.

// The engine's ambient resolver answers with the web ambient and the namespace stubs.
class AmbientResolverScope {
public:
    // The current resolver is saved in the initialiser list, which runs before the body replaces
    // it.
    explicit AmbientResolverScope(QuorlAmbientResolver::Resolver resolver)
        : m_previous(QuorlAmbientResolver::current())
    {
        QuorlAmbientResolver::set(std::move(resolver));
    }
    ~AmbientResolverScope()
    {
        // An empty previous resolver means that none was set, so the hook is cleared instead of
        // being given an empty function.
        if (m_previous)
            QuorlAmbientResolver::set(std::move(m_previous));
        else
            QuorlAmbientResolver::clear();
    }
    AmbientResolverScope(const AmbientResolverScope&) = delete;
    AmbientResolverScope& operator=(const AmbientResolverScope&) = delete;

private:
    QuorlAmbientResolver::Resolver m_previous;
};

// The markup's `fade` is replaced by its web twin.
class WebFunctionsScope {
public:
    // When no `fade` is registered, the saved pointer stays null: nothing is wrapped here and the
    // destructor has nothing to register again.
    WebFunctionsScope()
        : m_markupFade(QuorlExpressionContext::getFunction(QStringLiteral("fade")))
    {
        if (m_markupFade)
            QuorlExpressionContext::registerFunction(
                std::make_shared<WebFadeFunction>(m_markupFade));
    }
    ~WebFunctionsScope()
    {
        if (m_markupFade)
            QuorlExpressionContext::registerFunction(m_markupFade);
    }
    WebFunctionsScope(const WebFunctionsScope&) = delete;
    WebFunctionsScope& operator=(const WebFunctionsScope&) = delete;

private:
    std::shared_ptr<const QuorlExpressionFunction> m_markupFade;
};

// The degrade listener collects refused results and passes every report on.
class RefusalHearingScope {
public:
    // The listener keeps a reference to the list, so the list must outlive the scope.
    explicit RefusalHearingScope(QStringList& refusals)
        : m_previous(QuorlExpressionContext::onDegrade())
    {
        QuorlExpressionContext::setOnDegrade(
            [&refusals, previous = m_previous](const QuorlExpressionDegradeWarning& warning) {
                if (QuorlResultLimit::isRefusal(warning.reason)) {
                    const QString text = warning.reason + QStringLiteral(" (in `{") +
                                         warning.expression + QStringLiteral("}`)");
                    // One expression can be evaluated for many elements; its refusal is listed
                    // once. The check also serves nested scopes over the same list: the inner
                    // listener appends the text, then calls the outer one, which finds it there.
                    if (!refusals.contains(text))
                        refusals.append(text);
                }
                // The listener that was active before hears each report, refusal or not, so this
                // scope takes nothing away from it.
                if (previous)
                    previous(warning);
            });
    }
    ~RefusalHearingScope() { QuorlExpressionContext::setOnDegrade(std::move(m_previous)); }
    RefusalHearingScope(const RefusalHearingScope&) = delete;
    RefusalHearingScope& operator=(const RefusalHearingScope&) = delete;

private:
    QuorlExpressionContext::DegradeHook m_previous;
};

// ---- Element tables

// The elements whose children must show.
const QSet<QString>& compositeNames()
{
    // compileElement warns about an empty render for these names when the element has children but
    // its node shows nothing. A name that is not listed only goes without that warning; its
    // compilation does not change.
    static const QSet<QString> names = {
        QStringLiteral("ListView.builder"),
        QStringLiteral("GridView.builder"),
        QStringLiteral("QuorlScroll"),
        QStringLiteral("CustomScrollView"),
        QStringLiteral("SliverList"),
        QStringLiteral("SliverList.builder"),
        QStringLiteral("SliverGrid"),
        QStringLiteral("SliverGrid.builder"),
        QStringLiteral("SliverAppBar"),
        QStringLiteral("SnackBar"),
        QStringLiteral("PageView"),
        QStringLiteral("CupertinoListSection"),
        QStringLiteral("CupertinoListTile"),
        QStringLiteral("CupertinoNavigationBar"),
        QStringLiteral("CupertinoPageScaffold"),
        QStringLiteral("CupertinoAlertDialog"),
        QStringLiteral("CupertinoActionSheet"),
        QStringLiteral("CupertinoPicker"),
        QStringLiteral("CupertinoDatePicker"),
        QStringLiteral("DataTable"),
        QStringLiteral("TabBar"),
        QStringLiteral("TabBarView"),
        QStringLiteral("DropdownButton"),
        QStringLiteral("DropdownMenu"),
        QStringLiteral("ExpansionTile"),
        QStringLiteral("Stepper"),
        QStringLiteral("MaterialBanner"),
        QStringLiteral("SegmentedButton"),
        QStringLiteral("ToggleButtons"),
        QStringLiteral("AlertDialog"),
        QStringLiteral("SimpleDialog"),
        QStringLiteral("AppBar"),
        QStringLiteral("BottomNavigationBar"),
        QStringLiteral("NavigationBar"),
        QStringLiteral("ListTile"),
        QStringLiteral("SwitchListTile"),
        QStringLiteral("CheckboxListTile"),
        QStringLiteral("RadioListTile"),
        QStringLiteral("Chip"),
        QStringLiteral("ActionChip"),
        QStringLiteral("ChoiceChip"),
        QStringLiteral("FilterChip"),
        QStringLiteral("InputChip"),
    };
    return names;
}

bool isVisibleTag(const QString& tag)
{
    // These tags draw something without text or child nodes, so hasVisibleContent accepts them by
    // tag alone.
    return tag == u"img" || tag == u"input" || tag == u"textarea" || tag == u"select";
}

// An address that leaves the site: one with a host, or a mail or phone address, which the
// visitor's own handler opens.
bool isExternal(const QString& target)
{
    // "//host/page" counts as leaving the site too, while "#prices", "/shop" and "shop" stay
    // inside it.
    return target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("//")) ||
           target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive);
}

QString absolute(const QString& target)
{
    // "shop" becomes "/shop". Fragments and external addresses must be sorted out before the call,
    // as applyNavigationLink does, or they would get a slash in front as well.
    return target.startsWith(u'/') ? target : u'/' + target;
}

// The build-time truth of a value: a bool itself, anything else only the text "true".
bool truthy(const Value& value)
{
    // So true and the text "true" hold, while the number 1 and the text "yes" do not.
    // droppedByCondition and bindCondition both decide with this rule.
    if (value.isBool())
        return value.toBool();
    return valueToText(value) == u"true";
}

// Finds the literal target of the first navigator.show call of a tap handler.
class NavigatorCalls final : public ExpressionVisitor<std::optional<QString>> {
public:
    using Result = std::optional<QString>;

    // Results travel from the arguments up to call. Only a text literal carries a value, so an
    // address that is computed reaches call as an empty result and never becomes a link target.
    Result literal(const Value& value) override
    {
        return value.isString() ? Result(value.toString()) : std::nullopt;
    }
    // Reading, indexing, calculating and joining texts change nothing on the page, so these visits
    // leave doesMore as it is.
    Result readVariable(const std::shared_ptr<QuorlSubscribeVariable>&) override { return {}; }
    Result argument(const QString&) override { return {}; }
    Result increment(const std::shared_ptr<QuorlSubscribeVariable>&) override
    {
        // A change to a variable would be lost if the handler were replaced by a plain link.
        doesMore = true;
        return {};
    }
    Result decrement(const std::shared_ptr<QuorlSubscribeVariable>&) override
    {
        doesMore = true;
        return {};
    }
    Result assign(const std::shared_ptr<QuorlSubscribeVariable>&, Result) override
    {
        doesMore = true;
        return {};
    }
    // The branches were visited to produce these arguments, so a navigator.show inside one may
    // have set the target already. The flag set here is what still keeps the handler from becoming
    // a link.
    Result conditional(Result, Result, Result) override
    {
        // A navigation under a condition is no plain link.
        doesMore = true;
        return {};
    }
    Result subscript(Result, Result) override { return {}; }
    Result binary(ExprBinaryOp, Result, Result) override { return {}; }
    Result call(const QString& name, std::vector<Result> positional, Named) override
    {
        // Only the first navigator.show with a literal address gives the target; a second one, one
        // with a computed address or another call counts as further work. A handler that shows
        // "/shop" and then calls something else ends with target "/shop" and doesMore true, and
        // applyNavigationLink leaves it a handler.
        if (name == u"navigator.show" && !target && !positional.empty() && positional.front())
            target = positional.front();
        else
            doesMore = true;
        return {};
    }
    Result templateString(std::optional<Result>) override { return {}; }
    // A construct the visitor cannot judge counts as further work, so the handler is kept rather
    // than dropped in favour of a link.
    Result unsupported(const QString&) override
    {
        doesMore = true;
        return {};
    }

    std::optional<QString> target;
    // The handler does something besides going to the target.
    bool doesMore = false;
};

} // namespace

// ---- Construction

WebCompiler::WebCompiler(WebCompilerOptions options)
    : m_options(std::move(options))
    , m_register(WebRegister::defaults())
    , m_consentAnalytics(QuorlSubscribeVariable::create(Value(false)))
    , m_consentMarketing(QuorlSubscribeVariable::create(Value(false)))
    , m_page(std::make_unique<WebPageState>())
{
    registerBuiltinExpressionFunctions();
    m_consentStub = std::make_shared<ValueMap>();
    m_consentStub->insert(Value(u"necessary"), Value(true));
    // The map holds the variables themselves and not their present values, so an expression that
    // reads `consent.analytics` can follow the variable. The same two objects go to the client
    // script, which has to recognise them. Both start as false.
    m_consentStub->insert(Value(u"analytics"), Value(HostRef(m_consentAnalytics)));
    m_consentStub->insert(Value(u"marketing"), Value(HostRef(m_consentMarketing)));
    // The namespace's callable names join the three flags in one map, because the ambient resolver
    // gets a single stub for `consent`.
    const MapRef consentMethods = webNamespaceStub(QStringLiteral("consent"));
    for (const auto& [method, callName] : *consentMethods)
        m_consentStub->insert(method, callName);
}

// Destroying m_page needs the complete WebPageState type, which is included above.
WebCompiler::~WebCompiler() = default;

// ---- Entries

Result<RenderPlan> WebCompiler::compilePlanRoot(const std::shared_ptr<QuorlRootElement>& root)
{
    if (!root)
        return tl::unexpected(Error(QStringLiteral("web.compile"), QStringLiteral("no page")));
    // Stays in place until the function returns, as expressions are evaluated while mounting, in
    // the generators and again during the compile. compileToPlan installs no resolver of its own.
    AmbientResolverScope resolver(makeWebAmbientResolver(m_options.ambient, m_consentStub));
    GeneratorRunner generators(m_options.dataLoader, m_options.clock);
    {
        // The block closes before compileToPlan opens a scope of its own. With both open, the
        // second one would find the web twin registered and wrap that instead of the markup's
        // `fade`.
        WebFunctionsScope webFunctions;
        // The page starts with an empty list. Refusals heard while mounting stay in it until
        // compileToPlanInner turns them into warnings.
        m_refusals.clear();
        if (Result<void> mounted = mountTree(root); !mounted)
            return tl::unexpected(mounted.error());
        // An evaluation failure becomes an error result here. Other exceptions pass through to the
        // caller, and the scope objects still put their hooks back on the way out.
        try {
            generators.run(*root);
        } catch (const WebEvaluationFailure& failure) {
            m_refusals.clear();
            return tl::unexpected(failure.error);
        }
    }
    // The published data ends up in the plan unchanged, while the filters go into the page state
    // for the browser side.
    return compileToPlan(root, generators.published(), generators.clientFilters());
}

Result<void> WebCompiler::mountTree(const std::shared_ptr<QuorlRootElement>& root)
{
    // The refusals heard so far stay: a tree mounted in the middle of a page compile (a template
    // instance) must not drop the warnings of the elements compiled before it.
    RefusalHearingScope hearing(m_refusals);
    return mountTreeHeard(*root);
}

Result<RenderPlan> WebCompiler::compileToPlan(const std::shared_ptr<QuorlRootElement>& root,
                                              const ValueMap& data,
                                              std::vector<ClientFilter> clientFilters)
{
    if (!root)
        return tl::unexpected(Error(QStringLiteral("web.compile"), QStringLiteral("no page")));
    // The scopes last until the plan is complete and not only while elements compile: the HTML
    // emitter still evaluates expressions and must see the web `fade`.
    WebFunctionsScope webFunctions;
    RefusalHearingScope hearing(m_refusals);
    WebAssetHooks hooks;
    hooks.readAssetText = m_options.readAssetText;
    hooks.readAssetHead = m_options.readAssetHead;
    hooks.onAssetUrl = m_options.onAssetUrl;
    hooks.onAssetProbe = m_options.onAssetProbe;
    // The callbacks capture this compiler and are used while the assets scope below is alive,
    // which ends with this function.
    hooks.onUnsafeCss = [this](const QString& text) { warnUnsafeCss(text); };
    hooks.onMissingPicture = [this](const QString& message) {
        warn(web_warning::unsupportedValue, message);
    };
    hooks.highlighter = m_options.highlighter;
    // Each page starts its own count instead of running on from the page compiled before it.
    hooks.codeBlockCounter = 0;
    // Without an ambient the locale is absent, for which WebCodeWords::of gives the English words.
    hooks.codeLocale = m_options.ambient ? m_options.ambient->locale() : std::nullopt;
    WebAssetHooksScope assets(std::move(hooks));
    try {
        return compileToPlanInner(root, data, std::move(clientFilters));
    } catch (const WebEvaluationFailure& failure) {
        // On the normal path compileToPlanInner puts the seeded variables back itself, just before
        // the script is written. An exception can leave that line unreached, and the variables
        // would then keep the values of the widest layout.
        restoreSizeSeeds();
        // compileToPlan does not empty the list when it starts, so refusals left here would appear
        // as warnings of the next page compiled through it.
        m_refusals.clear();
        return tl::unexpected(failure.error);
    } catch (...) {
        // Other exceptions are no compile result: the variables are restored and the exception
        // goes on to the caller.
        restoreSizeSeeds();
        throw;
    }
}

RenderPlan WebCompiler::compileToPlanInner(const std::shared_ptr<QuorlRootElement>& root,
                                           const ValueMap& data,
                                           std::vector<ClientFilter> clientFilters)
{
    // 1. A fresh page state.
    m_page = std::make_unique<WebPageState>();
    // Valid until the next compile replaces m_page; nothing that outlives this call may keep the
    // reference.
    WebPageState& page = *m_page;
    page.data.clientFilters = std::move(clientFilters);
    page.recordSchemaJs = recordSchemaLiteral(m_options.recordSchema.get());
    if (m_options.captcha)
        page.captchaConfigJs = scriptSafeJson(m_options.captcha->toJs());
    page.captchaScript = m_options.vendors.captchaScript;
    if (m_options.ambient && m_options.ambient->locale())
        page.captchaLanguage = *m_options.ambient->locale();

    // 2. The top-level elements, macro definitions and imports left out.
    std::vector<WebNode*> topLevel;
    for (const QuorlElementRef& element : root->childElements()) {
        if (element->kind() == QuorlElementKind::Macros ||
            element->kind() == QuorlElementKind::Import)
            continue;
        // A Repeat gives any number of nodes, which the single return value of compileElement
        // cannot carry. It is therefore unfolded here and in compileChildren, before the normal
        // path.
        if (element->hasName() && element->name() == u"Repeat") {
            const std::vector<WebNode*> copies = expandRepeat(*element);
            topLevel.insert(topLevel.end(), copies.begin(), copies.end());
            continue;
        }
        // Null is an ordinary answer: a condition that is false at build time, a Script or an
        // unsupported name gives no node.
        if (WebNode* node = compileElement(*element))
            topLevel.push_back(node);
    }

    // The consent banner, when something on the page waits for consent and no Consent element
    // gave one.
    addConsentBannerWhenNeeded(topLevel);

    // 3. The root node.
    WebNode* rootNode = nullptr;
    // A single node serves as the root itself. With several nodes, or with none, a div holds them,
    // so an empty page has a root too and the passes below need no null check.
    if (topLevel.size() == 1) {
        rootNode = topLevel.front();
    } else {
        rootNode = page.nodes->make(QStringLiteral("div"));
        rootNode->children = topLevel;
    }

    // Markdown heading ids made unique before any other pass reads ids.
    settleMarkdownAnchors(*rootNode);

    // The one box that scrolls the page becomes the document's own scroll.
    if (settleDocumentScroller(*rootNode)) {
        warn(web_warning::innerPageScroller,
             QStringLiteral("Скроллер страницы обёрнут в Positioned и выведен из потока: документ "
                            "не прокручивается, прокрутка досталась коробке внутри него — липкая "
                            "шапка уедет, наблюдатели видимости молчат. Снимите обёртку: скроллер "
                            "обязан быть непозиционированным ребёнком своего Stack."));
    }

    // 4. Where each page variable lives; then what the page settles at build time, and where
    // each binding takes effect (ids numbered from r0 in document order).
    OriginModel origins = analyzeOrigins(*root, *rootNode);
    // The data services and sensors first: a list over fetched data is a client list.
    resolveDataServices(*this, origins);
    resolveServices(origins);
    resolveConsent(origins);
    resolveSizeClients(origins);
    resolveClientLists(*this, origins);
    resolveAnimatedNumbers(origins);
    resolveSwitchers(page, origins);
    settleBuildTimeConditions(*rootNode, origins, page);
    // What CSS can carry of the style bindings leaves the page script.
    hoistStyles(*rootNode, origins);
    normalizeBorders(*rootNode);
    // The counter sits in the page state because both the placing of bindings and the later HTML
    // emitter number nodes from it.
    page.nextNodeId = 0;
    IdGen ids(page.nextNodeId);
    place(*rootNode, origins, ids, page.addressedNodes);

    // Whatever the passes after the elements added to the tree is checked as well, before any of
    // it is written into a rule.
    QSet<const WebNode*> checkedAgain;
    // Starts from an empty set and not from the page's cssChecked, which already holds nodes that
    // compileElement looked at. With that set, a style which a pass has since added to one of them
    // would go unchecked.
    dropUnsafeDeclarations(*rootNode, checkedAgain,
                           [this](const QString& text) { warnUnsafeCss(text); });

    // 5. Stylesheets: the theme's variables in the base, the root's sizing and background in the
    // page's own rules.
    QString baseCss;
    QString pageCss;
    // Taken before the sizes are overwritten below; both the grid rule and the stretching of the
    // root depend on it.
    const bool bothSizes =
        rootNode->styles.contains(u"width") && rootNode->styles.contains(u"height");
    if (rootNode->fillsWidth || rootNode->fillsHeight || bothSizes) {
        // The root is as wide as the window, never as wide as its widest content: one column
        // that may not grow past the viewport.
        pageCss += QStringLiteral("html, body { height: 100%; } body { display: grid; "
                                  "grid-template-columns: minmax(0, 1fr); place-items: stretch; }\n");
    }
    // A root with both sizes, say 360px by 640px, is stretched to the window. A root with only one
    // of them keeps it.
    if (bothSizes) {
        rootNode->styles.set(key(u"width"), QStringLiteral("100%"));
        rootNode->styles.set(key(u"height"), QStringLiteral("100%"));
    }
    // A scroll view that never scrolls stops the document from scrolling; one whose physics
    // follows a variable does so while the page script sets the lock class.
    if (page.noDocumentScroll)
        pageCss += QStringLiteral("html, body { overflow: hidden; }\n");
    else if (page.scrollLock)
        pageCss += QStringLiteral("html.rlock, html.rlock body { overflow: hidden; }\n");
    // The reset goes first and the theme's variables follow it; which of the reset's rules and the
    // scheme's roles they hold is known once the page is written.
    // Rows the page script renders carry icons the page's own tree may not show yet.
    const auto withClientRows = [this](WebNode* root) {
        // The extra div lets one walk cover the page tree and the rows of client lists. It never
        // becomes the page's root: it only lists the root as a child and leaves the root's own
        // children as they are.
        WebNode* scope = m_page->nodes->make(QStringLiteral("div"));
        scope->children.push_back(root);
        for (const WebClientList& list : m_page->clientLists) {
            if (list.itemNode)
                scope->children.push_back(list.itemNode);
        }
        return scope;
    };
    // The icon fonts of the sets the page uses.
    if (const QSet<QString> iconSets = iconSetsIn(*withClientRows(rootNode));
        !iconSets.isEmpty()) {
        baseCss += IconWebNames::iconCss(m_options.ambient ? m_options.ambient->iconSets()
                                                           : std::vector<IconWebSet>(),
                                         iconSets);
    }
    // A plain colour is repeated on the body, so that space the root leaves free looks the same. A
    // gradient or picture stays with the root alone, as on the body it would be drawn a second
    // time over another box.
    if (const QString* background = rootNode->styles.find(u"background");
        background && !background->contains(QLatin1String("gradient")) &&
        !background->contains(QLatin1String("url("))) {
        pageCss += QStringLiteral("body { background: ") + *background + QStringLiteral("; }\n");
    }

    // 6. Result limits: refused results, then the macro budget.
    for (const QString& refusal : m_refusals)
        warn(web_warning::resultLimit, refusal);
    if (const std::shared_ptr<QuorlExpansionBudget>& budget = root->expansionBudget();
        budget && budget->used >= budget->limit) {
        warn(web_warning::resultLimit,
             QStringLiteral("the page's macros copied more than ") + intToText(budget->limit) +
                 QStringLiteral(" elements — the calls past the limit are left empty, so part of "
                                "the page is missing"));
    }
    m_refusals.clear();
    // Site values the ambient left out, after the page's own warnings.
    if (m_options.ambient) {
        for (const QString& problem : m_options.ambient->problems())
            warn(web_warning::unsupportedValue, problem);
    }

    // Document semantics: headings, landmark, links, alternative texts, eager first images.
    const auto localise = [this](const QString& address) { return localised(address); };
    const std::optional<QString> mainHeading = inferSemanticTags(
        *rootNode, localise, page.pageTitle ? page.pageTitle : m_options.siteTitle);
    ensureMainLandmark(rootNode, *page.nodes);
    // With neither a locale prefix nor page aliases, localised gives each address back unchanged,
    // so the walk over the links is skipped.
    if (m_options.ambient && (!m_options.ambient->localePrefix().isEmpty() ||
                              !m_options.ambient->aliasOfPage().isEmpty()))
        localiseLinks(*rootNode, localise);
    eagerFirstImages(*rootNode);

    // 7. The body HTML: shared style classes first, then the tree; both add page rules.
    HtmlEmitter emitter(page.nextNodeId, [](const Binding& binding) -> std::optional<QString> {
        // Gives the emitter the build-time text of a binding. No result means that the source is
        // no expression; an expression whose value is null gives the empty text, which is a
        // result.
        if (!binding.source.hostAs<QuorlExpressionContext>())
            return std::nullopt;
        const Value value = ElementRead::plainValue(binding.source);
        return value.isNull() ? QString() : valueToText(value);
    });
    emitter.buildStyleClasses(*rootNode, pageCss);
    const QString html = emitter.emit(*rootNode, pageCss);
    // 8. The rules written after the tree: switchers, node conditions (they select their node by
    // the id the emitter gave it), registered properties and keyframes; then the fixed blocks the
    // page uses, ahead of every page rule.
    emitRulesAfterTree(
        page, m_options.ambient ? m_options.ambient->breakpoints() : QuorlWebAmbient::Breakpoints(),
        *rootNode, pageCss);
    // 9. The client script, then the page-wide utility scripts the tree needs. The variables
    // seeded with the widest layout get their own values back first.
    restoreSizeSeeds();
    // Holds pointers to the root node, the local origin model and the page state, so it may only
    // be used during this call.
    ClientScriptInputs scriptInputs;
    scriptInputs.root = rootNode;
    scriptInputs.origins = &origins;
    scriptInputs.page = &page;
    scriptInputs.brightness = m_options.ambient ? m_options.ambient->brightness() : nullptr;
    scriptInputs.stampSources = m_options.stampSources;
    scriptInputs.headerOrigins = m_options.headerOrigins;
    scriptInputs.consentAnalytics = m_consentAnalytics;
    scriptInputs.consentMarketing = m_consentMarketing;
    scriptInputs.warn = [this](const QString& code, const QString& message) {
        warn(code, message);
    };
    // The script text has to be final here, because the fixed CSS blocks, the trimming of the
    // reset and the theme's rules below are all chosen by looking through it.
    const QString js = withoutIndentation(withPageUtilityScripts(
        *rootNode, emitClientScript(scriptInputs), page.hasAnchors, page.hasRoundDots,
        m_options.ambient ? m_options.ambient->locale() : std::nullopt));
    // The blocks are chosen from the HTML, the script and the page rules written so far, and the
    // result is put in front: at equal specificity the page's own rules come later and win.
    pageCss = pageCssBlocks(html, js, pageCss) + pageCss;

    const std::optional<QString> bodyFont =
        m_options.ambient ? m_options.ambient->fontFamily() : std::nullopt;
    // The reset may be cut down only when the HTML written here is all the page will show. A page
    // script, an author script or a data-quorl-html mark could bring in elements that the scan of
    // the HTML has not seen.
    const bool addsNoElements = js.isEmpty() && page.authorScripts.empty() &&
                                !html.contains(QLatin1String("data-quorl-html"));
    QString reset;
    if (m_options.trimBaseRules && addsNoElements) {
        const ResetUse use = resetUseOf({html, pageCss});
        // Pages that use the same parts of the reset share one text. The key covers the use and
        // not the body font; that font comes from this compiler's own options, and the cache is a
        // member of the same compiler.
        const QString useKey = use.key();
        auto known = m_trimmedResets.constFind(useKey);
        if (known == m_trimmedResets.constEnd())
            known = m_trimmedResets.insert(useKey, baseResetCssFor(bodyFont, use));
        reset = *known;
    } else {
        reset = baseResetCss(bodyFont);
    }
    baseCss.prepend(reset);
    // Remembers where the reset ends. The theme's rules can be chosen only once the rest of the
    // CSS is known, yet they belong between the reset and the icon rules: after a reset of 900
    // characters they go in at index 900.
    const qsizetype themeCssAt = reset.size();

    RenderPlan plan;
    plan.root = rootNode;
    plan.html = html;
    plan.js = js;
    // The root is a bare pointer to a node made in this store, so the two have to travel together.
    plan.nodes = page.nodes;
    if (m_options.ambient) {
        // The theme looks through the whole page text for what it has to supply. The text is
        // joined into a string of its own before insert changes baseCss.
        baseCss.insert(themeCssAt,
                       m_options.ambient->cssFor(QString(baseCss + pageCss + html + js)));
        // The product's text font, for the characters this page shows.
        pageCss = m_options.ambient->defaultFontCss(QString(html + js)) + pageCss;
    }
    plan.baseCss = baseCss;
    plan.pageCss = pageCss;
    // The base comes first, so that page rules win over base rules of equal specificity.
    plan.css = baseCss + pageCss;
    plan.data = data;
    plan.localeRuntime = m_options.ambient ? m_options.ambient->localeRuntime() : QString();
    // The list is copied here, so a warning raised after this line would not reach the plan.
    plan.warnings = page.warnings;
    plan.title = page.pageTitle;
    if (mainHeading && !mainHeading->trimmed().isEmpty())
        plan.heading = mainHeading->trimmed();
    // The page's main heading describes it when nothing else does.
    plan.description = page.pageDescription ? page.pageDescription : mainHeading;
    // A page always names its language: without locale information it is the default locale.
    plan.language = QStringLiteral("en");
    if (m_options.ambient) {
        // The page's locale is taken first, then the default locale, then "en" from above.
        plan.language = m_options.ambient->locale().value_or(
            m_options.ambient->defaultLocale().value_or(plan.language));
    }
    if (m_options.ambient) {
        plan.preloadFonts =
            preloadFonts(*rootNode, m_options.ambient->fonts(), m_options.ambient->fontFamily()) +
            preloadTextFontFaces(*rootNode, *m_options.ambient);
    }
    plan.iconNames = iconNamesIn(*withClientRows(rootNode));
    plan.jsonLdBlocks = page.jsonLdBlocks;
    plan.authorScripts = page.authorScripts;
    return plan;
}

OriginModel WebCompiler::analyzeOrigins(const QuorlElement& root, WebNode& rootNode)
{
    OriginModel model = OriginModel::analyze(root);
    // Template instances were mounted while the elements compiled. They are no part of the tree
    // below the root, so the analysis of the root alone would miss their variables.
    for (const std::shared_ptr<QuorlElement>& instance : m_page->templateInstances)
        model.absorb(*instance);
    if (m_options.ambient) {
        // With an ambient set, its brightness variable must not be null: its value is read right
        // away.
        const std::shared_ptr<QuorlSubscribeVariable>& brightness = m_options.ambient->brightness();
        model.addClientData(brightness, brightness->value());
        // In the browser the variable starts with the answer of this script expression and not
        // with the build-time value given to the model above.
        m_page->stateInitJs.insert(brightness.get(), QStringLiteral("R$theme.eff()"));
    }
    // The variables written back by input controls change in the browser.
    std::vector<OriginModel::VariableRef> valueBound;
    // A walk with its own stack instead of recursion. The order of the nodes does not matter,
    // because the variables are only collected; one bound by two inputs is listed twice.
    std::vector<const WebNode*> pending = {&rootNode};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        for (const Binding& binding : node->bindings) {
            if (binding.target == BindTarget::value) {
                if (auto variable = quorlVariableOf(binding.source))
                    valueBound.push_back(std::move(variable));
            }
        }
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    // Marked before the model is handed out, since the passes that follow use it to tell what can
    // be settled at build time. A variable missing here could be taken for one that never changes.
    model.markClientMutated(valueBound);
    return model;
}

// ---- Element compilation

WebNode* WebCompiler::compileElement(QuorlElement& element)
{
    // Decided before anything else, so a dropped element has no effect on the page: its children
    // are not compiled, it raises no warnings and it claims no anchor id.
    if (droppedByCondition(element))
        return nullptr;
    // Warnings name the element being compiled; its children name themselves.
    const QuorlElement* outer = std::exchange(m_page->currentElement, &element);
    reportValueProblems(element);
    // An element that only passes its child through returns the child's node. The hooks below then
    // run on that node a second time, and where both elements set the same attribute the outer one
    // has the last word.
    WebNode* node = dispatch(element);
    if (node) {
        // Children were compiled first and are in cssChecked already, so a subtree is not checked
        // again at each level above it.
        dropUnsafeDeclarations(*node, m_page->cssChecked,
                               [this](const QString& text) { warnUnsafeCss(text); });
        // Needs the finished styles, because it remembers the node's display for showing it again.
        bindCondition(element, *node);
        if (element.hasName() && element.name() == u"IgnorePointer")
            bindIgnoring(element, *node);
        applyAnchor(element, *node);
        // The link comes before the web hint, so a tag or an href written in the hint replaces
        // what was derived from the tap handler.
        applyNavigationLink(element, *node);
        applyWebHint(element, *node);
        if (m_options.stampSources)
            stampSource(element, *node);
    }
    // Asks about the source as well as the result: an element without children is allowed to be
    // empty, and only one whose children left nothing visible is reported.
    if (element.hasName() && compositeNames().contains(element.name()) &&
        !children(element).empty() && (!node || !hasVisibleContent(node))) {
        warn(web_warning::unsupportedElement, QStringLiteral("empty render: ") + element.name() +
                                                  QStringLiteral(" (dropped children?)"));
    }
    // Back to the enclosing element, whose later warnings would otherwise carry this child's
    // position.
    m_page->currentElement = outer;
    return node;
}

bool WebCompiler::droppedByCondition(const QuorlElement& element)
{
    const std::optional<Value> condition = ElementRead::rawAt(element, QStringLiteral("if"));
    if (!condition)
        return false;
    // A condition that follows a variable is decided in the browser.
    if (quorlVariableOf(*condition))
        return false;
    // An expression that follows no variable has the same answer for as long as the page lives, so
    // it goes on to the build-time decision below.
    if (const auto expression = condition->hostAs<QuorlExpressionContext>();
        expression && expression->isReactive())
        return false;
    // `if: false` drops the element from the page for good, while `if: true` keeps it without a
    // binding, as bindCondition skips fixed conditions.
    return !truthy(ElementRead::plainValue(*condition));
}

void WebCompiler::bindCondition(const QuorlElement& element, WebNode& node)
{
    const std::optional<Value> condition = ElementRead::rawAt(element, QStringLiteral("if"));
    if (!condition)
        return;
    // This test must mirror the one in droppedByCondition. If the two differed, an element could
    // stay on the page without being bound, or be dropped although the browser should decide.
    const auto expression = condition->hostAs<QuorlExpressionContext>();
    // The conditions that droppedByCondition left to the browser.
    if (!quorlVariableOf(*condition) && !(expression && expression->isReactive()))
        return;
    // The browser shows the node again with the display it has now.
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = QStringLiteral("display");
    binding.source = *condition;
    binding.coerce = QStringLiteral("shown");
    // Has to be read before "none" is set further down. A node laid out as flex remembers "flex"
    // and comes back as flex; with "none" remembered it could never be shown again.
    if (const QString* display = node.styles.find(u"display"))
        binding.shownValue = *display;
    node.bindings.push_back(std::move(binding));
    // A condition that is false at build time hides the node in the written HTML, so the first
    // paint is right before the script runs.
    if (!truthy(ElementRead::plainValue(*condition)))
        node.styles.set(QStringLiteral("display"), QStringLiteral("none"));
}

void WebCompiler::bindIgnoring(const QuorlElement& element, WebNode& node)
{
    const std::optional<Value> ignoring = ElementRead::rawAt(element, QStringLiteral("ignoring"));
    if (!ignoring)
        return;
    const auto expression = ignoring->hostAs<QuorlExpressionContext>();
    // A fixed value never changes in the browser and gets no binding.
    if (!quorlVariableOf(*ignoring) && !(expression && expression->isReactive()))
        return;
    Binding binding;
    binding.target = BindTarget::style;
    binding.name = QStringLiteral("pointer-events");
    binding.source = *ignoring;
    binding.coerce = QStringLiteral("ignoring");
    node.bindings.push_back(std::move(binding));
}

void WebCompiler::reportValueProblems(const QuorlElement& element)
{
    // These checks only report and change nothing: the element is compiled afterwards either way.
    // compileElement has made it the current element by now, so the warnings carry its position.
    if (const QuorlElementRef decoration =
            ElementRead::objAt(element, QStringLiteral("decoration"))) {
        // A decoration without a gradient hands on a null pointer, so the check has to accept
        // null.
        if (const std::optional<QString> problem = CssValueParser::gradientStopsProblem(
                ElementRead::objAt(*decoration, QStringLiteral("gradient")).get()))
            warn(web_warning::unsupportedValue, *problem);
    }
    if (const std::optional<QString> problem = CssValueParser::lengthProblem(element))
        warn(web_warning::unsupportedValue, *problem);
    if (element.hasName() && element.name() == u"HtmlEmbed") {
        if (const std::optional<QString> problem = HtmlEmbedWebBuilder::problem(element))
            warn(web_warning::unsupportedValue, *problem);
    }
    if (element.hasName() && element.name() == u"ImageFiltered") {
        if (const std::optional<QString> problem = ImageFilteredWebBuilder::axisProblem(element))
            warn(web_warning::unsupportedValue, *problem);
    }
}

WebNode* WebCompiler::dispatch(QuorlElement& element)
{
    // Macros, object elements and elements without a name give no node and no warning, unlike an
    // unknown name further down.
    if (element.kind() == QuorlElementKind::Macros || element.isObjectElement() ||
        !element.hasName())
        return nullptr;
    const QString& name = element.name();
    // The first match wins: paint names, this class's own methods, the data table, the view table
    // and last the register. A builder registered under a name that an earlier table holds is not
    // reached.
    if (isPaintElementName(name))
        return PaintCompiler(*this).compileRoot(element);
    // The iterator points to a member function pointer: the inner star reads it, and ->* calls it
    // on this compiler.
    if (const auto own = ownCompilers().constFind(name); own != ownCompilers().constEnd())
        return (this->**own)(element);
    if (const auto data = dataCompilers().constFind(name); data != dataCompilers().constEnd())
        return (**data)(*this, element);
    if (const auto view = viewCompilers().constFind(name); view != viewCompilers().constEnd())
        return (**view)(*this, element);

    // Nodes from the tables above have returned already, without bindReactiveStyles and without
    // being recorded for animated loops. A compiler in those tables has to see to either where it
    // is needed.
    const WebBuilder* builder = m_register.find(name);
    if (!builder || builder->isPending()) {
        warn(web_warning::unsupportedElement, QStringLiteral("unsupported widget: ") + name);
        return nullptr;
    }
    WebNode* node = nullptr;
    if (builder->kind() == WebBuilder::Kind::multi) {
        // The casts below rely on kind() alone: a builder that reports multi must be a
        // WebMultiBuilder, and one that reports something else must be a WebWidgetBuilder.
        const auto& multi = static_cast<const WebMultiBuilder&>(*builder);
        node = multi.build(*m_page->nodes, element, compileChildren(element));
    } else {
        const auto& single = static_cast<const WebWidgetBuilder&>(*builder);
        // Only the first child of a single-child element is compiled.
        const std::vector<QuorlElementRef> kids = children(element);
        // The child can be null, either because there is none or because it gave no node, so
        // single builders have to cope with that.
        WebNode* child = kids.empty() ? nullptr : compileElement(*kids.front());
        node = single.build(*m_page->nodes, element, child);
    }
    // A passthrough builder gives its child's node, whose own element was probed already.
    if (node && builder->className() != u"PassthroughWebBuilder")
        bindReactiveStyles(element, *node, *builder);
    // Every enclosing animated loop may animate this node.
    if (node) {
        for (QHash<const QuorlElement*, WebNode*>& loopNodes : m_page->loopNodeMaps)
            loopNodes.insert(&element, node);
    }
    return node;
}

std::vector<QuorlElementRef> WebCompiler::children(const QuorlElement& element)
{
    std::vector<QuorlElementRef> kids;
    // An element type that takes no children gives an empty list, also when the markup nests
    // something in it.
    if (!element.isMultiChild() && !element.isSingleChild())
        return kids;
    for (const QuorlElementRef& child : element.childElements()) {
        if (child && !child->isObjectElement() && child->kind() != QuorlElementKind::Macros)
            kids.push_back(child);
    }
    return kids;
}

std::vector<WebNode*> WebCompiler::compileChildren(QuorlElement& element)
{
    std::vector<WebNode*> nodes;
    for (const QuorlElementRef& child : children(element)) {
        // A repeat's copies take its place among its siblings.
        if (child->hasName() && child->name() == u"Repeat") {
            // Children A, a Repeat that gives three copies, and B come out as five nodes: A, the
            // copies in their order, then B.
            const std::vector<WebNode*> copies = expandRepeat(*child);
            nodes.insert(nodes.end(), copies.begin(), copies.end());
            continue;
        }
        if (WebNode* node = compileElement(*child))
            nodes.push_back(node);
    }
    return nodes;
}

WebNode* WebCompiler::passthroughChild(QuorlElement& element)
{
    // Later children are not compiled and raise no warning of their own.
    const std::vector<QuorlElementRef> kids = children(element);
    return kids.empty() ? nullptr : compileElement(*kids.front());
}

bool WebCompiler::boolParam(const QuorlElement& element, const QString& name, bool fallback)
{
    // Reads the parameter as it stands and evaluates nothing. A text other than "true" gives false
    // even when the fallback is true; the fallback serves a missing parameter and a value that is
    // neither bool nor text, such as a number.
    const Value* raw = element.params().find(Value(name));
    if (!raw)
        return fallback;
    if (raw->isBool())
        return raw->toBool();
    if (raw->isString())
        return raw->toString() == u"true";
    return fallback;
}

void WebCompiler::warn(const QString& code, const QString& message)
{
    // Looked up with code and message alone, before the position is filled in. For a repeat to be
    // found, equality and hash of CompileWarning must not depend on the position; the first
    // element to raise a warning then stays its owner.
    CompileWarning warning{code, message};
    if (m_page->warningSet.contains(warning))
        return;
    // Without a current element, as in passes over the whole page, the warning is recorded without
    // a position.
    if (const QuorlElement* element = m_page->currentElement;
        element && !element->sourcePath().isEmpty()) {
        warning.sourcePath = element->sourcePath();
        warning.sourceOffset = element->sourceOffset();
    }
    m_page->warningSet.insert(warning);
    m_page->warnings.push_back(std::move(warning));
}

void WebCompiler::warnUnsafeCss(const QString& text)
{
    const QuorlElement* element = m_page->currentElement;
    // Without a named element the message begins with the Russian word for "page".
    const QString owner =
        element && element->hasName() ? element->name() : QStringLiteral("Страница");
    warn(web_warning::unsupportedValue, owner + QStringLiteral(": ") + unsafeCssTextMessage(text));
}

bool WebCompiler::hasVisibleContent(const WebNode* node)
{
    // The answer is stored per node, because nested composite elements ask about the same subtree
    // again. It is not renewed: a node that gains content after the first question keeps its old
    // answer, so ask only once the subtree is built.
    if (const auto known = m_page->visibleContent.constFind(node);
        known != m_page->visibleContent.constEnd())
        return *known;
    // A node whose text is bound, or which the page script fills, counts as visible although it is
    // empty now; otherwise client lists would be reported as dropped children.
    bool visible = (node->text && !node->text->isEmpty()) || isVisibleTag(node->tag) ||
                   m_page->clientFilledNodes.contains(node) || textBindingOf(*node);
    for (std::size_t i = 0; !visible && i < node->children.size(); ++i)
        visible = hasVisibleContent(node->children[i]);
    m_page->visibleContent.insert(node, visible);
    return visible;
}

// ---- Hooks every element shares

void WebCompiler::applyAnchor(const QuorlElement& element, WebNode& node)
{
    const std::optional<QString> keyText = ElementRead::strAt(element, QStringLiteral("key"));
    // "#price" makes the anchor "price". A key without the "#", or the "#" alone, gives the node
    // no id.
    if (!keyText || !keyText->startsWith(u'#') || keyText->size() < 2)
        return;
    const QString id = keyText->mid(1);
    if (m_page->anchorIds.contains(id)) {
        warn(web_warning::duplicateId,
             QStringLiteral("Имя «") + id + QStringLiteral("» занято дважды: `key:\"#") + id +
                 QStringLiteral("\"` стоит на двух узлах. На сайте обе ветки `if:` лежат в "
                                "документе, поэтому якорь ведёт в ту, что записана первой, — как "
                                "правило, в погашенную. Дайте веткам разные имена."));
    } else {
        m_page->anchorIds.insert(id);
    }
    // The id is also set on the second node of a pair; the warning does not take it away.
    node.attributes.set(QStringLiteral("id"), id);
    // Read when the script is put together, where the flag tells the page-wide utility scripts
    // that anchors are in use.
    m_page->hasAnchors = true;
}

void WebCompiler::applyNavigationLink(const QuorlElement& element, WebNode& node)
{
    // onTap is looked at first. A handler without a literal target passes the turn to onPressed,
    // while one that turns into a link, or that does more than navigate, ends the search.
    for (const char16_t* handler : {u"onTap", u"onPressed"}) {
        const auto callback = ElementRead::cbAt(element, key(handler));
        if (!callback || !callback->expression())
            continue;
        NavigatorCalls finder;
        (void)callback->expression()->acceptStatements(finder);
        // The tag can be pinned already when an inner element shares this node and its web hint
        // chose the tag. That choice stands, and the handler goes on working as an event.
        if (!finder.target || finder.target->isEmpty() || node.tagPinned)
            continue;
        // A handler that does more than go to its target stays a handler: as a link the page
        // would navigate once for the href and once more for the handler.
        if (finder.doesMore)
            return;
        node.tag = QStringLiteral("a");
        const QString& target = *finder.target;
        const bool external = isExternal(target);
        // "#price" and external addresses stay as written. "shop" becomes "/shop" and, with the
        // locale prefix "/de", "/de/shop".
        node.attributes.set(QStringLiteral("href"), target.startsWith(u'#') || external
                                                        ? target
                                                        : localised(absolute(target)));
        // Another site opens in a tab of its own, as the handler's navigation does; mail and
        // phone addresses go to the visitor's handler from the page itself.
        if (external && target.contains(QLatin1String("//"))) {
            node.attributes.set(QStringLiteral("target"), QStringLiteral("_blank"));
            node.attributes.set(QStringLiteral("rel"), QStringLiteral("noopener"));
        }
        // The event binding is found by the identity of the callback object, so only the handler
        // that became the link goes. Other events bound to the node stay.
        std::erase_if(node.bindings, [&callback](const Binding& binding) {
            return binding.target == BindTarget::event &&
                   binding.source.hostAs<QuorlCallbackVariable>() == callback;
        });
        return;
    }
}

void WebCompiler::applyWebHint(const QuorlElement& element, WebNode& node)
{
    const QuorlElementRef hint = ElementRead::objAt(element, QStringLiteral("web"));
    if (!hint)
        return;
    if (const std::optional<QString> tag = ElementRead::strAt(*hint, QStringLiteral("tag"));
        tag && !tag->isEmpty()) {
        if (isAllowedHintTag(*tag)) {
            // Stored in lower case because later checks compare the tag exactly, for example with
            // "a" further down. The pin keeps applyNavigationLink from changing it when an
            // enclosing element shares this node.
            node.tag = tag->toLower();
            node.tagPinned = true;
            // A navigation link made the node an "a" before the hint chose another tag, which
            // keeps no href: on a button it is invalid HTML and goes nowhere.
            if (node.tag.compare(u"a", Qt::CaseInsensitive) != 0)
                node.attributes.remove(u"href");
        } else {
            warn(web_warning::unsupportedValue,
                 QStringLiteral("web.tag: «") + *tag +
                     QStringLiteral("» — такой тег сайт не ставит: годятся только элементы "
                                    "потока и фразы (div, section, p, span, a, button, h1 и "
                                    "подобные); тег не изменён"));
        }
    }
    // The role must come before the label: labelTarget leaves aria-label on a span that has a
    // role, so a role given in the same hint has to be on the node by then.
    const std::pair<const char16_t*, const char16_t*> attributes[] = {
        {u"alt", u"alt"}, {u"role", u"role"}, {u"ariaLabel", u"aria-label"}};
    for (const auto& [name, attribute] : attributes) {
        if (const std::optional<QString> text = ElementRead::strAt(*hint, key(name)))
            labelTarget(node, attribute).attributes.set(key(attribute), *text);
    }
    // The first title wins. Hooks run after an element's children have compiled, so the title of
    // an inner element is taken before that of the element around it; the description below
    // follows the same rule.
    if (const std::optional<QString> title = ElementRead::strAt(*hint, QStringLiteral("pageTitle"));
        title && !title->trimmed().isEmpty() && !m_page->pageTitle)
        m_page->pageTitle = title->trimmed();
    if (const std::optional<QString> description =
            ElementRead::strAt(*hint, QStringLiteral("pageDescription"));
        description && !description->trimmed().isEmpty() && !m_page->pageDescription)
        m_page->pageDescription = description->trimmed();

    const std::optional<Value> rawHref = ElementRead::rawAt(*hint, QStringLiteral("href"));
    if (rawHref && (quorlVariableOf(*rawHref) || rawHref->hostAs<QuorlExpressionContext>())) {
        // An href makes the node a link whatever tag the hint named above: "button" together with
        // an href ends as "a".
        node.tag = QStringLiteral("a");
        node.tagPinned = true;
        Binding binding;
        binding.target = BindTarget::attribute;
        binding.name = QStringLiteral("href");
        binding.source = *rawHref;
        node.bindings.push_back(std::move(binding));
    }
    const std::optional<QString> href = ElementRead::strAt(*hint, QStringLiteral("href"));
    if (href) {
        node.tag = QStringLiteral("a");
        // Only addresses that start with a slash are localised. "shop" stays relative here,
        // whereas a tap handler's "shop" is first made "/shop".
        node.attributes.set(QStringLiteral("href"), localised(*href));
        node.tagPinned = true;
        // The attribute is set with an empty value, which tells the browser to download the target
        // and leaves the file name to it.
        if (ElementRead::strAt(*hint, QStringLiteral("download")) == u"true")
            node.attributes.set(QStringLiteral("download"), QString());
    }
    // An absent newTab counts as yes, because an empty optional differs from "false". The exact
    // text "false" keeps an external link in the same tab.
    if (node.tag == u"a" && ElementRead::strAt(*hint, QStringLiteral("newTab")) != u"false" &&
        href && isExternal(*href)) {
        node.attributes.set(QStringLiteral("target"), QStringLiteral("_blank"));
        node.attributes.set(QStringLiteral("rel"), QStringLiteral("noopener noreferrer"));
    }
    // Unlike the title, each block is kept, so several elements can add their own.
    if (const std::optional<QString> jsonLd = ElementRead::strAt(*hint, QStringLiteral("jsonld"));
        jsonLd && !jsonLd->trimmed().isEmpty())
        m_page->jsonLdBlocks.append(jsonLd->trimmed());
}

void WebCompiler::stampSource(const QuorlElement& element, WebNode& node)
{
    // "path:start:end", the element's own lines as offsets (UTF-16 code units) into its source.
    if (element.sourcePath().isEmpty() || element.sourceOffset() < 0)
        return;
    const std::int64_t start = element.sourceOffset();
    // Keeps the range from running backwards when the header's end lies before the start: a start
    // of 120 with an end of -1 gives 120:120.
    const std::int64_t end = std::max(start, element.headerEndOffset());
    const QString path =
        m_options.stampPath ? m_options.stampPath(element.sourcePath()) : element.sourcePath();
    node.attributes.set(QStringLiteral("data-quorl-src"),
                        path + u':' + intToText(start) + u':' + intToText(end));
    if (element.hasName())
        node.attributes.set(QStringLiteral("data-quorl-name"), element.name());
}

QString WebCompiler::localised(const QString& address) const
{
    // Only paths from the site's root are rewritten. Relative addresses, fragments, "//host"
    // addresses and everything under /data go back unchanged, as they do without an ambient.
    if (!address.startsWith(u'/') || address.startsWith(QLatin1String("//")) ||
        address == u"/data" || address.startsWith(QLatin1String("/data/")) || !m_options.ambient)
        return address;
    QString path = address;
    // The search starts behind the leading slash. In "/about/team" it finds index 6 and the
    // segment "about"; in "/about" it finds nothing, and the length of -1 takes the rest of the
    // text.
    const qsizetype segmentEnd = path.indexOf(u'/', 1);
    const QString segment = path.mid(1, segmentEnd < 0 ? -1 : segmentEnd - 1);
    const auto alias = m_options.ambient->aliasOfPage().constFind(segment);
    if (alias != m_options.ambient->aliasOfPage().constEnd()) {
        QString replacement = *alias;
        // One slash is put in front below, so an alias written as "/info" or "info" gives the same
        // path. With the alias "info" and the prefix "/de", "/about/team" becomes "/info/team" and
        // then "/de/info/team".
        while (replacement.startsWith(u'/'))
            replacement.remove(0, 1);
        path = u'/' + replacement + (segmentEnd < 0 ? QString() : path.mid(segmentEnd));
    }
    const QString prefix = m_options.ambient->localePrefix();
    // A path under the prefix is left alone, so localising twice does no harm; the walk over the
    // links can meet addresses that were localised while their element compiled. The added slash
    // keeps "/design" from passing for a path under "/de".
    if (!prefix.isEmpty() && path != prefix && !path.startsWith(prefix + u'/'))
        path = prefix + path;
    return path;
}

// ---- Own compilers

WebNode* WebCompiler::compileScript(QuorlElement& element)
{
    // The script takes no place in the node tree; it goes to the page state and from there to the
    // plan. Its presence alone also keeps the full reset, because it may add elements later.
    if (std::optional<AuthorScript> script =
            AuthorScript::parse(element, [this](const QString& problem) {
                warn(web_warning::unsupportedValue, problem);
            }))
        m_page->authorScripts.push_back(std::move(*script));
    return nullptr;
}

WebNode* WebCompiler::compileClipboard(QuorlElement& element)
{
    WebClipboard clipboard;
    clipboard.copy = ElementRead::varAt(element, QStringLiteral("copy"));
    // Without a `copy` variable nothing is registered, but the child is still compiled and shown.
    if (clipboard.copy) {
        const std::optional<Value> text = ElementRead::rawAt(element, QStringLiteral("text"));
        const auto expression = text ? text->hostAs<QuorlExpressionContext>() : nullptr;
        // Text that follows a variable is kept as an expression for the browser. Other text is
        // settled now, and a missing one becomes the empty text.
        if (expression && expression->isReactive())
            clipboard.text = *text;
        else
            clipboard.text =
                Value(ElementRead::strAt(element, QStringLiteral("text")).value_or(QString()));
        clipboard.message =
            ElementRead::strAt(element, QStringLiteral("message")).value_or(QString());
        clipboard.icon = ElementRead::strAt(element, QStringLiteral("icon")).value_or(QString());
        if (const std::optional<Value> duration =
                ElementRead::read(element, web_params::key(u"duration"))) {
            // A plain number means seconds: 2.5 becomes 2500 milliseconds. A value of another type
            // leaves the default of WebClipboard, and a negative one is raised to 0 by the clamp.
            if (duration->isDuration())
                clipboard.durationMs = duration->toDuration().inMilliseconds();
            else if (duration->isNumber())
                clipboard.durationMs = std::llround(
                    (duration->isInt() ? double(duration->toInt()) : duration->toDouble()) * 1000);
            // A toast shows for at most ten minutes.
            clipboard.durationMs = std::clamp<std::int64_t>(clipboard.durationMs, 0, 600000);
        }
        m_page->clipboards.push_back(std::move(clipboard));
    }
    return passthroughChild(element);
}

WebNode* WebCompiler::compileActions(QuorlElement& element)
{
    // Every callback parameter is an action under its name; a quoted name loses its quotes. A
    // name declared again replaces the earlier action in its place.
    for (const auto& [key, value] : element.params()) {
        const auto callback = value.hostAs<QuorlCallbackVariable>();
        if (!callback || !key.isString())
            continue;
        QString name = key.toString();
        // The text `"buy now"` with its quotes becomes buy now. Only the first character is
        // tested, and at least two characters are needed so that both can be cut off.
        if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\''))
            name = name.mid(1, name.size() - 2);
        // The element's own actions are recorded before its child compiles, so an Actions element
        // nested inside replaces an outer action of the same name. A list with a linear search
        // keeps the order of declaration.
        auto& actions = m_page->namedActions;
        const auto known = std::find_if(actions.begin(), actions.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (known != actions.end())
            known->second = callback;
        else
            actions.emplace_back(name, callback);
    }
    return passthroughChild(element);
}

WebNode* WebCompiler::compileInitializes(QuorlElement& element)
{
    // The flag tells the shared wrapper compiler which of the two elements it handles: true here,
    // false for Subscribes.
    return compileLifecycleWrapper(*this, element, true);
}

WebNode* WebCompiler::compileSubscribes(QuorlElement& element)
{
    return compileLifecycleWrapper(*this, element, false);
}

WebNode* WebCompiler::compileFirstChild(QuorlElement& element)
{
    // Serves elements that put no box of their own on the page: the first child's node takes their
    // place.
    return passthroughChild(element);
}

const QHash<QString, WebCompiler::OwnCompiler>& WebCompiler::ownCompilers()
{
    // Built once, on first use, and shared by all compiler objects, which works because it holds
    // member function pointers and no object state.
    static const QHash<QString, OwnCompiler> compilers = [] {
        QHash<QString, OwnCompiler> table;
        table.insert(QStringLiteral("Script"), &WebCompiler::compileScript);
        table.insert(QStringLiteral("Flex"), &WebCompiler::compileFlex);
        table.insert(QStringLiteral("LayoutBuilder"), &WebCompiler::compileLayoutBuilder);
        table.insert(QStringLiteral("SliverLayoutBuilder"), &WebCompiler::compileLayoutBuilder);
        table.insert(QStringLiteral("IndexedStack"), &WebCompiler::compileIndexedStack);
        table.insert(QStringLiteral("Switcher"), &WebCompiler::compileSwitcher);
        table.insert(QStringLiteral("AnimatedCrossFade"), &WebCompiler::compileAnimatedCrossFade);
        table.insert(QStringLiteral("AnimatedSize"), &WebCompiler::compileAnimatedSize);
        table.insert(QStringLiteral("Ticker"), &WebCompiler::compileTicker);
        table.insert(QStringLiteral("Animated"), &WebCompiler::compileAnimated);
        table.insert(QStringLiteral("Clipboard"), &WebCompiler::compileClipboard);
        table.insert(QStringLiteral("Records"), &WebCompiler::compileRecords);
        table.insert(QStringLiteral("FileUpload"), &WebCompiler::compileFileUpload);
        table.insert(QStringLiteral("Captcha"), &WebCompiler::compileCaptcha);
        table.insert(QStringLiteral("Assistant"), &WebCompiler::compileAssistant);
        table.insert(QStringLiteral("Consent"), &WebCompiler::compileConsent);
        table.insert(QStringLiteral("Actions"), &WebCompiler::compileActions);
        table.insert(QStringLiteral("Initializes"), &WebCompiler::compileInitializes);
        table.insert(QStringLiteral("Subscribes"), &WebCompiler::compileSubscribes);
        for (const char16_t* name : {u"Storage", u"FilterData", u"TimeData", u"GeoData"})
            table.insert(QString::fromUtf16(name), &WebCompiler::compileFirstChild);
        return table;
    }();
    return compilers;
}

} // namespace quorl
