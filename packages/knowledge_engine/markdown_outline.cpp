#include "knowledge_engine/markdown_outline.h"

#include <QRegularExpression>

#include <optional>

namespace quorl {

namespace {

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
int openingIndent(const QString& line)
{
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

std::optional<FenceRun> fenceRun(const QString& line)
{
    const int indent = openingIndent(line);
    if (indent < 0 || indent >= line.size())
        return std::nullopt;
    const QChar mark = line[indent];
    if (mark != u'`' && mark != u'~')
        return std::nullopt;
    int end = indent;
    while (end < line.size() && line[end] == mark)
        ++end;
    if (end - indent < 3)
        return std::nullopt;
    return FenceRun{mark, end - indent};
}

// "^ {0,3}(#{1,6})[ \t]+(.*)$" with the closing run "[ \t]+#+[ \t]*$" taken off the title.
std::optional<std::pair<int, QString>> headingOf(const QString& line)
{
    const int indent = openingIndent(line);
    if (indent < 0)
        return std::nullopt;
    int hashes = indent;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    const int level = hashes - indent;
    if (level < 1 || level > 6 || hashes >= line.size() || !isBlankOrTab(line[hashes]))
        return std::nullopt;
    QStringView rest = QStringView(line).mid(hashes);
    while (!rest.isEmpty() && isBlankOrTab(rest.front()))
        rest = rest.mid(1);
    QStringView title = rest;
    qsizetype end = title.size();
    while (end > 0 && isBlankOrTab(title[end - 1]))
        --end;
    qsizetype run = end;
    while (run > 0 && title[run - 1] == u'#')
        --run;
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

std::vector<Head> headings(const QStringList& lines)
{
    std::vector<Head> heads;
    std::optional<FenceRun> fence;
    QStringList stackTitles;
    std::vector<int> stackLevels;
    for (int index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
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
        while (!stackLevels.empty() && stackLevels.back() >= heading->first) {
            stackLevels.pop_back();
            stackTitles.removeLast();
        }
        stackLevels.push_back(heading->first);
        stackTitles.append(heading->second);
        heads.push_back(Head{index, heading->first, heading->second, stackTitles});
    }
    return heads;
}

bool isBlankLine(const QString& line)
{
    for (const QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

std::vector<DocLink> linksOf(const QString& body)
{
    static const QRegularExpression link(
        uR"((!?)\[([^\]\n]*)\]\([ \t]*([^)\s]+)[^)]*\))"_qs);
    std::vector<DocLink> links;
    if (!body.contains(u"]("))
        return links;
    QRegularExpressionMatchIterator matches = link.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(1) == 0)
            links.push_back(DocLink{match.captured(3)});
    }
    return links;
}

bool sameSlug(const QString& slug, const QString& text)
{
    return !slug.isEmpty() && slugifyHeading(text) == slug;
}

} // namespace

QStringList documentLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

std::vector<DocSection> parseSections(const QString& text)
{
    const QStringList lines = documentLines(text);
    const std::vector<Head> heads = headings(lines);
    // Each section ends before the next heading of its level or a higher one.
    std::vector<int> ends(heads.size(), int(lines.size()));
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < heads.size(); ++k) {
        while (!open.empty() && heads[open.back()].level >= heads[k].level) {
            ends[open.back()] = heads[k].line;
            open.pop_back();
        }
        open.push_back(k);
    }
    std::vector<DocSection> sections;
    sections.reserve(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const Head& head = heads[k];
        int last = ends[k] - 1;
        while (last > head.line && isBlankLine(lines[last]))
            --last;
        DocSection section;
        section.title = head.title;
        section.level = head.level;
        section.path = head.path;
        section.startLine = head.line;
        section.endLine = last;
        if (last > head.line)
            section.body = lines.mid(head.line + 1, last - head.line).join(u'\n');
        section.links = linksOf(section.body);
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
    const QString slug = slugifyHeading(wanted);
    if (tier([&](const DocSection& s) { return sameSlug(slug, s.title); }))
        return found;
    tier([&](const DocSection& s) { return sameSlug(slug, s.path.join(u' ')); });
    return found;
}

QString slugifyHeading(const QString& text)
{
    const QString lower = text.toLower();
    QString kept;
    kept.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size();) {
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
    const QString trimmed = kept.trimmed();
    QString slug;
    slug.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isBlankOrTab(c) || c == u'-') {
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

std::vector<SectionRef> sectionRefs(const std::vector<DocSection>& sections)
{
    std::vector<SectionRef> refs;
    refs.reserve(sections.size());
    for (const DocSection& section : sections)
        refs.push_back(SectionRef{section.title, section.level, section.links});
    return refs;
}

} // namespace quorl
