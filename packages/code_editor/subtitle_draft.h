#pragma once

// SubtitleDraft: the editable subtitles of one media file, read from a subtitles file (JSON lines,
// one record {"start", "end", "speaker", "text"} per line). The one edit it offers is cycling
// the speaker of a line (with the lines that continue its turn). Saving changes as little text as
// possible: a record whose speaker did not change is written back as read, a changed speaker
// replaces only its string value, and lines that are no records stay in place.
//
// Owned by the view that read it; notifies after every change. Engine thread only.

#include "async/notifier.h"
#include "base/result.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct SubtitleLine {
    double start = 0;
    double end = 0;
    QString text{};
    std::optional<QString> speaker{};
    double confidence = 1.0;
    bool conflict = false;
    // The line continues the previous line's turn.
    bool continues = false;
    bool confirmed = true;

    // Unsure of its speaker unless confirmed, or attributed with confidence 0.5 and no conflict.
    [[nodiscard]] bool speakerUnsure() const
    {
        return !confirmed && !(speaker && confidence >= 0.5 && !conflict);
    }

    friend bool operator==(const SubtitleLine&, const SubtitleLine&) = default;
};

class SubtitleDraft : public ChangeNotifier {
public:
    // The draft of a subtitles file's text. Lines that are no records are kept; a record whose
    // "start" or "end" is present but not a number fails the read.
    [[nodiscard]] static Result<std::shared_ptr<SubtitleDraft>> fromJsonl(const QString& text);

    [[nodiscard]] const std::vector<SubtitleLine>& lines() const { return m_lines; }
    // The speakers a line may be given, in code-unit order.
    [[nodiscard]] const QStringList& speakers() const { return m_speakers; }

    // The next speaker for the line and its turn (the lines that continue it), wrapping around.
    void cycleSpeaker(int index);

    // The text to save: the source lines (blank ones dropped) joined with "\n", no final break.
    [[nodiscard]] QString toJsonl() const;

private:
    struct Record {
        Value object;
        QString lineText;
        int sourceIndex = 0;
    };

    [[nodiscard]] QString recordText(const Record& record, const SubtitleLine& line) const;

    std::vector<SubtitleLine> m_lines;
    QStringList m_speakers;
    QStringList m_sourceLines;
    std::vector<Record> m_records;
};

} // namespace quorl
