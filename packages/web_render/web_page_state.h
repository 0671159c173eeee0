#pragma once

// Everything the web compiler keeps for the page it is compiling. The compiler makes a fresh one
// at the start of every page and drops it (handing the node store to the page's plan) at the end,
// so a page never sees what an earlier page left behind.

#include "base/value.h"
#include "web_render/author_assets.h"
#include "web_render/builders/data/data_services.h"
#include "web_render/compile_warning.h"
#include "web_render/page_stylesheet.h"
#include "web_render/web_node.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlCallbackVariable;
class QuorlElement;
class QuorlExpressionContext;
class QuorlMacrosElement;
class QuorlSubscribeVariable;

// A switcher (or indexed stack) of the page: its container node, whose children are the cases
// (each marked "data-quorl-case"), and what decides the case shown.
struct WebSwitcher {
    // The key of the case shown now; none matches the case without a key.
    std::optional<QString> active;
    int group = 0;
    // An indexed stack keeps every case in the page; a switcher keeps only the one shown.
    bool keepAll = false;
    WebNode* node = nullptr;
    // The switch variable; none for a switcher fixed by its markup.
    std::shared_ptr<QuorlSubscribeVariable> variable;
};

// A LayoutBuilder whose box size the page script publishes: the box is marked "data-quorl-size"
// with the id, and each output (maxWidth, minHeight, ...) is written from the box's width or
// height. The outputs start at `seedWidth`.
struct WebSizeClient {
    int id = 0;
    std::vector<std::pair<QString, std::shared_ptr<QuorlSubscribeVariable>>> outputs;
    double seedWidth = 0;
};

// A LayoutBuilder whose scroll offset the page script publishes ("data-quorl-sscroll").
struct WebScrollOffsetClient {
    int id = 0;
    std::shared_ptr<QuorlSubscribeVariable> offset;
};

// Sensors: an element the page script watches, marked with a numbered data attribute
// ("data-quorl-hover", "data-quorl-focus", "data-quorl-pointer", "data-quorl-inview",
// "data-quorl-video"), and the page variables it publishes what it sees to. A variable left unset
// is not published.
struct WebHoverClient {
    std::shared_ptr<QuorlSubscribeVariable> hovered;
    int id = 0;
};

struct WebFocusClient {
    std::shared_ptr<QuorlSubscribeVariable> focused;
    int id = 0;
};

// The pointer's offset from the element's centre.
struct WebPointerClient {
    int id = 0;
    std::shared_ptr<QuorlSubscribeVariable> x;
    std::shared_ptr<QuorlSubscribeVariable> y;
};

// The page's scrolling (no element: whichever scroller moved last).
struct WebScrollDataClient {
    std::shared_ptr<QuorlSubscribeVariable> offset;
    std::shared_ptr<QuorlSubscribeVariable> progress;
};

struct WebInViewClient {
    int id = 0;
    bool once = false;
    double threshold = 0.01;
    std::shared_ptr<QuorlSubscribeVariable> visible;
    std::shared_ptr<QuorlSubscribeVariable> amount;
};

// One lifecycle slot of a video: shown with its own display value while the video's state maps
// to its name ("loading", "ready" or "error"), hidden otherwise.
struct WebVideoSlot {
    WebNode* node = nullptr;
    QString slot;
    std::optional<QString> display;
};

// A video with reactive state: the variables its state, position and duration go to, and the
// variables that receive its play, pause and seek actions.
struct WebVideoClient {
    int id = 0;
    std::vector<WebVideoSlot> slots;
    std::shared_ptr<QuorlSubscribeVariable> status;
    std::shared_ptr<QuorlSubscribeVariable> position;
    std::shared_ptr<QuorlSubscribeVariable> duration;
    std::shared_ptr<QuorlSubscribeVariable> play;
    std::shared_ptr<QuorlSubscribeVariable> pause;
    std::shared_ptr<QuorlSubscribeVariable> seek;
};

// A Ticker: the page script runs the body every `ms` milliseconds.
struct WebTicker {
    std::shared_ptr<QuorlExpressionContext> body;
    int id = 0;
    std::int64_t ms = 0;
};

