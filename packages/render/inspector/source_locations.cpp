/*
 * Maps an element to a place in a markup file and lists the macro calls around it. Both
 * resolveSourceLocation and selectionChainFrames take an offset recorded on an element, complete
 * its path with quorlSourceFile, fetch the line table from the caller's SourceLinesCache and turn
 * the offset into line and column. That cache is the shared state: passing one instance to several
 * calls lets them reuse texts already read. Where the text is missing, a location gets a fixed
 * position and a chain frame gets none.
 */
#include "render/inspector/source_locations.h"

#include "base/value_map.h"
#include "element_parser/markup/element.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// Bounds the walk along clonedFrom, so a chain that loops back on itself still ends.
constexpr int kCloneSteps = 20;

bool hasSource(const QuorlElement& element)
{
    return !element.sourcePath().isEmpty();
}

// The element itself, or where the top document uses it when it comes from another file.
const QuorlElement& callSiteTarget(const QuorlElement& element)
{
    // Each hit overwrites the last, so the path of the outermost ancestor with a source remains.
    // For an element written in file b and used from file a, that is a, and the second loop
    // returns the nearest ancestor written in a.
    QString topPath;
    for (const QuorlElement* node = &element; node; node = node->parent())
        if (hasSource(*node))
            topPath = node->sourcePath();
    if (topPath.isEmpty() || element.sourcePath() == topPath)
        return element;
    for (const QuorlElement* node = element.parent(); node; node = node->parent())
        if (node->sourcePath() == topPath)
            return *node;
    return element;
}

std::int64_t subtreeEndOffset(const QuorlElement& element, const QString& path,
                              std::int64_t initial)
{
    // `initial` is the floor, so an element without located children keeps its own end. Nodes from
    // other files do not move the end, but the walk still goes through them, because content of
    // this file may sit deeper.
    std::int64_t end = initial;
    std::vector<QuorlElementRef> pending = element.childElements();
    while (!pending.empty()) {
        const QuorlElementRef node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (node->sourcePath() == path && node->headerEndOffset() != QuorlElement::kNoOffset)
            end = std::max(end, node->headerEndOffset());
        for (QuorlElementRef& child : node->childElements())
            pending.push_back(std::move(child));
    }
    return end;
}

// A "$Name" macro call written exactly at the offset.
std::optional<QString> macroCalledAt(const QString& text, std::int64_t offset)
{
    // Anchoring stops the search from running on to a later macro: at the `$` of `$Card(` it gives
    // `$Card`, at a space before it nothing.
    static const QRegularExpression call(QStringLiteral("\\$[A-Za-z_]\\w*"));
    const QRegularExpressionMatch match = call.match(text, offset, QRegularExpression::NormalMatch,
                                                     QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

} // namespace

SourceLines::SourceLines(QString text)
    : m_text(std::move(text))
{
    // Offset 0 starts a line even in an empty text, so at() has an entry to land on.
    m_lineStarts.push_back(0);
    for (qsizetype i = 0; i < m_text.size(); ++i)
        if (m_text.at(i) == u'\n')
            m_lineStarts.push_back(i + 1);
}

SourceLines::Position SourceLines::at(std::int64_t offset) const
{
    const std::int64_t clamped = std::clamp<std::int64_t>(offset, 0, m_text.size());
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), clamped);
    const std::size_t line = static_cast<std::size_t>(after - m_lineStarts.begin()) - 1;
    return {static_cast<int>(line) + 1, static_cast<int>(clamped - m_lineStarts[line])};
}

SourceLinesCache::SourceLinesCache(SourceTextReader reader)
    : m_reader(std::move(reader))
{}

const SourceLines* SourceLinesCache::operator[](const QString& path)
{
    auto found = m_lines.constFind(path);
    if (found == m_lines.constEnd()) {
        // A failed read is stored as an empty pointer, so it is not tried again. Returned pointers
        // survive later insertions because the hash holds the line tables through shared_ptr, not
        // in place.
        std::optional<QString> text = m_reader ? m_reader(path) : std::nullopt;
        found = m_lines.insert(path, text ? std::make_shared<SourceLines>(std::move(*text))
                                          : std::shared_ptr<SourceLines>());
    }
    return found->get();
}

