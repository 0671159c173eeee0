#pragma once

// WebCompiler: turns one parsed markup page into a RenderPlan: the node tree of the page, its
// stylesheet parts, the build-time data and the warnings. One compiler serves one locale and
// address mode of a site (one web ambient) and compiles one page at a time; everything that
// belongs to a page lives in a WebPageState made fresh for every page.
//
// Hooks. A compile changes what the engine's expression evaluation sees: the ambient resolver
// (theme, strings and the namespace stubs), the `fade` function (its web twin), the degrade
// listener (to hear refused results) and the web builders' asset hooks. All of them are per
// engine (EngineContext slots), so a compile on one engine never changes another's rendering,
// and each is put back on every exit path, also when the compile throws. The compile itself is
// synchronous: nothing else runs on the engine while the hooks are changed.
//
// Owned by the site renderer (one per locale and address mode); used on its engine's thread.

#include "base/result.h"
#include "base/value_map.h"
#include "web_render/builders/data/data_generators.h"
#include "web_render/container_expr.h"
#include "web_render/render_plan.h"
#include "web_render/site_settings.h"
#include "web_render/web_asset_hooks.h"
#include "web_render/web_register.h"
#include "web_render/web_vendors.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class OriginModel;
class QuorlElement;
class QuorlMacrosElement;
class QuorlRecordSchema;
class QuorlRootElement;
class QuorlSubscribeVariable;
class QuorlWebAmbient;
class WebBuilder;
class WebNode;
struct WebPageState;

struct WebCompilerOptions {
    std::shared_ptr<QuorlWebAmbient> ambient;
    // Project asset readers and notices for the web builders; the site renderer passes notices
    // that do nothing.
    WebAssetHooks::HeadReader readAssetHead;
    WebAssetHooks::AssetNotice onAssetUrl;
    WebAssetHooks::TextReader readAssetText;
    WebAssetHooks::AssetNotice onAssetProbe;
    WebAssetHooks::CodeHighlighter highlighter;
    std::optional<SiteCaptcha> captcha;
    // The site's record schema (the fields records are fixed by); none is the empty schema.
    std::shared_ptr<const QuorlRecordSchema> recordSchema;
    // The outside services' addresses and key forms.
    WebVendorSettings vendors = WebVendorSettings::defaults();
    // The site has analytics, or a site script waits for consent.
    bool consentExpected = false;
    // Write source positions onto nodes (the editor's web preview).
    bool stampSources = false;
    // A page without a script of its own gets only the base rules for what it holds (see
    // baseResetCssFor). Only where nothing else adds elements to the page: the site has no
    // scripts or analytics of its own, and no tool injects any (the editor's preview does).
    bool trimBaseRules = false;
    // The site's own name, which titles a page that has no title of its own.
    std::optional<QString> siteTitle;
    // Reads a project data file for JsonData by its project path: none for a missing file or a
    // path that leaves the project. Without it every data file counts as missing.
    std::function<std::optional<QString>(const QString& path)> dataLoader;
    // The local date and time TimeData sets; the machine's clock when unset.
    std::function<QDateTime()> clock;
    // Origins (scheme, host and port, as "https://api.example.com") that get the page's request
    // headers besides the page's own origin; requests to any other origin go without them.
    QStringList headerOrigins;
    // The path a source stamp names for an element's source path (the project-relative file of a
    // page or an import); the source path itself when unset.
    std::function<QString(const QString& sourcePath)> stampPath;
    // How many times one page may rebuild nodes to probe its reactive styles. Past it the
    // remaining reactive styles keep their build-time values and the page is warned once, so a
    // pathological page cannot stall a preview that compiles on every edit.
    std::int64_t probeRebuildLimit = 250000;
};

class WebCompiler {
public:
    explicit WebCompiler(WebCompilerOptions options);
    ~WebCompiler();
    WebCompiler(const WebCompiler&) = delete;
    WebCompiler& operator=(const WebCompiler&) = delete;

    // The entry for a parsed page: installs the web ambient resolver, mounts the tree with the
    // web functions, runs the build-time data generators over it and compiles it with their data.
    // A failed build-time evaluation fails the page.
    [[nodiscard]] Result<RenderPlan> compilePlanRoot(const std::shared_ptr<QuorlRootElement>& root);
    // Compiles a mounted root with the build-time data the data generators produced and the
    // filters they left to the browser.
    [[nodiscard]] Result<RenderPlan> compileToPlan(const std::shared_ptr<QuorlRootElement>& root,
                                                   const ValueMap& data,
                                                   std::vector<ClientFilter> clientFilters = {});

