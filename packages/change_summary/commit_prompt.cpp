/*
 * Turns a list of change facts into text for a commit message, with and without a model. One path
 * builds a system and a user prompt and later reduces the model's free-form reply to a subject and
 * an optional body. The other composes a message directly from the same facts. The two halves of
 * the model path depend on each other: the prompt asks for the shape that the reply parser then
 * enforces on whatever comes back. Nothing is kept between calls except compiled patterns and a
 * constant word table.
 */
#include "change_summary/commit_prompt.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {

namespace {

// Counted in UTF-16 units, as QString::size() does. The system prompt spells out the same number
// in its own text, so change both together.
constexpr qsizetype kSubjectLimit = 72;
// A subject is cut at a word break only when that leaves more than this many characters.
constexpr qsizetype kSubjectWordBreakFloor = 40;

// Names the language for the prompt from the part before the first "-" or "_": "ru-RU" gives "ru"
// and then "Russian". A code without a name here is passed on as it is, so "de_DE" puts "de" into
// the prompt. The split keeps empty parts, so first() is valid even for an empty locale.
QString languageOf(QStringView locale)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    const QString first = locale.toString().toLower().split(separators).first();
    if (first == u"ru")
        return u"Russian"_qs;
    if (first == u"en")
        return u"English"_qs;
    return first;
}

QString withoutTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Gives the most specific measure that applies and stops there: binary, then key counts, then line
// counts. A fact with key counts therefore never shows its line counts. Two keys added and one
// changed, with keys a and b listed, give ": keys +2 ~1 -0 [a, b]"; a fact with no counts adds
// nothing.
QString factSuffix(const ChangeFacts& fact)
{
    if (fact.binary)
        return u": binary"_qs;
    if (fact.keysAdded + fact.keysChanged + fact.keysRemoved >= 1) {
        QString suffix = u": keys +" + QString::number(fact.keysAdded) + u" ~" +
                         QString::number(fact.keysChanged) + u" -" +
                         QString::number(fact.keysRemoved);
        if (!fact.keys.isEmpty())
            suffix += u" [" + fact.keys.join(u", "_qs) + u']';
        return suffix;
    }
    if (fact.linesAdded + fact.linesRemoved > 0)
        return u": lines +" + QString::number(fact.linesAdded) + u" -" +
               QString::number(fact.linesRemoved);
    return {};
}

// A prefix test on the lower-cased code, so "ru", "ru-RU" and "RU_ru" all select the Russian
// texts.
bool isRussian(QStringView locale)
{
    return locale.toString().toLower().startsWith(u"ru");
}

// Looks the category up in a fixed table by exact, case-sensitive match. A category missing from
// the table becomes the general word for files, so a new category needs a row here to be named in
// the fallback message.
QString categoryWord(const QString& category, bool russian)
{
    struct Word {
        const char16_t* category;
        const char16_t* english;
        const char16_t* russian;
    };
    static const Word words[] = {
        {u"screens", u"screens", u"экраны"},
        {u"translations", u"translations", u"переводы"},
        {u"theme", u"theme", u"тема"},
        {u"data", u"data", u"данные"},
        {u"assets", u"assets", u"картинки"},
        {u"project", u"project settings", u"настройки проекта"},
        {u"brandkit", u"brand kit", u"бренд"},
        {u"docs", u"docs", u"документация"},
    };
    for (const Word& word : words) {
        if (category == QStringView(word.category))
            return QString::fromUtf16(russian ? word.russian : word.english);
    }
    return russian ? u"файлы"_qs : u"files"_qs;
}

} // namespace

// The system text carries the fixed rules plus the language; the user text carries what differs
// per change: project, note, then one entry per fact.
CommitPrompt buildCommitPrompt(const std::vector<ChangeFacts>& facts, QStringView locale,
                               QStringView note, QStringView projectName)
{
    CommitPrompt prompt;
    prompt.system =
        u"You write commit messages for a QUORL project — a UI described in .quorl screens, "
        u"translations in data/strings/*.arb, a theme in data/theme/*.json, data in "
        u"data/*.json. Write in "_qs +
        languageOf(locale) +
        u". First line: the subject, under 72 characters, imperative mood, no trailing period. "
        u"Then, only if there is more than one kind of change, an empty line and up to five "
        u"short points starting with \"- \". Say what changed for a person using the app, not "
        u"which files. If the author's own note is given, keep what it says — it is the point of "
        u"the change — and only make it a proper message; do not replace it with a guess from "
        u"the files. Reply with the message alone: no quotes, no code fences, no preface.";

    QString user = u"Project: " + projectName.toString() + u'\n';
    const QString trimmedNote = note.toString().trimmed();
    // A note of nothing but white space counts as no note, so the heading never appears without
    // text under it.
    if (!trimmedNote.isEmpty()) {
        user += u"Author's own note about this change:\n"_qs;
        // Note and excerpt lines are indented by four spaces, which sets them apart from the
        // prompt's own headings and "- " entries.
        for (const QString& line : trimmedNote.split(u'\n'))
            user += u"    " + line + u'\n';
    }
    user += u"Changed files: " + QString::number(facts.size()) + u'\n';
    for (const ChangeFacts& fact : facts) {
        // A renamed file with line counts reads "- b.json (renamed, data) from a.json: lines +3
        // -1". The old path appears only when the fact has one.
        user += u"- " + fact.path + u" (" + fact.kind + u", " + fact.category + u')';
        if (fact.origPath)
            user += u" from " + *fact.origPath;
        user += factSuffix(fact) + u'\n';
        if (!fact.excerpt.isEmpty()) {
            for (const QString& line : fact.excerpt.split(u'\n'))
                user += u"    " + line + u'\n';
        }
    }
    prompt.user = withoutTrailingSpace(std::move(user));
    return prompt;
}