QString quorlSourceFile(const QString& path)
{
    // Without a separator both searches give -1 and the whole path is the last segment. A dot in a
    // directory does not count: `v1.2/home` becomes `v1.2/home.quorl`.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView last = QStringView(path).mid(slash + 1);
    return last.contains(u'.') ? path : path + u".quorl"_qs;
}

std::optional<Value> resolveSourceLocation(const QuorlElement& given, bool own,
                                           SourceLinesCache& sources)
{
    const QuorlElement& element = own ? given : callSiteTarget(given);
    QString path = element.sourcePath();
    std::int64_t start = element.sourceOffset();
    std::int64_t end = element.headerEndOffset();
    // An element with no path of its own borrows path and offsets together from the nearest clone
    // origin that has one.
    if (path.isEmpty()) {
        QuorlElementRef origin = element.clonedFrom();
        for (int step = 0; origin && step < kCloneSteps; ++step) {
            if (hasSource(*origin)) {
                path = origin->sourcePath();
                start = origin->sourceOffset();
                end = origin->headerEndOffset();
                break;
            }
            origin = origin->clonedFrom();
        }
    }
    if (path.isEmpty() || start == QuorlElement::kNoOffset)
        return std::nullopt;
    // With no header end the start serves as the floor, which leaves an empty range when no child
    // lies further on.
    const std::int64_t subtreeEnd =
        subtreeEndOffset(element, path, end == QuorlElement::kNoOffset ? start : end);
    const QString file = quorlSourceFile(path);
    MapRef location = std::make_shared<ValueMap>();
    location->insert(u"file"_qs, file);
    const SourceLines* lines = sources[file];
    if (!lines) {
        location->insert(u"line"_qs, 1);
        location->insert(u"column"_qs, 0);
        return Value(location);
    }
    const SourceLines::Position from = lines->at(start);
    const SourceLines::Position to = lines->at(subtreeEnd);
    location->insert(u"line"_qs, from.line);
    location->insert(u"column"_qs, from.column);
    location->insert(u"endLine"_qs, to.line);
    location->insert(u"endColumn"_qs, to.column);
    return Value(location);
}

Value selectionChainFrames(const QuorlElement& element,
                           const std::function<std::optional<QString>(const QuorlElement&)>& idOf,
                           SourceLinesCache& sources)
{
    ValueList frames;
    for (const QuorlElement* node = &element; node; node = node->parent()) {
        const bool macroBuilt = node->kind() == QuorlElementKind::MacrosBuilt;
        if (node != &element && !macroBuilt)
            continue;
        // A node without a position is left out, but the chain goes on to its parents.
        if (!hasSource(*node) || node->sourceOffset() == QuorlElement::kNoOffset)
            continue;
        const QString file = quorlSourceFile(node->sourcePath());
        const SourceLines* lines = sources[file];
        const std::int64_t start = node->sourceOffset();
        std::optional<QString> name;
        // The name comes from the call as written where the text allows it, else from the node.
        // The bounds are checked here because the match, unlike at(), does not clamp the offset.
        if (macroBuilt && lines && start >= 0 && start <= lines->text().size())
            name = macroCalledAt(lines->text(), start);
        if (!name)
            name = node->hasName() ? node->name() : u"element"_qs;
        MapRef frame = std::make_shared<ValueMap>();
        if (const std::optional<QString> id = idOf ? idOf(*node) : std::nullopt)
            frame->insert(u"id"_qs, *id);
        frame->insert(u"name"_qs, *name);
        frame->insert(u"file"_qs, file);
        if (lines) {
            const SourceLines::Position at = lines->at(start);
            frame->insert(u"line"_qs, at.line);
            frame->insert(u"column"_qs, at.column);
        }
        frames.push_back(Value(frame));
    }
    return Value::list(std::move(frames));
}

} // namespace quorl
