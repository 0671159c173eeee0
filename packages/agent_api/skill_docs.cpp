/*
 * Loads a project's skill folders into memory and builds the text that answers a load_skill call.
 * The loader reads each guide and its references in full, so rendering works on loaded values and
 * touches no file. renderSkillPayload finds the skill and hands over to renderGuide, or to
 * renderReference when a reference is named. The caller's "served" set links the calls of one
 * conversation: a piece is looked up there before it is rendered, and error answers are not
 * entered.
 */
#include "agent_api/skill_docs.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// A guide or a reference larger than this is not a document a model should be handed; it fails
// the load like an unreadable file.
constexpr qint64 kMaxSkillFileBytes = 8 << 20;
// A project may carry many references; past this many in one skill the folder is not a skill.
constexpr int kMaxReferencesPerSkill = 20000;

struct Section {
    QString title;
    QString body;
};

QString backticked(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted << u'`' + item + u'`';
    return quoted.join(u", "_qs);
}

// The title of a "## " heading line ("##", white space, the title), or nothing for any other
// line ("###" included).
std::optional<QString> headingTitle(QStringView line)
{
    if (line.size() < 3 || !line.startsWith(u"##") || !line[2].isSpace())
        return std::nullopt;
    return line.mid(2).trimmed().toString();
}

// Windows line ends are made plain first, so a document saved with them still has its headings.
std::vector<Section> splitSections(const QString& text)
{
    QString plain = text;
    if (plain.contains(u'\r'))
        plain.replace(u"\r\n"_qs, u"\n"_qs);
    std::vector<Section> sections;
    // Stays -1 until the first heading; close() reads it only once a section exists. Text before
    // the first heading therefore belongs to no section.
    qsizetype bodyStart = -1;
    auto close = [&](qsizetype end) {
        if (!sections.empty())
            sections.back().body = QStringView(plain).mid(bodyStart, end - bodyStart).trimmed().toString();
    };
    qsizetype at = 0;
    while (at <= plain.size()) {
        qsizetype end = plain.indexOf(u'\n', at);
        if (end < 0)
            end = plain.size();
        if (std::optional<QString> title = headingTitle(QStringView(plain).mid(at, end - at))) {
            close(at);
            sections.push_back(Section{std::move(*title), {}});
            // A heading on the last line has no line end after it: for "## A", "end" is 4, and 5
            // is cut back to 4, which leaves an empty body.
            bodyStart = std::min(end + 1, plain.size());
        }
        at = end + 1;
    }
    close(plain.size());
    return sections;
}

// Loosens the test step by step: equal title, then a title that starts with the query, then one
// that contains it, all without regard to case. Each test runs over the whole list before the
// next, so with the sections "Format strings" and "Format" the query "format" gives the second.
// The pointer leads into "sections" and lives no longer than that vector.
const Section* matchSection(const std::vector<Section>& sections, const QString& query)
{
    static const QRegularExpression leadingHashes(u"^#+\\s*"_qs);
    QString wanted = query;
    // A heading may be passed as it is written, so "## Format" is looked up as "Format". A query
    // of only "#" signs ends up empty, which the prefix test accepts for the first section.
    wanted.remove(leadingHashes);
    wanted = wanted.trimmed().toLower();
    for (auto test : {+[](const QString& t, const QString& w) { return t == w; },
                      +[](const QString& t, const QString& w) { return t.startsWith(w); },
                      +[](const QString& t, const QString& w) { return t.contains(w); }}) {
        for (const Section& section : sections) {
            if (test(section.title.toLower(), wanted))
                return &section;
        }
    }
    return nullptr;
}

// A rough estimate of one token per four characters, rounded up: 0 gives 0, 1 to 4 give 1, 5 gives
// 2.
qint64 tokensOf(qsizetype characters)
{
    return (qint64(characters) + 3) / 4;
}

