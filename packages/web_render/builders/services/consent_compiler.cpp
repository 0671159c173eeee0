// The consent banner of a page: the Consent element (the default banner, or the author's own
// content inside a fixed wrapper) and the default banner the compiler adds by itself when
// something on the page waits for consent. One banner per page; the resolve step registers the
// two consent variables the runtime writes.

#include "element_parser/markup/element.h"
#include "web_render/code_highlight.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QStringList>

namespace quorl {

namespace {

// Builds the cookie banner of a page as a tree of web nodes and records its root in the page
// state. An explicit element goes through compileConsent, which wraps its own children or hands
// the author's texts to consentBanner; addConsentBannerWhenNeeded reaches the same consentBanner
// after scanning the compiled page. Both paths store the root in m_page->consent, and that field
// is what stops a second banner. The scan must therefore run after the elements are compiled, and
// resolveConsent after both, since it registers its variables only when a banner exists.
struct ConsentWords {
    QString title, message, accept, reject, settings, analytics, marketing, save;
};

// The locale is lowercased and matched by prefix, so `ru`, `RU` and `ru-RU` all give the Russian
// words, and any other value, an empty one included, gives the English ones. Both lists fill
// ConsentWords by position, so a new field must be added at the same place in the struct and in
// both lists.
ConsentWords consentWordsFor(const QString& locale)
{
    if (locale.toLower().startsWith(QLatin1String("ru")))
        return {QStringLiteral("Файлы cookie"),
                QStringLiteral("Сайт использует cookie. Аналитические и рекламные включаются "
                               "только с вашего согласия."),
                QStringLiteral("Принять все"),
                QStringLiteral("Отклонить"),
                QStringLiteral("Настроить"),
                QStringLiteral("Аналитика"),
                QStringLiteral("Реклама"),
                QStringLiteral("Сохранить")};
    return {QStringLiteral("Cookies"),
            QStringLiteral("This site uses cookies. Analytics and marketing cookies load only "
                           "with your consent."),
            QStringLiteral("Accept all"),
            QStringLiteral("Reject"),
            QStringLiteral("Customize"),
            QStringLiteral("Analytics"),
            QStringLiteral("Marketing"),
            QStringLiteral("Save")};
}

void setConsentStyles(WebNode& node,
                      std::initializer_list<std::pair<const char16_t*, QString>> styles)
{
    for (const auto& [name, value] : styles)
        node.styles.set(QString::fromUtf16(name), value);
}

// No handler is attached here: the value of `data-consent-act` is the only thing that tells one
// button from another, so these strings must stay in step with whatever reads them. The explicit
// `button` type keeps a click from submitting a form around the banner.
WebNode* consentButton(WebNodeArena& nodes, const QString& act, const QString& text, bool accent)
{
    WebNode* button = nodes.make(QStringLiteral("button"));
    button->attributes.set(QStringLiteral("type"), QStringLiteral("button"));
    button->attributes.set(QStringLiteral("data-consent-act"), act);
    button->text = text;
    setConsentStyles(*button, {{u"padding", QStringLiteral("8px 18px")},
                               {u"border-radius", QStringLiteral("8px")},
                               {u"border", QStringLiteral("none")},
                               {u"cursor", QStringLiteral("pointer")},
                               {u"font", QStringLiteral("inherit")},
                               {u"white-space", QStringLiteral("nowrap")}});
    // The colours come from the page's theme variables, and the value after the comma applies when
    // the page does not define them.
    if (accent) {
        button->styles.set(QStringLiteral("background"), QStringLiteral("var(--accent, #4c6fff)"));
        button->styles.set(QStringLiteral("color"), QStringLiteral("var(--on-accent, #ffffff)"));
    } else {
        button->styles.set(QStringLiteral("background"), QStringLiteral("transparent"));
        button->styles.set(QStringLiteral("color"), QStringLiteral("inherit"));
    }
    return button;
}

// The checkbox sits inside its label, so a click on the text toggles it without an `id` and `for`
// pair. No `checked` attribute is set, so the category starts switched off in the HTML.
WebNode* consentToggle(WebNodeArena& nodes, const QString& category, const QString& text)
{
    WebNode* label = nodes.make(QStringLiteral("label"));
    setConsentStyles(*label, {{u"display", QStringLiteral("flex")},
                              {u"align-items", QStringLiteral("center")},
                              {u"gap", QStringLiteral("8px")},
                              {u"cursor", QStringLiteral("pointer")}});
    WebNode* box = nodes.make(QStringLiteral("input"));
    box->attributes.set(QStringLiteral("type"), QStringLiteral("checkbox"));
    box->attributes.set(QStringLiteral("data-consent-cat"), category);
    WebNode* span = nodes.make(QStringLiteral("span"));
    span->text = text;
    label->children = {box, span};
    return label;
}

// Walks the tree with its own stack instead of recursion and stops at the first match. The last
// child is visited first, which does not matter for a yes or no answer. Each child is
// dereferenced, so a null must never be put into `children`.
bool anyConsentNode(const WebNode& root, const std::function<bool(const WebNode&)>& test)
{
    std::vector<const WebNode*> pending = {&root};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        if (test(*node))
            return true;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    return false;
}

} // namespace

WebNode* WebCompiler::compileConsent(QuorlElement& element)
{
    // This check comes before any parameter is read, so the first banner compiled wins. The early
    // returns leave m_page->consent unset, so after an element with a bad `position` a later one,
    // or the default banner, can still take the place.
    if (m_page->consent) {
        warn(web_warning::unsupportedValue,
             QStringLiteral("Consent: баннер на странице один — второй элемент пропущен"));
        return nullptr;
    }
    const QString side =
        ElementRead::strAt(element, QStringLiteral("position")).value_or(QStringLiteral("bottom"));
    // The value is used further down as the name of a CSS property, so nothing but these two words
    // may get past this point.
    if (side != u"bottom" && side != u"top") {
        warn(web_warning::unsupportedValue,
             QStringLiteral("Consent: `position` бывает `bottom` или `top`, получено «") + side +
                 QStringLiteral("»; элемент пропущен"));
        return nullptr;
    }
    const bool always = boolParam(element, QStringLiteral("always"), false);
    // The order matters: entry i here is read into entry i of `slots` below, so the two arrays
    // must be changed together.
    const char16_t* const textNames[] = {u"title",       u"message",     u"acceptLabel",
                                         u"rejectLabel", u"policyLabel", u"policyUrl"};
    // With children present the texts have no place to go. They are collected only to be named in
    // one warning, and the banner is still built from the children.
    if (!children(element).empty()) {
        QStringList written;
        for (const char16_t* name : textNames) {
            if (ElementRead::hasAt(element, QString::fromUtf16(name)))
                written.append(u'`' + QString::fromUtf16(name) + u'`');
        }
        if (!written.isEmpty()) {
            warn(web_warning::unsupportedValue,
                 QStringLiteral("Consent: у баннера своё содержимое — ") +
                     written.join(QStringLiteral(", ")) +
                     QStringLiteral(" показать некому, параметр пропущен"));
        }
        WebNode* content = passthroughChild(element);
        // The root switches pointer events off and children inherit that, so the content has to
        // switch them on again. This way the empty strip beside the content lets clicks through to
        // the page below.
        if (content)
            content->styles.set(QStringLiteral("pointer-events"), QStringLiteral("auto"));
        WebNode* root = m_page->nodes->make(QStringLiteral("div"));
        root->attributes.set(QStringLiteral("data-quorl-consent"), QString());
        setConsentStyles(*root, {{u"position", QStringLiteral("fixed")},
                                 {u"left", QStringLiteral("0")},
                                 {u"right", QStringLiteral("0")}});
        // The side doubles as the property name: `top` gives `top: 16px`, and `bottom` gives
        // `bottom: 16px`.
        root->styles.set(side, QStringLiteral("16px"));
        // The wrapper starts with `display: none`, so the banner is in the HTML but not seen until
        // its display is changed.
        setConsentStyles(*root, {{u"padding", QStringLiteral("0 16px")},
                                 {u"box-sizing", QStringLiteral("border-box")},
                                 {u"z-index", QStringLiteral("1000")},
                                 {u"display", QStringLiteral("none")},
                                 {u"justify-content", QStringLiteral("center")},
                                 {u"pointer-events", QStringLiteral("none")}});
        if (content)
            root->children.push_back(content);
        m_page->addressedNodes.insert(root);
        m_page->consent = WebConsentBanner{root, always};
        return root;
    }
    ConsentTexts texts;
    // The pointers lead into the local `texts`, which outlives the loop. A text the author left
    // out stays without a value, and that is how consentBanner knows to use the locale's own
    // words.
    std::optional<QString>* const slots[] = {&texts.title,       &texts.message,
                                             &texts.acceptLabel, &texts.rejectLabel,
                                             &texts.policyLabel, &texts.policyUrl};
    for (std::size_t i = 0; i < std::size(textNames); ++i)
        *slots[i] = ElementRead::strAt(element, QString::fromUtf16(textNames[i]));
    return consentBanner(always, side, texts);
}

// Overwrites m_page->consent without looking at it, so a caller must first make sure that no
// banner exists. `side` must be `top` or `bottom`, as it becomes a style name here too.
WebNode* WebCompiler::consentBanner(bool always, const QString& side, const ConsentTexts& texts)
{
    const ConsentWords words = consentWordsFor(pageLocale());
    WebNodeArena& nodes = *m_page->nodes;
    WebNode* root = nodes.make(QStringLiteral("div"));
    root->attributes.set(QStringLiteral("data-quorl-consent"), QString());
    setConsentStyles(*root, {{u"position", QStringLiteral("fixed")},
                             {u"left", QStringLiteral("0")},
                             {u"right", QStringLiteral("0")}});
    root->styles.set(side, QStringLiteral("0"));
    // The shadow falls towards the page: 2px down from a bar at the top, 2px up from a bar at the
    // bottom.
    setConsentStyles(
        *root, {{u"z-index", QStringLiteral("1000")},
                {u"display", QStringLiteral("none")},
                {u"align-items", QStringLiteral("center")},
                {u"flex-wrap", QStringLiteral("wrap")},
                {u"gap", QStringLiteral("16px")},
                {u"padding", QStringLiteral("16px 20px")},
                {u"background", QStringLiteral("var(--surface, #ffffff)")},
                {u"color", QStringLiteral("var(--text, #1a1a1a)")},
                {u"box-shadow", side == u"top" ? QStringLiteral("0 2px 16px rgba(0,0,0,.18)")
                                               : QStringLiteral("0 -2px 16px rgba(0,0,0,.18)")}});

    // The text takes the free width but never goes below 240px. With buttons 400px wide the row
    // needs 240 + 16 + 400 = 656px inside the padding; on anything narrower the buttons wrap onto
    // the next line.
    WebNode* textBlock = nodes.make(QStringLiteral("div"));
    setConsentStyles(*textBlock, {{u"flex", QStringLiteral("1")},
                                  {u"min-width", QStringLiteral("240px")},
                                  {u"font-size", QStringLiteral("14px")},
                                  {u"line-height", QStringLiteral("1.4")}});
    WebNode* title = nodes.make(QStringLiteral("div"));
    title->styles.set(QStringLiteral("font-weight"), QStringLiteral("600"));
    title->text = texts.title.value_or(words.title);
    WebNode* message = nodes.make(QStringLiteral("div"));
    message->text = texts.message.value_or(words.message);
    textBlock->children = {title, message};
    // The link needs both its words and its address; with one of them absent no link is built.
    if (texts.policyLabel && texts.policyUrl) {
        WebNode* policy = nodes.make(QStringLiteral("a"));
        policy->styles.set(QStringLiteral("color"), QStringLiteral("inherit"));
        policy->attributes.set(QStringLiteral("href"), *texts.policyUrl);
        policy->text = *texts.policyLabel;
        textBlock->children.push_back(policy);
    }

    WebNode* buttons = nodes.make(QStringLiteral("div"));
    setConsentStyles(*buttons, {{u"display", QStringLiteral("flex")},
                                {u"gap", QStringLiteral("12px")},
                                {u"flex-shrink", QStringLiteral("0")},
                                {u"flex-wrap", QStringLiteral("wrap")}});
    // Only the reject and accept labels can come from the author. The settings button, the panel's
    // labels and its save button take the locale's words.
    buttons->children = {consentButton(nodes, QStringLiteral("settings"), words.settings, false),
                         consentButton(nodes, QStringLiteral("reject"),
                                       texts.rejectLabel.value_or(words.reject), false),
                         consentButton(nodes, QStringLiteral("accept"),
                                       texts.acceptLabel.value_or(words.accept), true)};

    // The full-width basis makes the panel take a line of its own under the text and buttons in
    // the wrapping root. It is hidden separately from the root, so showing the banner does not
    // open it.
    WebNode* panel = nodes.make(QStringLiteral("div"));
    panel->attributes.set(QStringLiteral("data-consent-panel"), QString());
    setConsentStyles(*panel, {{u"display", QStringLiteral("none")},
                              {u"flex-basis", QStringLiteral("100%")},
                              {u"align-items", QStringLiteral("center")},
                              {u"gap", QStringLiteral("20px")},
                              {u"flex-wrap", QStringLiteral("wrap")},
                              {u"font-size", QStringLiteral("14px")}});
    panel->children = {consentToggle(nodes, QStringLiteral("analytics"), words.analytics),
                       consentToggle(nodes, QStringLiteral("marketing"), words.marketing),
                       consentButton(nodes, QStringLiteral("save"), words.save, true)};

    root->children = {textBlock, buttons, panel};
    m_page->addressedNodes.insert(root);
    m_page->consent = WebConsentBanner{root, always};
    return root;
}

// Needs the finished trees and the filled lists of assistants and author scripts; run earlier, it
// would miss them. An explicit banner ends it at once.
void WebCompiler::addConsentBannerWhenNeeded(std::vector<WebNode*>& topLevel)
{
    if (m_page->consent)
        return;
    // These checks only read options and page state. If one of them holds, the loop below stops on
    // its first pass and no tree is walked.
    bool needed = m_options.consentExpected || !m_page->assistants.empty() ||
                  std::any_of(m_page->authorScripts.begin(), m_page->authorScripts.end(),
                              [](const AuthorScript& s) { return s.requiresConsent.has_value(); });
    for (const WebNode* node : topLevel) {
        if (needed)
            break;
        // Both attributes must be on the same node; `data-consent` on any other kind of node does
        // not call for a banner.
        needed = anyConsentNode(*node, [](const WebNode& n) {
            return n.attributes.contains(u"data-quorl-html") &&
                   n.attributes.contains(u"data-consent");
        });
        // Code blocks are gathered only when the walk above found nothing, and one live block is
        // enough.
        if (!needed) {
            const std::vector<WebCodeBlock> blocks = WebCode::blocksOf(*node);
            needed = std::any_of(blocks.begin(), blocks.end(),
                                 [](const WebCodeBlock& block) { return block.live; });
        }
    }
    // The push waits until the loop has ended, because growing the vector inside it would
    // invalidate its iterators. Empty texts mean the locale's words throughout and no policy link.
    if (needed)
        topLevel.push_back(consentBanner(false, QStringLiteral("bottom"), {}));
}

// Both variables start as false, so neither category counts as agreed to by default. On a page
// without a banner they are not registered at all.
void WebCompiler::resolveConsent(OriginModel& origins)
{
    if (!m_page->consent)
        return;
    origins.addClientData(m_consentAnalytics, Value(false));
    origins.addClientData(m_consentMarketing, Value(false));
}

} // namespace quorl
