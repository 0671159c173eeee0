#include "agent_chat/chat_media_refs.h"

#include "agent_chat/path_text.h"
#include "assets/asset_mime.h"
#include "base/value_map.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorl {

namespace {

// The media extensions, audio first, in the order the bare pattern tries them.
const QStringList& mediaExtensions()
{
    static const QStringList extensions = {
        u"wav"_qs, u"mp3"_qs, u"flac"_qs, u"ogg"_qs, u"oga"_qs, u"opus"_qs, u"m4a"_qs,
        u"aac"_qs, u"aiff"_qs, u"aif"_qs, u"mp4"_qs, u"mov"_qs, u"m4v"_qs,
    };
    return extensions;
}

QString extensionAlternatives()
{
    QStringList escaped;
    for (const QString& extension : mediaExtensions())
        escaped << QRegularExpression::escape(extension);
    return escaped.join(u'|');
}

// A backtick, a span without backticks or line breaks, a backtick.
const QRegularExpression& backticked()
{
    static const QRegularExpression pattern(u"`([^`\\r\\n]+)`"_qs);
    return pattern;
}

// A bare path. The segments before the last "/" are one run that may hold "/" itself: that is
// the same set of texts as a repetition of segments, without its exponential backtracking on a
// long run of slashes that ends in no media name.
const QRegularExpression& bare()
{
    static const QRegularExpression pattern(
        u"(?<=^|[\\s`\"'«(\\[])"
        u"((?:~/|/)?(?:[^\\s`\"'«»()<>\\[\\]]+/)?[^\\s`\"'«»()<>\\[\\]/]+\\.(?:"_qs +
            extensionAlternatives() + u"))(?=$|[\\s`\"'»)\\].,;:!?])"_qs,
        QRegularExpression::CaseInsensitiveOption |
            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

struct Candidate {
    qsizetype offset = 0;
    QString path;
};

bool isMediaPath(const QString& path) { return isQuorlAudio(path) || isQuorlVideo(path); }

std::vector<Candidate> candidatesOf(const QString& text)
{
    std::vector<Candidate> found;
    for (auto it = backticked().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString span = match.captured(1).trimmed();
        if (isMediaPath(span) && !span.contains(u'"'))
            found.push_back({match.capturedStart(0), span});
    }
    for (auto it = bare().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.push_back({match.capturedStart(1), match.captured(1)});
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.offset < b.offset; });
    return found;
}

std::optional<QString> resolve(const QString& mention, const QString& projectFolder)
{
    QString path = mention.trimmed();
    if (path.startsWith(u"~/")) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return std::nullopt;
        path = home + u'/' + path.mid(2);
    } else if (!path.startsWith(u'/')) {
        if (projectFolder.isEmpty())
            return std::nullopt;
        path = projectFolder + u'/' + path;
    }
    return QDir::cleanPath(path);
}

// An ordinary file, links followed: not a folder, a FIFO, a device or a dead link.
bool isOrdinaryFile(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

Value mediaRow(const QString& path)
{
    Value row = Value::map();
    ValueMap& entries = *row.toMap();
    entries.insert(Value(u"path"_qs), Value(path));
    entries.insert(Value(u"name"_qs), Value(lastPathSegment(path)));
    entries.insert(Value(u"kind"_qs), Value(isQuorlVideo(path) ? u"video"_qs : u"audio"_qs));
    return row;
}

} // namespace

ValueList chatMediaRows(const QString& text, const QString& projectFolder)
{
    ValueList rows;
    if (text.isEmpty())
        return rows;
    QSet<QString> taken;
    for (const Candidate& candidate : candidatesOf(text)) {
        const std::optional<QString> path = resolve(candidate.path, projectFolder);
        if (!path || taken.contains(*path))
            continue;
        taken.insert(*path);
        if (!isOrdinaryFile(*path))
            continue;
        rows.push_back(mediaRow(*path));
        if (rows.size() >= std::size_t(kChatMediaRowLimit))
            break;
    }
    return rows;
}

} // namespace quorl