// Counts characters, not bytes. 1023 is shown as "1023 chars", 1024 as "1 KB", and 1536, halfway,
// rounds up to "2 KB".
QString menuSize(qsizetype characters)
{
    if (characters > 1023)
        return QString::number(std::lround(double(characters) / 1024.0)) + u" KB"_qs;
    return QString::number(characters) + u" chars"_qs;
}

// Goes through the JSON encoder so that quotes or backslashes in a name come out escaped in the
// sample call. A failed encoding gives an empty string.
QString compactJson(std::initializer_list<std::pair<QString, QString>> members)
{
    Value object = Value::map();
    for (const auto& [key, text] : members)
        object.toMap()->insert(Value(key), Value(text));
    return encodeJson(object).value_or(QString());
}

QString alreadyServed(const QString& key)
{
    return u'`' + key +
           u"` was already loaded earlier in this conversation — scroll up rather than "
           u"re-reading it."_qs;
}

SkillPayload renderReference(const SkillDoc& skill, const QString& reference, const QString& text,
                             const std::optional<QString>& section)
{
    const std::vector<Section> sections = splitSections(text);
    const QString heading = u"# "_qs + skill.name + u" — "_qs + reference;
    // A blank section counts as none, so the request falls through to the whole document or the
    // list.
    if (section && !section->trimmed().isEmpty()) {
        if (sections.empty())
            return {u"**Error:** `"_qs + reference +
                        u"` has no sections; omit `section` to read it."_qs,
                    true};
        const Section* found = matchSection(sections, *section);
        if (!found) {
            QStringList titles;
            for (const Section& s : sections)
                titles << s.title;
            return {u"**Error:** `"_qs + reference + u"` has no section `"_qs + section->trimmed() +
                        u"`. It has: "_qs + backticked(titles),
                    true};
        }
        return {heading + u" › "_qs + found->title + u"\n\n"_qs + found->body, false};
    }
    // Up to 4000 characters go out whole, and so does a longer document with fewer than two
    // sections, where a list would offer no choice. At 4001 characters with two sections the list
    // is sent, giving the size as (4001 + 3) / 4 = 1001 tokens.
    if (text.size() <= 4000 || sections.size() < 2)
        return {heading + u"\n\n"_qs + text.trimmed(), false};
    QStringList lines;
    lines << heading << QString()
          << u"Sections (not loaded — pull the one you need; the whole document is ~"_qs +
                 QString::number(tokensOf(text.size())) +
                 u" tokens and stays in context for the rest of the turn):"_qs
          << QString()
          << u"Call `load_skill` with `"_qs +
                 compactJson({{u"skill"_qs, skill.name},
                              {u"reference"_qs, reference},
                              {u"section"_qs, u"<title>"_qs}}) +
                 u"`:"_qs
          << QString();
    for (const Section& s : sections)
        lines << u"- `"_qs + s.title + u"` (~"_qs + QString::number(tokensOf(s.body.size())) +
                     u" tokens)"_qs;
    QString answer = lines.join(u'\n');
    while (!answer.isEmpty() && answer.back().isSpace())
        answer.chop(1);
    return {answer, false};
}

SkillPayload renderGuide(const SkillDoc& skill)
{
    QStringList lines;
    lines << u"# skill: "_qs + skill.name << QString() << skill.body.trimmed();
    if (!skill.refs.empty()) {
        lines << QString() << u"## References (not loaded — pull only what you need)"_qs
              << QString()
              << u"Call `load_skill` with `"_qs +
                     compactJson({{u"skill"_qs, skill.name}, {u"reference"_qs, u"<file>"_qs}}) +
                     u"`:"_qs
              << QString();
        for (const SkillRef& ref : skill.refs)
            lines << u"- `"_qs + ref.path + u"` (~"_qs + menuSize(ref.size) + u")"_qs;
    }
    QString answer = lines.join(u'\n');
    // With an empty guide and no references the text ends in two line breaks; this leaves just the
    // title line.
    while (!answer.isEmpty() && answer.back().isSpace())
        answer.chop(1);
    return {answer, false};
}