    [[nodiscard]] const WebRegister& webRegister() const { return m_register; }
    [[nodiscard]] const std::shared_ptr<QuorlWebAmbient>& ambient() const
    {
        return m_options.ambient;
    }
    // The variables behind `consent.analytics` and `consent.marketing`.
    [[nodiscard]] const std::shared_ptr<QuorlSubscribeVariable>& consentAnalytics() const
    {
        return m_consentAnalytics;
    }

    // ---- Element compilation (for the view compilers and the passes)

    // The element's node, or none when a build-time condition drops it or it has no web form.
    WebNode* compileElement(QuorlElement& element);
    // The child elements: a multi-child element's children, a single-child element's child;
    // object parameters and macro definitions left out.
    [[nodiscard]] static std::vector<std::shared_ptr<QuorlElement>>
    children(const QuorlElement& element);
    std::vector<WebNode*> compileChildren(QuorlElement& element);
    WebNode* passthroughChild(QuorlElement& element);
    // Records a warning unless an equal one is recorded for the page.
    void warn(const QString& code, const QString& message);
    // Warns of a text refused on its way into CSS, naming the element being compiled.
    void warnUnsafeCss(const QString& text);
    [[nodiscard]] bool hasVisibleContent(const WebNode* node);
    // The raw named parameter as a flag: a bool, or a text that is exactly "true".
    [[nodiscard]] static bool boolParam(const QuorlElement& element, const QString& name,
                                        bool fallback);
    // A site-absolute page address through the page alias table and the locale prefix.
    [[nodiscard]] QString localised(const QString& address) const;
    [[nodiscard]] WebPageState& page() { return *m_page; }

    // ---- Freshly built element trees

    // Makes a freshly built tree live (its parameters and expressions) while refused results are
    // heard for the page's warnings: the root, then every element below it that is not a macro
    // definition, parents first, each given its local theme.
    [[nodiscard]] Result<void> mountTree(const std::shared_ptr<QuorlRootElement>& root);
    [[nodiscard]] Result<void> mountTreeHeard(QuorlElement& root);
    // A "Theme" element with a "mode" gets a "theme": the site theme with that brightness.
    void attachLocalTheme(QuorlElement& element);
    // Expands, mounts and compiles one instance of a client list's item macro for the index
    // variable; the index is `symbolicIndex` while it compiles. A failure goes on to the caller
    // (as WebEvaluationFailure) after the previous index is back.
    WebNode* compileSymbolicItem(const std::shared_ptr<QuorlMacrosElement>& macro,
                                 const std::shared_ptr<QuorlSubscribeVariable>& index);
    // ---- Repeats and element readers

    // The compiled copies of a Repeat's item template, in index order.
    std::vector<WebNode*> expandRepeat(QuorlElement& repeat);
    // How many copies of the template may be built: `count`, or 0 (with a warning) when they
    // would pass the page's copy limit.
    std::int64_t templateTurns(const QuorlElement& element, const QuorlElement& templateElement,
                               std::int64_t count);
    // One copy of an item template for the index, marked "data-quorl-item".
    WebNode* compileTemplateItem(const std::shared_ptr<QuorlMacrosElement>& templateElement,
                                 std::int64_t index, bool isFocused = false);
    // A raw parameter read as an integer: numbers truncated (clamped into range first), texts
    // parsed as decimal integers; none otherwise.
    [[nodiscard]] static std::optional<std::int64_t> readInt(const QuorlElement& element,
                                                             const QString& key);
    // The children with macro definitions kept (object parameters left out).
    [[nodiscard]] static std::vector<std::shared_ptr<QuorlElement>>
    rawChildren(const QuorlElement& element);
    // The first child whose "id" reads as `id`, or null.
    [[nodiscard]] static std::shared_ptr<QuorlElement> childById(const QuorlElement& element,
                                                                 const QString& id);

    // The index variable of the client list item being compiled, or null.
    [[nodiscard]] const std::shared_ptr<QuorlSubscribeVariable>& symbolicIndex() const
    {
        return m_symbolicIndex;
    }

private:
    friend class PaintCompiler;

    using OwnCompiler = WebNode* (WebCompiler::*)(QuorlElement&);

    RenderPlan compileToPlanInner(const std::shared_ptr<QuorlRootElement>& root,
                                  const ValueMap& data, std::vector<ClientFilter> clientFilters);
    WebNode* dispatch(QuorlElement& element);
    bool droppedByCondition(const QuorlElement& element);
    // A condition that follows variables: a display binding, and "display: none" while false.
    void bindCondition(const QuorlElement& element, WebNode& node);
    // An IgnorePointer whose "ignoring" follows variables: a pointer-events binding.
    void bindIgnoring(const QuorlElement& element, WebNode& node);
    void reportValueProblems(const QuorlElement& element);
    void applyAnchor(const QuorlElement& element, WebNode& node);
    void applyNavigationLink(const QuorlElement& element, WebNode& node);
    void applyWebHint(const QuorlElement& element, WebNode& node);
    void stampSource(const QuorlElement& element, WebNode& node);
    [[nodiscard]] OriginModel analyzeOrigins(const QuorlElement& root, WebNode& rootNode);

