/*
 * Writes a screen model as an indented text outline under a one-line heading. The walk goes
 * depth-first from the roots: writeNode emits a line if the node is worth one, then writeChildren
 * splits its children into runs of adjacent look-alikes, which writeRun folds. Two counters travel
 * down together: depth sets the indentation and nesting bounds the recursion. Output gathers in
 * m_text, while m_written keeps a node from being written twice.
 */
#include "mcp_tools/vision/describe_screen.h"

#include "base/number_text.h"

#include <QSet>

#include <vector>

namespace quorl {

namespace {

using Nodes = std::vector<const ScreenFactNode*>;

// How much of a text each kind of line quotes.
constexpr qsizetype kLineTextLimit = 40;
constexpr qsizetype kAlsoTextLimit = 28;
// The run members' texts an "also:" line names, and the ids a folded line names.
constexpr int kAlsoTexts = 6;
constexpr int kRunIds = 3;
// How deep the outline goes, so that malformed facts (an id that is its own child's) cannot
// recurse without end.
constexpr int kMaxNesting = ScreenModel::kMaxAncestorSteps;

QString indent(int depth)
{
    return QString(depth * 2, u' ');
}

// The limit applies to the text; the two quote marks are added after the cut.
QString quoted(const QString& text, qsizetype limit)
{
    return u"\""_qs + cutWithEllipsis(text, limit) + u"\""_qs;
}

// Good for one write() only: m_written is not cleared, so a second call would find the roots
// already written and return just the heading.
class ScreenOutline {
public:
    explicit ScreenOutline(const ScreenModel& model)
        : m_model(model)
    {}

    QString write()
    {
        m_text = heading() + u"\n\n"_qs;
        for (const ScreenFactNode* root : m_model.roots())
            writeNode(*root, 0, 0);
        // Drops the last newline, and also the blank line after the heading when no node was
        // written.
        while (!m_text.isEmpty() && m_text.back().isSpace())
            m_text.chop(1);
        return m_text;
    }

private:
    QString heading() const
    {
        QString text = u"## Screen — viewport "_qs + QString::number(m_model.rootWidth) + u"×"_qs +
                       QString::number(m_model.rootHeight);
        // Only a document wider than the viewport is mentioned: 520 in a viewport of 390 adds ",
        // document 520 wide — horizontal scroll".
        if (m_model.documentWidth && *m_model.documentWidth > m_model.rootWidth)
            text += u", document "_qs + QString::number(*m_model.documentWidth) +
                    u" wide — horizontal scroll"_qs;
        // An error takes the place of the hydration note, and only the first error is quoted.
        if (!m_model.scriptErrors.isEmpty())
            text += u", SCRIPT ERROR: "_qs + m_model.scriptErrors.front();
        else if (m_model.hydratedVars)
            text += u", hydrated ("_qs + QString::number(*m_model.hydratedVars) + u" vars)"_qs;
        if (m_model.shakeCount && *m_model.shakeCount >= 1)
            text += u", SHAKING: "_qs + QString::number(*m_model.shakeCount) + u" element"_qs +
                    (*m_model.shakeCount == 1 ? QString() : u"s"_qs);
        return text;
    }

    // An elided node passes its own depth to its children, so they take its place in the
    // indentation. Nesting grows regardless, which keeps a long chain of elided wrappers bounded
    // too.
    void writeNode(const ScreenFactNode& node, int depth, int nesting)
    {
        // The nesting test comes first so that a node dropped for being too deep is not marked as
        // written.
        if (nesting > kMaxNesting || !markWritten(node))
            return;
        const bool kept = worthKeeping(node);
        if (kept)
            m_text += line(node, depth) + u"\n"_qs;
        writeChildren(m_model.childrenOf(node), kept ? depth + 1 : depth, nesting + 1);
    }

    // Runs of like siblings are written as one folded line.
    void writeChildren(const Nodes& children, int depth, int nesting)
    {
        // Only neighbours fold: siblings shaped A A B A become a run of two, then B, then a single
        // A. Each candidate is compared with the first member of its run.
        std::size_t i = 0;
        while (i < children.size()) {
            std::size_t length = 1;
            while (i + length < children.size() &&
                   sameRun(*children[i], *children[i + length], nesting))
                ++length;
            if (length == 1)
                writeNode(*children[i], depth, nesting);
            else
                writeRun(Nodes(children.begin() + qsizetype(i),
                               children.begin() + qsizetype(i + length)),
                         depth, nesting);
            i += length;
        }
    }

