#include "web_render/document_passes.h"

#include "web_render/web_node.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// Parents whose content model is phrasing only: a heading inside them is invalid HTML.
bool isPhrasingOnly(QStringView tag)
{
    return tag == u"button" || tag == u"label" || tag == u"p" || tag == u"span" ||
           tag == u"summary" || tag == u"a" || isHeadingTag(tag);
}

double fontSizeOf(const WebNode& node)
{
    static const QRegularExpression px(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));
    const QRegularExpressionMatch match = px.match(node.styles.value(u"font-size"));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

int fontWeightOf(const WebNode& node)
{
    const QString weight = node.styles.value(u"font-weight");
    if (weight == u"bold")
        return 700;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(weight);
    return match.hasMatch() ? match.captured(0).toInt() : 400;
}

bool couldBeHeading(const WebNode& node)
{
    if (node.attributes.contains(u"data-icon"))
        return false;
    if (textBindingOf(node))
        return true;
    const QString text = node.text.value_or(QString());
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The text a node reads as: its own, then its children's, as the page shows them.
QString readText(const WebNode& node)
{
    QString text = node.text.value_or(QString());
    for (const WebNode* child : node.children)
        text += readText(*child);
    return text;
}

struct Candidate {
    WebNode* node;
    double size;
    // The node's place in the walk, a node before its children.
    int order;
};

struct Heading {
    WebNode* node;
    int order;
};

struct SemanticWalk {
    const std::function<QString(const QString&)>& localised;
    // The title the author gave the page, and the first static text that reads just that.
    QString title;
    WebNode* titleText = nullptr;
    bool hasMain = false;
    std::vector<Heading> headings;
    std::vector<Candidate> candidates;
    int visited = 0;

    // Candidates are found at their parent; they learn their own place when the walk meets them.
    QHash<const WebNode*, std::size_t> unplaced;

    void visit(WebNode& node, bool insidePhrasing)
    {
        const int order = visited++;
        if (const auto candidate = unplaced.constFind(&node); candidate != unplaced.constEnd()) {
            candidates[*candidate].order = order;
            unplaced.erase(candidate);
        }
        if (isHeadingTag(node.tag))
            headings.push_back({&node, order});
        if (node.tag == u"main")
            hasMain = true;
        if (!node.tagPinned) {
            static const QRegularExpression target(QStringLiteral("\\+'(/[^']*)'"));
            const QString onclick = node.attributes.value(u"onclick");
            if (onclick.contains(QLatin1String("location.href="))) {
                if (const QRegularExpressionMatch match = target.match(onclick); match.hasMatch()) {
                    node.tag = QStringLiteral("a");
                    node.attributes.set(QStringLiteral("href"), localised(match.captured(1)));
                    node.attributes.remove(u"onclick");
                }
            }
        }
        if (node.tag == u"img")
            node.attributes.setDefault(QStringLiteral("alt"), QString());

        std::vector<WebNode*> texts;
        for (WebNode* child : node.children) {
            if (child->tag == u"span" && !child->tagPinned &&
                (child->text || textBindingOf(*child)))
                texts.push_back(child);
        }
        const bool column = node.styles.value(u"display") == u"flex" &&
                            node.styles.value(u"flex-direction") == u"column";
        const bool phrasing = insidePhrasing || isPhrasingOnly(node.tag);
        if (!titleText && !title.isEmpty() && !phrasing) {
            for (WebNode* text : texts) {
                if (text->text && text->text->trimmed() == title && !textBindingOf(*text)) {
                    titleText = text;
                    break;
                }
            }
        }
        if (!texts.empty() && (column || texts.size() == 1) && !phrasing) {
            for (WebNode* text : texts) {
                const double size = fontSizeOf(*text);
                if (size > 0 && couldBeHeading(*text)) {
                    unplaced.insert(text, candidates.size());
                    candidates.push_back({text, size, order});
                }
            }
        }
        for (WebNode* child : node.children)
            visit(*child, phrasing);
    }
};

QStringList overflowWords(const WebNode& node)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words;
    for (const char16_t* property : {u"overflow", u"overflow-x", u"overflow-y"}) {
        // Most nodes set none of them; splitting an empty text still runs the expression.
        const QString value = node.styles.value(property);
        if (value.isEmpty())
            continue;
        for (const QString& word : value.split(blanks, Qt::SkipEmptyParts)) {
            if (word != u"visible")
                words.append(word);
        }
    }
    return words;
}

bool allScroll(const QStringList& words)
{
    return std::all_of(words.begin(), words.end(),
                       [](const QString& word) { return word == u"auto" || word == u"scroll"; });
}

bool inFlow(const WebNode& node)
{
    const QString position = node.styles.value(u"position");
    return position != u"absolute" && position != u"fixed";
}

struct Scroller {
    WebNode* node;
    WebNode* parent;
};

void documentScrollers(WebNode& node, WebNode* parent, std::vector<Scroller>& out)
{
    const QStringList words = overflowWords(node);
    if (!words.isEmpty()) {
        if (allScroll(words))
            out.push_back({&node, parent});
        return;
    }
    if (node.styles.contains(u"height") || node.styles.contains(u"max-height") ||
        node.styles.contains(u"aspect-ratio"))
        return;
    std::vector<WebNode*> next;
    if (node.styles.value(u"display") == u"contents") {
        next = node.children;
    } else {
        for (WebNode* child : node.children) {
            if (inFlow(*child))
                next.push_back(child);
        }
        if (next.size() != 1)
            next.clear();
    }
    for (WebNode* child : next)
        documentScrollers(*child, &node, out);
}