// An Animated number: the page script tweens `target` towards `source` whenever it changes.
struct WebAnimatedNumber {
    std::shared_ptr<QuorlSubscribeVariable> target;
    // A variable or an expression.
    Value source;
    std::int64_t durationMs = 400;
    std::optional<QString> curve;
};

// A Clipboard element of the page: the variable that receives its copy action, the text to copy
// (an expression or a fixed text), and the toast shown after copying (no toast without a message).
struct WebClipboard {
    std::shared_ptr<QuorlSubscribeVariable> copy;
    Value text;
    QString message;
    QString icon;
    std::int64_t durationMs = 2000;
};

// A Records element: a local record collection and the variables its records, their count and
// its fixed loaded and error flags go to (each optional).
struct WebRecordsClient {
    QString collection;
    bool includeDeleted = false;
    std::shared_ptr<QuorlSubscribeVariable> data;
    std::shared_ptr<QuorlSubscribeVariable> count;
    std::shared_ptr<QuorlSubscribeVariable> loaded;
    std::shared_ptr<QuorlSubscribeVariable> error;
};

// A FileUpload element: where files go (`url`: an expression or a fixed text), what may be
// chosen, the variables it publishes to and receives its actions in, and its callback.
struct WebFileUpload {
    int number = 0;
    Value url;
    QString accept;
    bool multiple = false;
    std::int64_t maxBytes = 0;
    QString idField = QStringLiteral("id");
    bool autoUpload = true;
    std::shared_ptr<QuorlSubscribeVariable> files;
    std::shared_ptr<QuorlSubscribeVariable> ids;
    std::shared_ptr<QuorlSubscribeVariable> pending;
    std::shared_ptr<QuorlSubscribeVariable> pick;
    std::shared_ptr<QuorlSubscribeVariable> remove;
    std::shared_ptr<QuorlSubscribeVariable> upload;
    std::shared_ptr<QuorlCallbackVariable> onUploaded;
};

// A Captcha element; its box is the element "_rcap" + number.
struct WebCaptcha {
    int number = 0;
    std::shared_ptr<QuorlSubscribeVariable> token;
    std::shared_ptr<QuorlSubscribeVariable> failed;
    std::shared_ptr<QuorlSubscribeVariable> verify;
    std::shared_ptr<QuorlCallbackVariable> onVerified;
};

// An Assistant element; its captcha box is "_rast" + number, the box's notice that id + "n".
// The question and the consent are each a variable, an expression or a plain value.
struct WebAssistant {
    int number = 0;
    Value question;
    Value consent;
    QString locale;
    std::shared_ptr<QuorlSubscribeVariable> ask;
    std::shared_ptr<QuorlSubscribeVariable> state;
    std::shared_ptr<QuorlSubscribeVariable> message;
    std::shared_ptr<QuorlSubscribeVariable> blocks;
    std::shared_ptr<QuorlSubscribeVariable> action;
    std::shared_ptr<QuorlSubscribeVariable> pending;
    std::shared_ptr<QuorlSubscribeVariable> history;
    std::shared_ptr<QuorlSubscribeVariable> forget;
};

// The page's consent banner: its root node (it always gets an element id) and whether an
// undecided visitor sees it even when nothing on the page waits for consent.
struct WebConsentBanner {
    WebNode* root = nullptr;
    bool always = false;
};

// A list whose rows the page script may render from client data: its container, the row template
// and the raw item count, registered by the list compilers; the row node, the index variable, the
// source of the rows and the client variables the row reads are set when the list is resolved.
struct WebClientList {
    int id = 0;
    WebNode* container = nullptr;
    std::shared_ptr<QuorlMacrosElement> rowTemplate;
    // A number, an expression, a variable (whose list's length counts), anything else as the
    // element holds it, or none.
    std::optional<Value> itemCount;
    // The rows stand in the container as they are (a Repeat's copies among its siblings), not as
    // list items.
    bool plainRows = false;
    WebNode* itemNode = nullptr;
    std::shared_ptr<QuorlSubscribeVariable> indexVar;
    std::shared_ptr<QuorlSubscribeVariable> source;
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> reads;
};

