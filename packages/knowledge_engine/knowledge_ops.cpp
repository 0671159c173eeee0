/*
 * Serves a documentation corpus to one question: its outline, its documents and sections, and a
 * literal search. read turns a link into a corpus path with resolveDocLink, loads the text and
 * narrows it to a section when one is asked for. What read and grep hand out is recorded in the
 * shared ledger, under the section's title, and checkClaim later consults that ledger before it
 * accepts a citation. Failures come back as messages that tell the model what to ask for instead,
 * and record nothing.
 */
#include "knowledge_engine/knowledge_ops.h"

#include "knowledge_engine/knowledge_text.h"
#include "knowledge_engine/markdown_outline.h"

namespace quorl {

namespace {

QString joinedPaths(const std::vector<const DocSection*>& sections)
{
    QStringList paths;
    for (const DocSection* section : sections)
        paths.append(section->path.join(u'/'));
    return paths.join(u", ");
}

// The deepest section enclosing the line; the first of equal depth.
const DocSection* enclosingSection(const std::vector<DocSection>& sections, int line)
{
    const DocSection* deepest = nullptr;
    for (const DocSection& section : sections) {
        // Relies on the sections being in order of their start line: after the first that starts
        // below the line, none can enclose it. Both ends of a section's range are inclusive.
        if (section.startLine > line)
            break;
        if (section.endLine >= line && (!deepest || section.level > deepest->level))
            deepest = &section;
    }
    return deepest;
}

} // namespace

// For example, "../api/x.md" written in "guide/intro.md" starts from the folder "guide", steps
// back to the top and gives "api/x.md"; one more ".." would find nothing to remove and give none.
std::optional<QString> resolveDocLink(const QString& path, const std::optional<QString>& from)
{
    if (path.isEmpty())
        return std::nullopt;
    QStringList base;
    if (from && !path.startsWith(u'/')) {
        base = from->split(u'/');
        // Drops the file name, so that the link is resolved against the folder. split returns at
        // least one part even for an empty text, so there is one to remove.
        base.removeLast();
    }
    for (const QString& segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (base.isEmpty())
                return std::nullopt;
            base.removeLast();
            continue;
        }
        base.append(segment);
    }
    if (base.isEmpty())
        return std::nullopt;
    return base.join(u'/');
}

KnowledgeOps::KnowledgeOps(DocCorpusRef corpus, std::shared_ptr<ServedLedger> ledger)
    : m_corpus(std::move(corpus))
    , m_ledger(std::move(ledger))
{}

std::vector<DocumentOutline> KnowledgeOps::outline() const
{
    std::vector<DocumentOutline> outlines;
    for (const QString& path : m_corpus->documents()) {
        const std::optional<QString> text = m_corpus->read(path);
        // An unreadable document is left out and the rest are still listed.
        if (!text)
            continue;
        outlines.push_back(
            DocumentOutline{path, sectionRefs(parseSections(*text, SectionBodies::without))});
    }
    return outlines;
}

ReadResult KnowledgeOps::read(const QString& path, const std::optional<QString>& from,
                              const std::optional<QString>& section) const
{
    const qsizetype hash = path.indexOf(u'#');
    const QString document = hash < 0 ? path : path.left(hash);
    const std::optional<QString> anchor =
        hash < 0 ? std::nullopt : std::optional<QString>(path.mid(hash + 1));
    if (document.contains(u"://") || document.startsWith(u"mailto:") ||
        document.startsWith(u"//")) {
        return ReadFailed{inQuotes(path) + u" points outside the corpus. Only documents listed by "
                                           u"the outline can be read."};
    }
    const std::optional<QString> resolved = resolveDocLink(document, from);
    if (!resolved) {
        return ReadFailed{inQuotes(path) + u" escapes the corpus. Only documents listed by the "
                                           u"outline can be read."};
    }
    const std::optional<QString> text = m_corpus->read(*resolved);
    if (!text) {
        return ReadFailed{inQuotes(path) +
                          u" is not a document in the corpus. Call the outline to see what is."};
    }
    // An explicit section wins over the anchor, even when it is empty, and then the whole document
    // is read.
    const std::optional<QString> asked = section ? section : anchor;
    if (!asked || asked->isEmpty()) {
        m_ledger->recordDocument(*resolved, *text);
        return ReadOk{*resolved, std::nullopt, *text};
    }
    const std::vector<DocSection> sections = parseSections(*text);
    const std::vector<const DocSection*> found = findSections(sections, *asked);
    if (found.empty()) {
        QStringList titles;
        for (const DocSection& s : sections)
            titles.append(s.title);
        return ReadFailed{u"No section "_qs + inQuotes(*asked) + u" in " + *resolved +
                          u". It has: " +
                          (titles.isEmpty() ? u"(no headings)"_qs : titles.join(u", ")) + u"."};
    }
    // Picking one of several would be a guess; the full heading paths in the message tell sections
    // of the same title apart.
    if (found.size() > 1) {
        return ReadFailed{inQuotes(*asked) + u" names more than one section in " + *resolved +
                          u". Ask for one of: " + joinedPaths(found) + u"."};
    }
    m_ledger->recordSection(*resolved, found.front()->title, found.front()->body);
    return ReadOk{*resolved, found.front()->title, found.front()->body};
}

std::vector<GrepHit> KnowledgeOps::grep(const QString& query, int limit) const
{
    std::vector<GrepHit> hits;
    const QString wanted = query.toLower();
    if (wanted.isEmpty())
        return hits;
    // A limit of zero or less still gives one hit, because the count is compared only after a hit
    // has been added.
    const int most = std::min(limit, kMaxGrepHits);
    for (const QString& path : m_corpus->documents()) {
        const std::optional<QString> text = m_corpus->read(path);
        if (!text)
            continue;
        // Testing the whole text first spares documents without a match the cost of being parsed.
        const QString lower = text->toLower();
        if (!lower.contains(wanted))
            continue;
        const std::vector<DocSection> sections = parseSections(*text);
        const QStringList lines = documentLines(*text);
        const QStringList lowerLines = documentLines(lower);
        // Matching is done on the lower-cased lines and the original line is reported, the two
        // paired by index; the loop is bounded by both lists in case their lengths differ.
        for (int index = 0; index < lowerLines.size() && index < lines.size(); ++index) {
            if (!lowerLines[index].contains(wanted))
                continue;
            const DocSection* section = enclosingSection(sections, index);
            // The whole section is recorded although only one line is returned, so an answer may
            // cite that section after a search alone. A line outside every section records
            // nothing.
            if (section)
                m_ledger->recordSection(path, section->title, section->body);
            hits.push_back(GrepHit{path, index + 1,
                                   section ? std::optional<QString>(section->title) : std::nullopt,
                                   lines[index].trimmed()});
            // Stops in the middle of a document: later matches are neither returned nor recorded
            // as served.
            if (int(hits.size()) >= most)
                return hits;
        }
    }
    return hits;
}

} // namespace quorl
