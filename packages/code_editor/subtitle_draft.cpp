/*
 * Reads JSON-lines subtitles into editable lines and writes them back with as little change as it
 * can. The read keeps the non-blank source lines as they are, and for a line that holds a record
 * it also appends one entry to m_records and one to m_lines. These two lists run in parallel by
 * index, while sourceIndex ties a record to its source line. Cycling a speaker alters m_lines
 * alone; saving compares the two lists and replaces the source lines whose speaker differs.
 */
#include "code_editor/subtitle_draft.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QRegularExpression>
#include <QSet>

namespace quorl {

namespace {

const Value* subtitleField(const Value& object, QStringView key)
{
    return object.toMap()->find(Value(key.toString()));
}

// A present "start" or "end" must be a number; an absent one is 0.
Result<double> subtitleTime(const Value& object, QStringView key)
{
    const Value* value = subtitleField(object, key);
    if (!value)
        return 0.0;
    if (value->isInt())
        return double(value->toInt());
    if (value->isDouble())
        return value->toDouble();
    return fail(u"subtitles.type"_qs,
                u"\"%1\" of a subtitle line is not a number"_qs.arg(key.toString()));
}

} // namespace

Result<std::shared_ptr<SubtitleDraft>> SubtitleDraft::fromJsonl(const QString& text)
{
    auto draft = std::make_shared<SubtitleDraft>();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QSet<QString> speakers;
    for (const QString& line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        draft->m_sourceLines << line;
        const Result<Value> decoded = decodeJson(line);
        // A line that is no JSON map stays in m_sourceLines without a record, so a save puts it
        // back in its place.
        if (!decoded || !decoded->isMap())
            continue;
        const Value* said = subtitleField(*decoded, u"text");
        const Value* speaker = subtitleField(*decoded, u"speaker");
        if (!said || !said->isString() || !speaker || !speaker->isString())
            continue;
        const Result<double> start = subtitleTime(*decoded, u"start");
        if (!start)
            return tl::unexpected(start.error());
        const Result<double> end = subtitleTime(*decoded, u"end");
        if (!end)
            return tl::unexpected(end.error());
        // With one unreadable line before it, the first record is stored at index 0 but has
        // sourceIndex 2 - 1 = 1.
        draft->m_records.push_back(
            {.object = *decoded, .lineText = line, .sourceIndex = int(draft->m_sourceLines.size()) - 1});
        draft->m_lines.push_back({.start = *start,
                                  .end = *end,
                                  .text = said->toString(),
                                  .speaker = speaker->toString()});
        speakers.insert(speaker->toString());
    }
    // A QSet has no fixed order, so the sort is what makes the cycle the same on each read.
    draft->m_speakers = QStringList(speakers.begin(), speakers.end());
    draft->m_speakers.sort();
    return draft;
}

void SubtitleDraft::cycleSpeaker(int index)
{
    if (index < 0 || index >= int(m_lines.size()) || m_speakers.isEmpty())
        return;
    // A file draft offers its speakers only (no "no speaker").
    const std::optional<QString>& current = m_lines[std::size_t(index)].speaker;
    // With speakers A, B and C, a line of C has at = 2 and gets (2 + 1) % 3 = 0, which is A; a
    // speaker missing from the list gives -1 and starts at the front.
    const qsizetype at = current ? m_speakers.indexOf(*current) : -1;
    const QString next = at < 0 ? m_speakers.front() : m_speakers[(at + 1) % m_speakers.size()];
    int first = index;
    while (first > 0 && m_lines[std::size_t(first)].continues)
        --first;
    int last = index;
    while (last + 1 < int(m_lines.size()) && m_lines[std::size_t(last + 1)].continues)
        ++last;
    for (int i = first; i <= last; ++i) {
        m_lines[std::size_t(i)].speaker = next;
        m_lines[std::size_t(i)].confirmed = true;
    }
    notifyListeners();
}

QString SubtitleDraft::recordText(const Record& record, const SubtitleLine& line) const
{
    const Value* read = subtitleField(record.object, u"speaker");
    const std::optional<QString> readSpeaker =
        read && read->isString() ? std::optional<QString>(read->toString()) : std::nullopt;
    // Cycling round to the speaker that was read brings back the original text.
    if (line.speaker == readSpeaker)
        return record.lineText;
    const Value newSpeaker = line.speaker ? Value(*line.speaker) : Value();
    const QString encoded = encodeJson(newSpeaker).value_or(u"null"_qs);
    // Only the string value changes; the key, its colon and the spacing stay.
    static const QRegularExpression speakerValue(
        QStringLiteral("(\"speaker\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\""));
    const QRegularExpressionMatch match = speakerValue.match(record.lineText);
    if (match.hasMatch()) {
        QString text = record.lineText;
        // captured(1) puts back the key and colon as read; this plain replace takes backslashes in
        // the encoded name literally.
        text.replace(match.capturedStart(0), match.capturedLength(0),
                     match.captured(1) + encoded);
        return text;
    }
    // Reached when the pattern finds no match, for instance with an escape in the key. The map is
    // copied before the insert, so the record keeps the speaker it was read with.
    Value object = record.object;
    auto copy = std::make_shared<ValueMap>(*object.toMap());
    copy->insert(Value(u"speaker"_qs), newSpeaker);
    return encodeJson(Value(copy)).value_or(record.lineText);
}

QString SubtitleDraft::toJsonl() const
{
    QStringList written = m_sourceLines;
    for (std::size_t i = 0; i < m_records.size(); ++i)
        written[m_records[i].sourceIndex] = recordText(m_records[i], m_lines[i]);
    return written.join(u'\n');
}

} // namespace quorl