// The axis of the innermost CustomScrollView whose children are being compiled.
struct WebScrollAxis {
    bool horizontal = false;
    bool reversed = false;
};

// A paint arc whose sweep follows variables: the page script rewrites its "d" with R$svg.arc.
// `value`, `sweep` and `startAngle` are each a variable, an expression, a number or null.
struct WebReactiveArc {
    WebNode* node = nullptr;
    Value value;
    Value sweep;
    Value startAngle;
    double cx = 0;
    double cy = 0;
    double r = 0;
    bool filled = false;
    bool useCenter = false;
};

// A stroked paint shape drawn only in part: the page script sets its dash to the drawn fraction,
// the build-time `value` or, with a `reactive` source (a variable or an expression), its value.
struct WebDashRecord {
    WebNode* node = nullptr;
    Value reactive;
    double value = 1;
};

// An `Animated loop:` that runs on the page script's clock: its value variable and its
// parameters as the compile read them. `paused` is a variable, an expression or a plain value.
struct WebScriptedLoop {
    WebNode* node = nullptr;
    std::shared_ptr<QuorlSubscribeVariable> value;
    std::int64_t durationMs = 600;
    std::int64_t delayMs = 0;
    std::optional<QString> curve;
    std::optional<Value> paused;
};

// The `run:` body of an Initializes (once) or Subscribes element.
struct WebRunEffect {
    std::shared_ptr<QuorlCallbackVariable> body;
    QString name;
    bool once = true;
};

// The loading, ready and error slots of a data element fetched in the browser, and the display
// each slot node had as compiled (none when it had none).
struct WebLifecycleToggle {
    std::shared_ptr<QuorlSubscribeVariable> loaded;
    std::shared_ptr<QuorlSubscribeVariable> error;
    WebNode* loadingNode = nullptr;
    WebNode* readyNode = nullptr;
    WebNode* errorNode = nullptr;
    QHash<const WebNode*, std::optional<QString>> displays;
};

struct WebPageState {
    // The page's nodes; removed nodes are only unlinked, so the identity sets below never dangle.
    std::shared_ptr<WebNodeArena> nodes = std::make_shared<WebNodeArena>();

    // Warnings in order of first appearance, without repeats.
    std::vector<CompileWarning> warnings;
    QSet<CompileWarning> warningSet;
    // The element being compiled, whose place a warning names; null between elements.
    const QuorlElement* currentElement = nullptr;
    // The nodes whose declarations passed the CSS text check.
    QSet<const WebNode*> cssChecked;

    // Anchors: ids given by "#" keys.
    QSet<QString> anchorIds;
    bool hasAnchors = false;
    // A paint surface drew a round dot: the page needs the aspect fixer.
    bool hasRoundDots = false;

    // The first web hints' page title and description, and structured-data blocks.
    std::optional<QString> pageTitle;
    std::optional<QString> pageDescription;
    QStringList jsonLdBlocks;

    // Scripts of the page's Script elements, in compile order.
    std::vector<AuthorScript> authorScripts;

    // Memo of the visible-content test, and containers the client script fills.
    QHash<const WebNode*, bool> visibleContent;
    QSet<const WebNode*> clientFilledNodes;
    // Nodes that must get an element id.
    QSet<const WebNode*> addressedNodes;
    // Switchers in compile order; after settling, only those the browser switches.
    std::vector<WebSwitcher> switchers;

    // Clipboard elements in compile order.
    std::vector<WebClipboard> clipboards;
    // Records, uploads, captchas and assistants in compile order; the consent banner.
    std::vector<WebRecordsClient> recordsClients;
    std::vector<WebFileUpload> fileUploads;
    std::vector<WebCaptcha> captchas;
    std::vector<WebAssistant> assistants;
    std::optional<WebConsentBanner> consent;
    // The site's record schema as a script object literal ("{}" without one).
    QString recordSchemaJs = QStringLiteral("{}");
    // The site's captcha settings as script (the "cfg" of each captcha), "null" without any.
    QString captchaConfigJs = QStringLiteral("null");
    // Where the captcha service's client script is loaded from, and the language of the boxes.
    QString captchaScript;
    QString captchaLanguage = QStringLiteral("en");