// Reads one skill folder into `doc`; false on any failure, which fails the whole load.
bool loadSkillFolder(const QString& folder, SkillDoc& doc,
                     const std::function<void(const QString&)>& note)
{
    const QString skillFile = folder + u"/SKILL.md"_qs;
    const Result<QString> guide = readTextFile(skillFile, kMaxSkillFileBytes);
    if (!guide)
        return false;
    const SkillFrontmatter front = parseSkillFrontmatter(*guide);
    // The name is the folder's name; a "name" entry in the front matter is not read.
    doc.name = QFileInfo(folder).fileName();
    doc.description = front.description;
    doc.body = front.body;

    const QString references = folder + u"/references"_qs;
    if (!QFileInfo(references).isDir())
        return true;
    // The folder is resolved like each file below, so the containment test compares two resolved
    // paths even when the project itself is reached through a link.
    const Result<QString> resolvedSkill = resolvePath(folder);
    if (!resolvedSkill)
        return false;
    QStringList files;
    // The walk enters linked folders, so a file it finds may lie elsewhere; each candidate is
    // checked below before its text is read.
    QDirIterator walk(references, QDir::Files | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!path.endsWith(u".md"_qs) && !path.endsWith(u".quorl"_qs))
            continue;
        const Result<QString> resolved = resolvePath(path);
        if (!resolved)
            return false;
        if (!isAtOrBelow(*resolved, *resolvedSkill)) {
            // "note" is empty by default, and calling an empty std::function throws.
            if (note)
                note(u"skills: "_qs + path + u" leads outside its skill folder; skipped"_qs);
            continue;
        }
        files << path;
        // Tested after the file is added, so 20000 references pass and the next one fails the
        // load. No reference text has been read by then.
        if (files.size() > kMaxReferencesPerSkill)
            return false;
    }
    // A directory walk has no fixed order. Sorting keeps the menu the same from run to run and
    // settles which file a bare name finds when several share it.
    std::sort(files.begin(), files.end());
    for (const QString& path : files) {
        const Result<QString> text = readTextFile(path, kMaxSkillFileBytes);
        if (!text)
            return false;
        // The 1 drops the slash after the folder, which gives keys such as "references/x.md".
        const QString relative = path.mid(folder.size() + 1);
        doc.refs.push_back(SkillRef{relative, text->size()});
        doc.referenceTexts.emplace_back(relative, *text);
    }
    return true;
}

} // namespace

std::optional<QString> SkillDoc::reference(const QString& path) const
{
    for (const auto& [key, text] : referenceTexts) {
        if (key == path)
            return text;
    }
    QString normalized = path;
    // Backslashes are replaced first so that a leading ".\" also becomes "./" and is dropped:
    // ".\sub\x.md" ends up as "sub/x.md".
    normalized.replace(u'\\', u'/');
    if (normalized.startsWith(u"./"_qs))
        normalized.remove(0, 2);
    if (normalized.isEmpty())
        return std::nullopt;
    for (const auto& [key, text] : referenceTexts) {
        // The slash put before the path makes the match begin at a folder border: "x.md" finds
        // "references/x.md" but not "references/max.md".
        if (key == normalized || key.endsWith(u'/' + normalized))
            return text;
    }
    return std::nullopt;
}

