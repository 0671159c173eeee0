/*
 * Cuts Markdown text into nested sections by their "#" headings, gathers the inline links of each,
 * and looks sections up by path, title or slug. parseSections indexes the lines, collects the
 * headings outside code fences, works out with a stack where each section ends, and then assigns
 * links from a single search over the whole text. Line numbers are zero-based with an inclusive
 * end, and a section's body contains its subsections. findSections returns pointers into the
 * caller's vector, so that vector must outlive them unchanged.
 */
#include "knowledge_engine/markdown_outline.h"

#include <algorithm>
#include <optional>

namespace quorl {

namespace {

// A heading found outside a fence. The line is zero-based, and the path runs from the outermost
// enclosing heading down to this title.
struct Head {
    int line = 0;
    int level = 1;
    QString title;
    QStringList path;
};

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The indentation of at most three blanks a fence or a heading may carry, or -1 for more.
int openingIndent(QStringView line)
{
    // A line of up to three blanks and nothing else returns its own length, so callers must check
    // the bounds before reading the character at the indent.
    int indent = 0;
    while (indent < line.size() && line[indent] == u' ') {
        if (++indent > 3)
            return -1;
    }
    return indent;
}

struct FenceRun {
    QChar mark;
    int length = 0;
};

std::optional<FenceRun> fenceRun(QStringView line)
{
    const int indent = openingIndent(line);
    if (indent < 0 || indent >= line.size())
        return std::nullopt;
    const QChar mark = line[indent];
    if (mark != u'`' && mark != u'~')
        return std::nullopt;
    // Three marks or more make a fence, and the length is kept because a closing run must be at
    // least as long as the opening one. An opening "```cpp" gives a run of 3.
    int end = indent;
    while (end < line.size() && line[end] == mark)
        ++end;
    if (end - indent < 3)
        return std::nullopt;
    return FenceRun{mark, end - indent};
}

// "^ {0,3}(#{1,6})[ \t]+(.*)$" with the closing run "[ \t]+#+[ \t]*$" taken off the title.
std::optional<std::pair<int, QString>> headingOf(QStringView line)
{
    const int indent = openingIndent(line);
    if (indent < 0)
        return std::nullopt;
    int hashes = indent;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    const int level = hashes - indent;
    // Refuses "#tag" (no blank after the hashes), seven or more hashes, and hashes that end the
    // line.
    if (level < 1 || level > 6 || hashes >= line.size() || !isBlankOrTab(line[hashes]))
        return std::nullopt;
    QStringView title = line.mid(hashes);
    while (!title.isEmpty() && isBlankOrTab(title.front()))
        title = title.mid(1);
    qsizetype end = title.size();
    while (end > 0 && isBlankOrTab(title[end - 1]))
        --end;
    qsizetype run = end;
    while (run > 0 && title[run - 1] == u'#')
        --run;
    // The closing run counts only when a blank precedes it: "Title ##" becomes "Title", while "C#"
    // keeps its hash.
    if (run < end && run > 0 && isBlankOrTab(title[run - 1])) {
        qsizetype cut = run;
        while (cut > 0 && isBlankOrTab(title[cut - 1]))
            --cut;
        title = title.left(cut);
    }
    const QString trimmed = title.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    return std::make_pair(level, trimmed);
}

// A document cut into lines without copying them: the text with carriage returns that end lines
// removed, and where each line starts.
struct LineIndex {
    // Offsets in starts refer to this text, not to the document passed in, which may have lost
    // carriage returns on the way. It must stay declared before starts, and the views from line()
    // are valid only as long as it lives.
    QString text;
    std::vector<qsizetype> starts;