    // Item template instances built for the page, for the origin analysis.
    std::vector<std::shared_ptr<QuorlElement>> templateInstances;
    // Script expressions that give variables their first client value in place of a literal.
    QHash<const QuorlSubscribeVariable*, QString> stateInitJs;

    // What the page stylesheet writes after the node rules: switchers on the size class, the
    // state keys of variables published as "--v-" and "--b-" properties, the number of "--sN"
    // slot properties, and keyframes by name ("rk0", ...) in insertion order.
    std::vector<MediaSwitcher> mediaSwitchers;
    QStringList cssValueVars;
    QStringList cssFlagVars;
    int slotVarCount = 0;
    std::vector<std::pair<QString, QString>> keyframes;

    // The page's element id counter (IdGen): the next number ("r" + number) a node that needs an
    // id takes. Placement and the HTML emitter share it, so ids never repeat within a page.
    std::int64_t nextNodeId = 0;

    // Elements copied by repeats and template lists, and the element count of each template.
    std::int64_t copiedElements = 0;
    QHash<const QuorlElement*, std::int64_t> templateSizes;
    // The roots that hold the page's template instances alive while the page compiles.
    std::vector<std::shared_ptr<QuorlElement>> instanceRoots;

    // Node rebuilds made to probe reactive styles, and whether the page's limit was reported.
    std::int64_t probeRebuilds = 0;
    bool probeLimitReported = false;

    // Layout builders: the width variables of the innermost one being compiled (empty outside
    // any), the values of the variables seeded with the widest layout (restored before the
    // script is written), the size and scroll clients, and each container node's width set.
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> containerWidthVars;
    std::vector<std::pair<std::shared_ptr<QuorlSubscribeVariable>, Value>> sizeSeeds;
    std::vector<WebSizeClient> sizeClients;
    std::vector<WebScrollOffsetClient> scrollOffsetClients;
    // Sensors in compile order; the sensor elements fill them.
    std::vector<WebHoverClient> hoverClients;
    std::vector<WebFocusClient> focusClients;
    std::vector<WebPointerClient> pointerClients;
    std::vector<WebScrollDataClient> scrollDataClients;
    std::vector<WebInViewClient> inViewClients;
    std::vector<WebVideoClient> videoClients;
    QHash<const WebNode*, std::vector<std::shared_ptr<QuorlSubscribeVariable>>> containerNodes;

    // Switch groups handed out so far, animated-size boxes, tickers and animated numbers.
    int switchCount = 0;
    std::vector<int> animatedSizes;
    std::vector<WebTicker> tickers;
    std::vector<WebAnimatedNumber> animatedNumbers;

    // Scroll views: the axis pinned bars stick along (none outside any CustomScrollView), the
    // reactive "physics" that locks the document's scroll, and a build-time lock of it.
    std::optional<WebScrollAxis> scrollAxis;
    std::shared_ptr<QuorlExpressionContext> scrollLock;
    bool noDocumentScroll = false;
    // Candidate client-rendered lists in registration order, and the next list number.
    std::vector<WebClientList> clientLists;
    int clientListCount = 0;
    // Paint surfaces: arcs and dashes the page script draws.
    std::vector<WebReactiveArc> reactiveArcs;
    std::vector<WebDashRecord> dashRecords;

    // Animated loops: one map per loop being compiled from each element a web builder compiled
    // inside it to its node; whether a keyframe loop was attached; loops on the script's clock.
    std::vector<QHash<const QuorlElement*, WebNode*>> loopNodeMaps;
    bool hasCssLoops = false;
    std::vector<WebScriptedLoop> scriptedLoops;

    // The page's named actions (Actions), by name in first-declaration order: the page script
    // publishes them as window.R$act, which buttons with a plain action name call.
    std::vector<std::pair<QString, std::shared_ptr<QuorlCallbackVariable>>> namedActions;

    // Lifecycle wrappers and the slots of data elements.
    std::vector<WebRunEffect> runEffects;
    std::vector<WebLifecycleToggle> lifecycleToggles;

    // HTTP data, request headers, client filters, mapped values, sessions and route data.
    WebDataServices data;
};

} // namespace quorl