// Reads only the "description" entry, line by line, without a YAML parser. When the text does not
// open with a "---" line, or that block is never closed, the whole trimmed text becomes the body
// and the description is empty.
SkillFrontmatter parseSkillFrontmatter(const QString& source)
{
    QString text = source;
    text.replace(u"\r\n"_qs, u"\n"_qs);
    if (!text.startsWith(u"---\n"_qs))
        return {QString(), text.trimmed()};
    // The search starts at the line break that ends the opening "---", so a block closed on the
    // very next line is found too, with the hit at 3.
    const qsizetype close = text.indexOf(u"\n---"_qs, 3);
    if (close < 0)
        return {QString(), text.trimmed()};
    // With the hit at 3 or 4 there is no header. The test is needed because at 3 the length would
    // be -1, which QString::mid takes as the whole rest of the text.
    const QString header = close > 4 ? text.mid(4, close - 4) : QString();
    const qsizetype lineEnd = text.indexOf(u'\n', close + 1);
    const QString body = lineEnd < 0 ? QString() : text.mid(lineEnd + 1).trimmed();

    static const QRegularExpression descriptionLine(u"^description:\\s*(.*)$"_qs);
    const QStringList lines = header.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = descriptionLine.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const QString value = match.captured(1).trimmed();
        static const QStringList blockMarkers = {u">-"_qs, u">"_qs, u"|"_qs, u"|-"_qs};
        if (!value.isEmpty() && !blockMarkers.contains(value)) {
            // One pair of equal quotes around the value is removed; escapes inside stay as they
            // are. The length test keeps a lone quote character from counting as both ends.
            const bool quoted = value.size() >= 2 &&
                                (value.front() == u'"' || value.front() == u'\'') &&
                                value.back() == value.front();
            return {quoted ? value.mid(1, value.size() - 2) : value, body};
        }
        // An empty value or a block marker means that the text stands on the indented lines below.
        // They are joined with single spaces whichever marker is used, and the first unindented
        // line that is not blank ends the value: ">-", "  Formats", "  code" gives "Formats code".
        QStringList folded;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString& next = lines[j];
            if (next.trimmed().isEmpty())
                continue;
            if (!next.startsWith(u' ') && !next.startsWith(u'\t'))
                break;
            folded << next.trimmed();
        }
        return {folded.join(u' '), body};
    }
    return {QString(), body};
}

std::vector<SkillDoc> defaultSkillsLoader(const std::optional<QString>& projectFolder,
                                          const std::function<void(const QString&)>& note)
{
    if (!projectFolder || projectFolder->isEmpty())
        return {};
    const QString root = *projectFolder + u"/.claude/skills"_qs;
    if (!QFileInfo(root).isDir())
        return {};
    QDir dir(root);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList folders;
    for (const QFileInfo& entry : entries)
        folders << root + u'/' + entry.fileName();
    std::sort(folders.begin(), folders.end());
    std::vector<SkillDoc> skills;
    for (const QString& folder : folders) {
        // A folder without a guide is not a skill and is passed over, whereas a failure inside a
        // folder that has one also drops the skills loaded so far.
        if (!QFileInfo(folder + u"/SKILL.md"_qs).exists())
            continue;
        SkillDoc doc;
        if (!loadSkillFolder(folder, doc, note))
            return {};
        skills.push_back(std::move(doc));
    }
    return skills;
}

// Resolves the skill, then the reference, and renders the piece asked for. A section given without
// a reference has no effect: the guide is the answer.
SkillPayload renderSkillPayload(const std::vector<SkillDoc>& skills, const QString& skillArgument,
                                const std::optional<QString>& reference, QSet<QString>& served,
                                const std::optional<QString>& section)
{
    const QString wanted = skillArgument.trimmed();
    const SkillDoc* skill = nullptr;
    for (const SkillDoc& doc : skills) {
        if (doc.name == wanted) {
            skill = &doc;
            break;
        }
    }
    // The exact name is sought among all skills first, so two folders that differ only in case can
    // both be reached.
    if (!skill) {
        for (const SkillDoc& doc : skills) {
            if (doc.name.compare(wanted, Qt::CaseInsensitive) == 0) {
                skill = &doc;
                break;
            }
        }
    }
    if (!skill) {
        QStringList names;
        for (const SkillDoc& doc : skills)
            names << doc.name;
        return {u"**Error:** no skill `"_qs + wanted + u"`. Available: "_qs +
                    (names.isEmpty() ? u"(none installed)"_qs : backticked(names)) + u"."_qs,
                true};
    }

    if (reference && !reference->trimmed().isEmpty()) {
        const QString asked = reference->trimmed();
        const std::optional<QString> text = skill->reference(asked);
        if (!text) {
            QStringList paths;
            for (const SkillRef& ref : skill->refs)
                paths << ref.path;
            return {u"**Error:** `"_qs + skill->name + u"` has no reference `"_qs + *reference +
                        u"`. It has: "_qs +
                        (paths.isEmpty() ? u"(no references)"_qs : backticked(paths)),
                    true};
        }
        // The key holds the skill's own name, not the spelling of the call. A document and a
        // section of it have separate keys, such as "fmt/x.md" and "fmt/x.md#Syntax", so sections
        // can still be fetched after the list went out under the first key.
        QString key = skill->name + u'/' + asked;
        if (section)
            key += u'#' + section->trimmed();
        if (served.contains(key))
            return {alreadyServed(key), false};
        SkillPayload payload = renderReference(*skill, asked, *text, section);
        // Leaving errors out means that repeating a wrong section gives the list of titles again
        // and not a pointer to an earlier answer.
        if (!payload.isError)
            served.insert(key);
        return payload;
    }

    // The bare name is the guide's key. It cannot clash with a reference key, since those hold a
    // slash and a folder name cannot.
    if (served.contains(skill->name))
        return {alreadyServed(skill->name), false};
    served.insert(skill->name);
    return renderGuide(*skill);
}