    explicit LineIndex(const QString& document)
        : text(document.contains(u'\r') ? documentLines(document).join(u'\n') : document)
    {
        // Even an empty document has one line. For "a\nbc" the starts are 0 and 2, and the ends
        // are 1 and 4.
        starts.push_back(0);
        for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
            starts.push_back(at + 1);
    }
    [[nodiscard]] int count() const { return int(starts.size()); }
    [[nodiscard]] qsizetype end(int line) const
    {
        // One before the next line's start is the newline itself, so the end excludes it; the last
        // line runs to the end of the text.
        return line + 1 < count() ? starts[std::size_t(line) + 1] - 1 : text.size();
    }
    [[nodiscard]] QStringView line(int index) const
    {
        const qsizetype start = starts[std::size_t(index)];
        return QStringView(text).mid(start, end(index) - start);
    }
};

// Without paths, every head's path is left empty: listing the headings needs none.
std::vector<Head> headings(const LineIndex& lines, bool withPaths)
{
    std::vector<Head> heads;
    std::optional<FenceRun> fence;
    // The two stacks move together and hold the headings that enclose the current line, outermost
    // first.
    QStringList stackTitles;
    std::vector<int> stackLevels;
    for (int index = 0; index < lines.count(); ++index) {
        const QStringView line = lines.line(index);
        // Only a line whose first mark is a hash, a backtick or a tilde can matter.
        qsizetype first = 0;
        while (first < line.size() && first < 4 && line[first] == u' ')
            ++first;
        if (first >= line.size() ||
            (line[first] != u'#' && line[first] != u'`' && line[first] != u'~'))
            continue;
        // Inside a fence only the same mark in a run at least as long closes it: after "````" a
        // "```" line is content. A fence left open hides the headings down to the end of the
        // document.
        if (const std::optional<FenceRun> run = fenceRun(line)) {
            if (!fence)
                fence = run;
            else if (run->mark == fence->mark && run->length >= fence->length)
                fence.reset();
            continue;
        }
        if (fence)
            continue;
        const std::optional<std::pair<int, QString>> heading = headingOf(line);
        if (!heading)
            continue;
        // Headings of the same or a deeper level are closed first. For "# A", "### B", "## C" the
        // paths are A, A/B and A/C; a skipped level adds no empty entry.
        while (!stackLevels.empty() && stackLevels.back() >= heading->first) {
            stackLevels.pop_back();
            stackTitles.removeLast();
        }
        stackLevels.push_back(heading->first);
        stackTitles.append(heading->second);
        heads.push_back(
            Head{index, heading->first, heading->second, withPaths ? stackTitles : QStringList()});
    }
    return heads;
}

bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// White space as the link pattern's "\s" knows it.
bool isPatternSpace(QChar c)
{
    // Narrower than QChar::isSpace: a no-break space, for instance, does not end a link target.
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == 0x0B || u == u'\f' || u == u'\r';
}

// A half-open range [start, end) that includes the "!" of an image. The target leaves out a title
// that follows it in the parentheses.
struct LinkMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    bool image = false;
    QString target;
};

// Every match of "(!?)\[([^\]\n]*)\]\([ \t]*([^)\s]+)[^)]*\)" in the text, left to right and not
// overlapping, as a regular-expression search would find them.
std::vector<LinkMatch> linkMatches(QStringView text)
{
    std::vector<LinkMatch> matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(u'[', from);
        if (open < 0)
            return matches;
        qsizetype at = open + 1;
        while (at < text.size() && text[at] != u']' && text[at] != u'\n')
            ++at;
        // After a failed try the search resumes just past this bracket, not past the text scanned,
        // so "[a] [b](c)" still yields the link to c.
        if (at + 1 >= text.size() || text[at] != u']' || text[at + 1] != u'(') {
            from = open + 1;
            continue;
        }
        at += 2;
        while (at < text.size() && isBlankOrTab(text[at]))
            ++at;
        const qsizetype targetStart = at;
        while (at < text.size() && text[at] != u')' && !isPatternSpace(text[at]))
            ++at;
        const qsizetype targetEnd = at;
        // Whatever follows the target, such as a quoted title, is skipped up to the closing
        // parenthesis, even across line ends. In `see [a](b.md "t")` the match is [4, 17) with the
        // target b.md.
        while (at < text.size() && text[at] != u')')
            ++at;
        if (targetEnd == targetStart || at >= text.size()) {
            from = open + 1;
            continue;
        }
        // The comparison with from also keeps the index from going below zero when the text begins
        // with a bracket.
        const bool image = open > from && text[open - 1] == u'!';
        matches.push_back(LinkMatch{image ? open - 1 : open, at + 1, image,
                                    text.mid(targetStart, targetEnd - targetStart).toString()});
        from = at + 1;
    }
}

std::vector<DocLink> linksOf(const std::vector<LinkMatch>& matches)
{
    std::vector<DocLink> links;
    for (const LinkMatch& match : matches) {
        if (!match.image)
            links.push_back(DocLink{match.target});
    }
    return links;
}

// The links of the body at [start, end) of the text, from the matches over the whole text: the
// same as a search of the body alone unless a match crosses one of its ends.
std::vector<DocLink> bodyLinks(const QString& text, const std::vector<LinkMatch>& all,
                               qsizetype start, qsizetype end)
{
    // Matches are in order and do not overlap, so their ends rise too and a binary search finds
    // the first one that reaches past start.
    auto first = std::lower_bound(all.begin(), all.end(), start,
                                  [](const LinkMatch& m, qsizetype at) { return m.end <= at; });
    std::vector<DocLink> links;
    for (auto it = first; it != all.end() && it->start < end; ++it) {
        // The title part of a match can span lines, so it may begin in the heading line and close
        // in the body. The links gathered so far are then dropped and the body is searched by
        // itself.
        if (it->start < start || it->end > end)
            return linksOf(linkMatches(QStringView(text).mid(start, end - start)));
        if (!it->image)
            links.push_back(DocLink{it->target});
    }
    return links;
}