// The cleaning steps run from the outside in: fence, enclosing quotes, then the marks on the first
// line. Each pattern is anchored, so a step can only match once the layer around it is gone.
QString parseCommitReply(QStringView reply)
{
    static const QRegularExpression fence(QStringLiteral("^```[a-zA-Z]*\\n([\\s\\S]*?)\\n```$"));
    static const QRegularExpression subjectLabel(QStringLiteral("^(Subject|Тема)\\s*:\\s*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listMark(QStringLiteral("^[\\-*#]+\\s*"));

    QString text = reply.toString().trimmed();
    // Matches only when the fence encloses the entire reply, which is why the text is trimmed
    // first. A fenced block inside a longer message stays in place.
    const QRegularExpressionMatch fenced = fence.match(text);
    if (fenced.hasMatch())
        text = fenced.captured(1).trimmed();
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && ((text.startsWith(u'"') && text.endsWith(u'"')) ||
                             (text.startsWith(u'«') && text.endsWith(u'»'))))
        text = text.mid(1, text.size() - 2).trimmed();

    // Trimming each line also removes the CR that a CR LF reply leaves after the split at LF.
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        lines << withoutTrailingSpace(line);
    // The text is already trimmed, so its first line is blank only when the whole text is empty.
    // Splitting that still yields one empty line, which is removed here and leads to the empty
    // result.
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty())
        return {};

    QString subject = lines.first();
    // The label goes before the list mark, so that in "Subject: - Add login" the dash reaches the
    // start of the string, where its pattern can match.
    subject.remove(subjectLabel);
    subject = subject.trimmed();
    subject.remove(listMark);
    subject = subject.trimmed();
    // Done before measuring, so a subject of 73 characters that ends in a full stop fits without
    // being cut.
    if (subject.endsWith(u'.'))
        subject.chop(1);
    if (subject.size() > kSubjectLimit) {
        // The search runs backwards from index 72, so a space exactly there still allows a full 72
        // characters. A last space at 65 cuts to 65 characters; one at 30, or none at all (-1),
        // leads to a hard cut at 72.
        const qsizetype space = subject.lastIndexOf(u' ', kSubjectLimit);
        subject =
            space > kSubjectWordBreakFloor ? subject.left(space) : subject.left(kSubjectLimit);
        subject = withoutTrailingSpace(subject);
    }

    QStringList body = lines.mid(1);
    // Blank lines before the body are dropped because the return below adds its own separator;
    // blank lines within the body remain.
    while (!body.isEmpty() && body.first().trimmed().isEmpty())
        body.removeFirst();
    const QString bodyText = withoutTrailingSpace(body.join(u'\n'));
    return bodyText.isEmpty() ? subject : subject + u"\n\n" + bodyText;
}

// One fact is described by its file name and kind, several by their categories. The kinds not
// tested for below share the "Update" wording.
QString fallbackCommitMessage(const std::vector<ChangeFacts>& facts, QStringView locale)
{
    const bool russian = isRussian(locale);
    if (facts.empty())
        return russian ? u"Изменения"_qs : u"Changes"_qs;
    if (facts.size() == 1) {
        const ChangeFacts& fact = facts.front();
        const QString name = fact.path.split(u'/').last();
        if (fact.kind == u"added")
            return (russian ? u"Добавлено: "_qs : u"Add "_qs) + name;
        if (fact.kind == u"deleted")
            return (russian ? u"Удалено: "_qs : u"Remove "_qs) + name;
        if (fact.kind == u"renamed")
            return (russian ? u"Переименовано: "_qs : u"Rename "_qs) + name;
        return (russian ? u"Обновлено: "_qs : u"Update "_qs) + name;
    }
    QStringList categories;
    // Collects each category once, in order of first appearance. Facts in screens, theme and
    // screens give "Update screens, theme" and, since the count is of facts, "Files changed: 3".
    for (const ChangeFacts& fact : facts) {
        if (!categories.contains(fact.category))
            categories << fact.category;
    }
    QStringList words;
    for (const QString& category : categories)
        words << categoryWord(category, russian);
    return (russian ? u"Обновлены "_qs : u"Update "_qs) + words.join(u", "_qs) + u"\n\n" +
           (russian ? u"Файлов изменено: "_qs : u"Files changed: "_qs) +
           QString::number(facts.size());
}

} // namespace quorl