// Builds a function tool in the shape the chat completions API takes, with the parameters as a
// JSON Schema. The maps are filled from the innermost outwards, so each is complete before it goes
// into its parent.
Value loadSkillToolDefinition()
{
    auto property = [](const QString& type, const QString& description) {
        Value p = Value::map();
        p.toMap()->insert(Value(u"type"_qs), Value(type));
        p.toMap()->insert(Value(u"description"_qs), Value(description));
        return p;
    };
    Value properties = Value::map();
    properties.toMap()->insert(
        Value(u"skill"_qs),
        property(u"string"_qs, u"Skill id from the index, e.g. `quorl-format`."_qs));
    properties.toMap()->insert(
        Value(u"reference"_qs),
        property(u"string"_qs, u"Optional: a reference file from that skill's menu, e.g. "
                               u"`expression_functions.md`."_qs));
    properties.toMap()->insert(
        Value(u"section"_qs),
        property(u"string"_qs,
                 u"Optional: one section of that reference, by its heading. A long reference "
                 u"answers with its section list first — pick the one you need instead of "
                 u"pulling the whole document."_qs));
    properties.toMap()->insert(
        Value(u"force"_qs),
        property(u"boolean"_qs,
                 u"Optional: read a skill whose domain belongs to an expert anyway. Normally that "
                 u"skill is not served here — delegating to the expert is how you use it — so "
                 u"set this only when you truly need the text in this conversation."_qs));
    Value parameters = Value::map();
    parameters.toMap()->insert(Value(u"type"_qs), Value(u"object"_qs));
    parameters.toMap()->insert(Value(u"properties"_qs), properties);
    parameters.toMap()->insert(Value(u"required"_qs), Value::list({Value(u"skill"_qs)}));
    Value function = Value::map();
    function.toMap()->insert(Value(u"name"_qs), Value(u"load_skill"_qs));
    function.toMap()->insert(
        Value(u"description"_qs),
        Value(u"Load QUORL reference knowledge on demand. Call with `skill` to get that skill's "
              u"guide plus the menu of its reference documents; call again with `reference` to "
              u"get one of those documents in full — long references answer with their section "
              u"list, so add `section` to pull just one. The system prompt lists which skills "
              u"exist and what each covers. Load the relevant skill BEFORE authoring or debugging "
              u"`.quorl` code — never guess QUORL syntax from memory."_qs));
    function.toMap()->insert(Value(u"parameters"_qs), parameters);
    Value definition = Value::map();
    definition.toMap()->insert(Value(u"type"_qs), Value(u"function"_qs));
    definition.toMap()->insert(Value(u"function"_qs), function);
    return definition;
}

} // namespace quorl