    // Reactive styles of a node a register builder built: bindings, media and container styles.
    void bindReactiveStyles(QuorlElement& element, WebNode& node, const WebBuilder& builder);
    // Moves hoistable style bindings into CSS over custom properties and container units.
    void hoistStyles(WebNode& root, const OriginModel& origins);
    // The size-client outputs and animated-number targets become client data.
    void resolveSizeClients(OriginModel& origins);
    void resolveAnimatedNumbers(OriginModel& origins);
    // Gives the variables seeded with the widest layout their own values back.
    void restoreSizeSeeds();
    [[nodiscard]] double widestBandWidth() const;

    // Responsive layout.
    WebNode* compileLayoutBuilder(QuorlElement& element);
    WebNode* compileFlex(QuorlElement& element);
    // The parameter's value under each size class, when it reads the size class alone.
    [[nodiscard]] std::optional<std::vector<std::pair<QString, Value>>>
    sizeClassValues(QuorlElement& element, const QString& key);
    [[nodiscard]] std::optional<ContainerPlan> containerPlan(QuorlElement& element,
                                                             const QString& key);

    // Switching and animated containers.
    WebNode* compileIndexedStack(QuorlElement& element);
    WebNode* compileSwitcher(QuorlElement& element);
    WebNode* compileAnimatedCrossFade(QuorlElement& element);
    WebNode* compileAnimatedSize(QuorlElement& element);
    WebNode* compileTicker(QuorlElement& element);
    WebNode* compileAnimated(QuorlElement& element);
    WebNode* compileAnimatedNumber(QuorlElement& element);
    // A macro definition used once without arguments, expanded and mounted.
    std::shared_ptr<QuorlElement>
    instantiateMacro(const std::shared_ptr<QuorlMacrosElement>& macro,
                     const std::vector<std::pair<QString, Value>>& args);

    // Own compilers of element names that do not go to the builder register.
    WebNode* compileScript(QuorlElement& element);
    // Records the copy action for the page script and compiles the child.
    WebNode* compileClipboard(QuorlElement& element);
    // Service elements: local records, file uploads, the captcha and the assistant. Each records
    // itself for the page script; resolveServices registers their published variables.
    WebNode* compileRecords(QuorlElement& element);
    WebNode* compileFileUpload(QuorlElement& element);
    WebNode* compileCaptcha(QuorlElement& element);
    WebNode* compileAssistant(QuorlElement& element);
    void resolveServices(OriginModel& origins);
    // The consent banner: the page's Consent element, or the default banner the compiler adds
    // to a page on which something waits for consent.
    WebNode* compileConsent(QuorlElement& element);
    struct ConsentTexts {
        std::optional<QString> title;
        std::optional<QString> message;
        std::optional<QString> acceptLabel;
        std::optional<QString> rejectLabel;
        std::optional<QString> policyLabel;
        std::optional<QString> policyUrl;
    };
    WebNode* consentBanner(bool always, const QString& side, const ConsentTexts& texts);
    // The default banner appended to the top-level nodes when the page needs one.
    void addConsentBannerWhenNeeded(std::vector<WebNode*>& topLevel);
    void resolveConsent(OriginModel& origins);
    // The locale the page is compiled for, else the site's default locale, else "en".
    [[nodiscard]] QString pageLocale() const;
    WebNode* compileActions(QuorlElement& element);
    WebNode* compileFirstChild(QuorlElement& element);
    // Lifecycle wrappers: the `run:` body once at start, or at start and on every change.
    WebNode* compileInitializes(QuorlElement& element);
    WebNode* compileSubscribes(QuorlElement& element);

    static const QHash<QString, OwnCompiler>& ownCompilers();

    WebCompilerOptions m_options;
    WebRegister m_register;
    std::shared_ptr<QuorlSubscribeVariable> m_consentAnalytics;
    std::shared_ptr<QuorlSubscribeVariable> m_consentMarketing;
    MapRef m_consentStub;
    std::unique_ptr<WebPageState> m_page;
    // Refused expression results heard while mounting and compiling; emptied after each page.
    QStringList m_refusals;
    // The trimmed resets written so far, by ResetUse::key(): a site's static pages need a few.
    QHash<QString, QString> m_trimmedResets;
    std::shared_ptr<QuorlSubscribeVariable> m_symbolicIndex;
};

} // namespace quorl