bool sameSlug(const QString& slug, const QString& text)
{
    // Text made only of punctuation has an empty slug; without this test such a query would match
    // every title of that kind.
    return !slug.isEmpty() && slugifyHeading(text) == slug;
}

} // namespace

QStringList documentLines(const QString& text)
{
    // Empty lines are kept, so "a\r\nb\n" gives "a", "b" and "". One carriage return is removed
    // per line, and only at its end.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

std::vector<DocSection> parseSections(const QString& text, SectionBodies bodies)
{
    const LineIndex lines(text);
    // Without bodies the paths stay empty too, and findSections can then match such sections by
    // title only.
    std::vector<Head> heads = headings(lines, bodies == SectionBodies::with);
    std::vector<DocSection> sections;
    if (heads.empty())
        return sections;
    // Each section ends before the next heading of its level or a higher one.
    std::vector<int> ends(heads.size(), lines.count());
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < heads.size(); ++k) {
        while (!open.empty() && heads[open.back()].level >= heads[k].level) {
            ends[open.back()] = heads[k].line;
            open.pop_back();
        }
        open.push_back(k);
    }
    // One search serves all sections; searching each body would scan nested text again for every
    // enclosing section.
    const std::vector<LinkMatch> matches = linkMatches(lines.text);
    sections.reserve(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        Head& head = heads[k];
        // Turns the exclusive end into an inclusive one and drops trailing blank lines, never
        // going above the heading itself.
        int last = ends[k] - 1;
        while (last > head.line && isBlankLine(lines.line(last)))
            --last;
        DocSection section;
        section.title = std::move(head.title);
        section.level = head.level;
        section.path = std::move(head.path);
        section.startLine = head.line;
        section.endLine = last;
        // A heading with nothing but blank lines below it keeps an empty body and no links. This
        // test also keeps the access to the next line's start in range.
        if (last > head.line) {
            const qsizetype start = lines.starts[std::size_t(head.line) + 1];
            const qsizetype end = lines.end(last);
            if (bodies == SectionBodies::with)
                section.body = lines.text.mid(start, end - start);
            section.links = bodyLinks(lines.text, matches, start, end);
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<const DocSection*> findSections(const std::vector<DocSection>& sections,
                                            const QString& query)
{
    const QString wanted = query.trimmed();
    std::vector<const DocSection*> found;
    if (wanted.isEmpty())
        return found;
    // The tiers run from strictest to loosest, and the first with a hit ends the search. All its
    // hits are returned, so a repeated title gives several sections in document order.
    const auto tier = [&](auto matches) {
        for (const DocSection& section : sections) {
            if (matches(section))
                found.push_back(&section);
        }
        return !found.empty();
    };
    if (tier([&](const DocSection& s) { return s.path.join(u'/') == wanted; }))
        return found;
    if (tier([&](const DocSection& s) { return s.title == wanted; }))
        return found;
    // "Getting Started", "getting-started" and "#getting-started" share one slug, so a link
    // fragment works as a query.
    const QString slug = slugifyHeading(wanted);
    if (tier([&](const DocSection& s) { return sameSlug(slug, s.title); }))
        return found;
    // Last resort, the whole path as one slug: "guide-setup" finds the section Setup under Guide.
    tier([&](const DocSection& s) { return sameSlug(slug, s.path.join(u' ')); });
    return found;
}

QString slugifyHeading(const QString& text)
{
    const QString lower = text.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size();) {
        // A surrogate pair is joined into one code point, so a letter beyond 16 bits is classified
        // and kept as a whole. A lone surrogate is no letter and is dropped.
        const char32_t code = lower.at(i).isHighSurrogate() && i + 1 < lower.size() &&
                                      lower.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1))
                                  : lower.at(i).unicode();
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        if (QChar::isLetterOrNumber(code) || code == u' ' || code == u'\t' || code == u'_' ||
            code == u'-')
            kept += lower.mid(i, width);
        i += width;
    }
    // Trimmed before hyphens are made, so punctuation removed at the end leaves none behind:
    // "Setup (!)" becomes "setup".
    const QString trimmed = kept.trimmed();
    QString slug;
    slug.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isBlankOrTab(c) || c == u'-') {
            // A run of blanks and hyphens shrinks to one hyphen: "What's new -- in C++?" becomes
            // "whats-new-in-c".
            if (!slug.endsWith(u'-'))
                slug += u'-';
            else if (isBlankOrTab(c))
                continue;
        } else {
            slug += c;
        }
    }
    return slug;
}

// Takes the sections by value so that titles and links can be moved out; bodies, paths and line
// ranges are dropped, and the order stays.
std::vector<SectionRef> sectionRefs(std::vector<DocSection> sections)
{
    std::vector<SectionRef> refs;
    refs.reserve(sections.size());
    for (DocSection& section : sections)
        refs.push_back(
            SectionRef{std::move(section.title), section.level, std::move(section.links)});
    return refs;
}

} // namespace quorl