bool hasScrollerBehindOverlay(const WebNode& node, bool positioned)
{
    const QStringList words = overflowWords(node);
    if (!words.isEmpty())
        return positioned && allScroll(words);
    return std::any_of(node.children.begin(), node.children.end(), [&](const WebNode* child) {
        return hasScrollerBehindOverlay(*child, positioned || !inFlow(*child));
    });
}

} // namespace

std::optional<QString> inferSemanticTags(WebNode& root,
                                         const std::function<QString(const QString&)>& localised,
                                         const std::optional<QString>& pageTitle)
{
    SemanticWalk walk{localised, pageTitle.value_or(QString()).trimmed(), nullptr, false, {}, {}, 0,
                      {}};
    walk.visit(root, false);
    // Every page has its main landmark; headers, navigation and footers may stand inside it.
    if (!walk.hasMain && root.tag == u"div")
        root.tag = QStringLiteral("main");

    // One "h1" a page: later ones the compiler made read as the sections they are.
    WebNode* mainHeading = nullptr;
    for (const Heading& heading : walk.headings) {
        if (heading.node->tag != u"h1")
            continue;
        if (!mainHeading)
            mainHeading = heading.node;
        else if (!heading.node->tagPinned)
            heading.node->tag = QStringLiteral("h2");
    }
    if (mainHeading)
        return readText(*mainHeading);

    std::stable_sort(walk.candidates.begin(), walk.candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.size > b.size; });
    const Candidate* top = walk.candidates.empty() || walk.candidates.front().size < 18
                               ? nullptr
                               : &walk.candidates.front();
    // A page whose headings start below "h1" starts with one: its largest text when that comes
    // first, else its first heading.
    const auto firstHeading =
        std::find_if(walk.headings.begin(), walk.headings.end(),
                     [](const Heading& heading) { return !heading.node->tagPinned; });
    if (!walk.headings.empty() && (!top || walk.headings.front().order < top->order)) {
        if (firstHeading == walk.headings.end())
            return std::nullopt;
        firstHeading->node->tag = QStringLiteral("h1");
        return readText(*firstHeading->node);
    }
    // No text stands out: the one that reads as the page's title names it.
    if (!top && walk.headings.empty() && walk.titleText) {
        walk.titleText->tag = QStringLiteral("h1");
        return walk.titleText->text;
    }
    if (!top)
        return std::nullopt;
    WebNode* first = top->node;
    first->tag = QStringLiteral("h1");
    if (walk.headings.empty()) {
        for (std::size_t i = 1; i < walk.candidates.size(); ++i) {
            const Candidate& candidate = walk.candidates[i];
            if (candidate.size >= 18 && fontWeightOf(*candidate.node) > 599)
                candidate.node->tag = QStringLiteral("h2");
        }
    }
    return first->text;
}

void ensureMainLandmark(WebNode*& root, WebNodeArena& nodes)
{
    // Only a root whose tag the author chose: other roots are made "main" by the heading pass or
    // are a control or list the page consists of.
    if (!root->tagPinned)
        return;
    std::vector<const WebNode*> pending = {root};
    while (!pending.empty()) {
        const WebNode* node = pending.back();
        pending.pop_back();
        if (node->tag == u"main")
            return;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
    WebNode* main = nodes.make(QStringLiteral("main"));
    main->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    main->children = {root};
    root = main;
}

void localiseLinks(WebNode& root, const std::function<QString(const QString&)>& localised)
{
    if (const QString* href = root.attributes.find(u"href"))
        root.attributes.set(QStringLiteral("href"), localised(*href));
    for (WebNode* child : root.children)
        localiseLinks(*child, localised);
}

void eagerFirstImages(WebNode& root)
{
    int budget = 3;
    const std::function<void(WebNode&)> walk = [&](WebNode& node) {
        if (budget == 0)
            return;
        if (node.tag == u"img") {
            node.attributes.remove(u"loading");
            --budget;
        }
        for (WebNode* child : node.children)
            walk(*child);
    };
    walk(root);
}

bool settleDocumentScroller(WebNode& root)
{
    std::vector<Scroller> scrollers;
    documentScrollers(root, nullptr, scrollers);
    if (scrollers.size() == 1) {
        WebNode& scroller = *scrollers.front().node;
        for (const char16_t* property : {u"overflow", u"overflow-y", u"overflow-x"})
            scroller.styles.remove(property);
        scroller.styles.set(QStringLiteral("justify-self"), QStringLiteral("stretch"));
        scroller.styles.setDefault(QStringLiteral("width"), QStringLiteral("100%"));
        if (WebNode* parent = scrollers.front().parent) {
            for (WebNode* sibling : parent->children) {
                if (sibling != &scroller && sibling->styles.value(u"position") == u"absolute")
                    sibling->styles.set(QStringLiteral("position"), QStringLiteral("fixed"));
            }
        }
        return false;
    }
    return scrollers.empty() && hasScrollerBehindOverlay(root, false);
}

} // namespace quorl