    // The first member stands for the run, with its full line and its children below it; the
    // others contribute only ids and a text. Its line is written without asking worthKeeping,
    // since it carries the count.
    void writeRun(const Nodes& run, int depth, int nesting)
    {
        const ScreenFactNode& first = *run.front();
        if (!markWritten(first))
            return;
        // Five members with ids 4, 7, 9, 12 and 15 end the line with "×5 (e4,e7,e9,…)".
        QStringList ids;
        for (std::size_t i = 0; i < run.size() && i < std::size_t(kRunIds); ++i)
            ids << u"e"_qs + QString::number(run[i]->id);
        m_text += line(first, depth) + u"   ← ×"_qs + QString::number(run.size()) + u" ("_qs +
                  ids.join(u',') + (run.size() > std::size_t(kRunIds) ? u",…"_qs : QString()) +
                  u")\n"_qs;
        for (const ScreenFactNode* child : m_model.childrenOf(first))
            writeNode(*child, depth + 1, nesting + 1);
        // Starts at the second member, because the first one's own subtree is written out above.
        // Members without any text are skipped.
        QStringList texts;
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (const std::optional<QString> text = firstText(*run[i], nesting))
                texts << quoted(*text, kAlsoTextLimit);
        }
        if (texts.isEmpty())
            return;
        // With nine texts, six are listed and a closing "…" stands for the rest.
        m_text += indent(depth + 1) + u"also: "_qs + texts.mid(0, kAlsoTexts).join(u" · "_qs) +
                  (texts.size() > kAlsoTexts ? u" …"_qs : QString()) + u"\n"_qs;
    }

    // False for a node written before: malformed facts can make a node its own descendant.
    bool markWritten(const ScreenFactNode& node)
    {
        // Nodes are told apart by address, not by id, so the model's nodes must stay in place
        // while the outline is written.
        if (m_written.contains(&node))
            return false;
        m_written.insert(&node);
        return true;
    }

    // A non-visual node is dropped even if it has flags or many children. Otherwise a node is
    // elided only when it is a plain wrapper: no content, fill or flags, a parent above it, and
    // fewer than two children.
    bool worthKeeping(const ScreenFactNode& node) const
    {
        if (node.nonVisual())
            return false;
        return node.showsContent() || m_model.introducesFill(node) || !node.flags.isEmpty() ||
               !node.parent || m_model.childrenOf(node).size() >= 2;
    }

    // Leaves must also match in size, so texts of 80×20 and 120×20 stay separate lines. Nodes with
    // children fold on shape alone, whatever their sizes.
    bool sameRun(const ScreenFactNode& a, const ScreenFactNode& b, int nesting) const
    {
        if (signature(a, nesting) != signature(b, nesting))
            return false;
        return !m_model.childrenOf(a).empty() || (a.width == b.width && a.height == b.height);
    }

    // The name and the shape of the subtree: Row(Icon#i,Text,).
    QString signature(const ScreenFactNode& node, int nesting) const
    {
        QString text = node.name;
        if (node.isIcon)
            text += u"#i"_qs;
        const Nodes children = m_model.childrenOf(node);
        // The nesting cap ends the recursion when malformed facts form a cycle.
        if (children.empty() || nesting >= kMaxNesting)
            return text;
        text += u"("_qs;
        for (const ScreenFactNode* child : children)
            text += signature(*child, nesting + 1) + u","_qs;
        return text + u")"_qs;
    }

    // The node's own text, else the first one found depth-first below it.
    std::optional<QString> firstText(const ScreenFactNode& node, int nesting) const
    {
        if (node.text && !node.text->isEmpty())
            return node.text;
        if (nesting >= kMaxNesting)
            return std::nullopt;
        for (const ScreenFactNode* child : m_model.childrenOf(node)) {
            if (std::optional<QString> text = firstText(*child, nesting + 1))
                return text;
        }
        return std::nullopt;
    }

    // A typical result is: Text e12 16,40 200×24 "Hello" tap. The order of the parts is fixed, and
    // optional notes appear only when they apply.
    QString line(const ScreenFactNode& node, int depth) const
    {
        QString text = indent(depth) + node.name + u" e"_qs + QString::number(node.id);
        if (!node.isSized())
            text += u" (not laid out)"_qs;
        else
            text += u" "_qs + QString::number(node.x) + u","_qs + QString::number(node.y) +
                    u" "_qs + QString::number(*node.width) + u"×"_qs +
                    QString::number(*node.height);
        // An icon's text is replaced by the word "icon". Further texts are listed only when the
        // main text is present.
        if (node.isIcon) {
            text += u" icon"_qs;
        } else if (node.text) {
            text += u" "_qs + quoted(*node.text, kLineTextLimit);
            for (const QString& more : node.moreTexts)
                text += u" · "_qs + quoted(more, kLineTextLimit);
        }
        // The dereference relies on introducesFill being true only for a node that has a
        // background.
        if (m_model.introducesFill(node))
            text += u" bg:"_qs + *node.background;
        if (node.hasFlag(u'a'))
            text += u" tap"_qs;
        if (node.contrast)
            text += u" !contrast "_qs + formatShortestDouble(*node.contrast);
        if (node.hasFlag(u'c'))
            text += u" ⋯cut"_qs;
        if (node.hasFlag(u'?') && node.text)
            text += u" bg:?"_qs;
        if (node.isHidden())
            text += u" hidden"_qs;
        if (!node.isSized())
            text += u" !not-laid-out"_qs;
        return text;
    }

    // Held by reference, so the model must outlive the outline.
    const ScreenModel& m_model;
    QString m_text;
    QSet<const ScreenFactNode*> m_written;
};

} // namespace

// A fresh outline for each call starts with an empty m_written.
QString describeScreen(const ScreenModel& model)
{
    return ScreenOutline(model).write();
}

} // namespace quorl
