// The guide (docs/guide) replayed as its reader goes through it: every file it tells them to
// save is saved, every command of its shell blocks runs in the folder the reader is in, each
// picture a render draws must match the one the guide shows (so an error drawn inside the page
// fails as surely as one printed), and the project checks clean at the end.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "quorl_program.h"
#include "toolkit/testing/golden/image_golden.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

const QString kGuideDir = QStringLiteral(GUIDE_DIR);

// Pictures not recorded yet: the theme chapter's page reads `theme` in a render without
// --theme, which shows the theme only once the shown page always publishes one. Until its
// picture is recorded (and looked at), the render is held to its exit status and messages.
const QStringList kNotRecordedYet{};

// The words of a shell line, with single and double quotes as the shell reads them.
QStringList shellWords(const QString& line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

using test::ProgramOutput;

ProgramOutput runQuorlIn(const QString& folder, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(QUORL_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForFinished(120'000)) << arguments.join(u' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The problems a command printed about the pages (platform notes such as "[D] ..." aside).
QStringList pageProblems(const QString& errors)
{
    QStringList problems;
    for (const QString& line : errors.split(u'\n')) {
        if (line.contains(u".quorl"_s) || line.contains(u".json"_s))
            problems << line;
    }
    return problems;
}

class GuideReader {
public:
    explicit GuideReader(const QString& start)
        : m_folder(start)
    {}

    void readChapter(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        static const QRegularExpression saveLine(u"^Save this as `([^`]+)`:"_s);
        const QString chapter = QFileInfo(path).fileName();
        std::optional<QString> saveAs;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (const QRegularExpressionMatch save = saveLine.match(lines[i]); save.hasMatch())
                saveAs = save.captured(1);
            if (!lines[i].startsWith(u"```"_s))
                continue;
            const QString language = lines[i].mid(3);
            const std::string where = chapter.toStdString() + ":" + std::to_string(i + 1);
            QStringList body;
            qsizetype end = i + 1;
            while (end < lines.size() && lines[end] != u"```"_s)
                body << lines[end++];
            EXPECT_LT(end, lines.size()) << where << ": a block is never closed";
            if (language == u"sh") {
                for (const QString& command : body)
                    run(command, where);
            } else if (saveAs && (language == u"quorl" || language == u"json")) {
                save(*saveAs, body.join(u'\n') + u'\n', where);
                saveAs.reset();
            }
            i = end;
        }
    }

    QString folder() const { return m_folder; }
    const QStringList& drawn() const { return m_drawn; }

private:
    void save(const QString& relative, const QString& text, const std::string& where)
    {
        const QString path = QDir(m_folder).filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << where;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << where;
        file.write(text.toUtf8());
    }

    void run(const QString& command, const std::string& where)
    {
        const QStringList words = shellWords(command);
        if (words.isEmpty())
            return;
        SCOPED_TRACE(where + ": " + command.toStdString());
        if (words.first() == u"cd") {
            m_folder = QDir::cleanPath(QDir(m_folder).filePath(words.value(1)));
            ASSERT_TRUE(QFileInfo(m_folder).isDir());
            return;
        }
        ASSERT_EQ(words.first(), u"quorl"_s) << "the guide's shell blocks run quorl only";
        const ProgramOutput output = runQuorlIn(m_folder, words.mid(1));
        EXPECT_EQ(output.exitCode, 0) << output.out.toStdString() << output.errors.toStdString();
        const QString verb = words.value(1);
        if (verb == u"analyze") {
            EXPECT_EQ(output.out, QString()) << output.out.toStdString();
        } else if (verb == u"render") {
            EXPECT_EQ(pageProblems(output.errors), QStringList()) << output.errors.toStdString();
            compareWithGuidePicture(QDir(m_folder).filePath(words.value(3)));
        } else if (verb != u"new" && verb != u"site") {
            ADD_FAILURE() << "a command the guide's test does not know how to check";
        }
    }

    // The picture shown beside the example is the golden of the render.
    void compareWithGuidePicture(const QString& drawnPath)
    {
        const QImage drawn(drawnPath);
        ASSERT_FALSE(drawn.isNull()) << drawnPath.toStdString();
        const QString name = QFileInfo(drawnPath).completeBaseName();
        m_drawn << name + u".png"_s;
        if (kNotRecordedYet.contains(name) &&
            !QFileInfo::exists(kGuideDir + u"/images/"_s + name + u".png"_s))
            return;
        const tk::GoldenResult result = tk::matchesGolden(drawn, kGuideDir + u"/images"_s, name);
        EXPECT_TRUE(result.matches) << result.message.toStdString();
    }

    QString m_folder;
    QStringList m_drawn;
};

TEST(LanguageGuideTest, EveryCommandOfTheGuideWorksAsWritten)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    GuideReader reader(scratch.path());
    const QStringList chapters =
        QDir(kGuideDir).entryList({u"[0-9][0-9]-*.md"_s}, QDir::Files, QDir::Name);
    ASSERT_GE(chapters.size(), 10);
    for (const QString& chapter : chapters)
        reader.readChapter(QDir(kGuideDir).filePath(chapter));
    EXPECT_GE(reader.drawn().size(), 15);

    // Every example the reader saved along the way checks clean together.
    const ProgramOutput analysed = runQuorlIn(reader.folder(), {u"analyze"_s, u"."_s});
    EXPECT_EQ(analysed.exitCode, 0);
    EXPECT_EQ(analysed.out, QString()) << analysed.out.toStdString();

    // The README's tour, in a folder of its own: it starts with a new project too.
    QTemporaryDir tourScratch;
    GuideReader tour(tourScratch.path());
    tour.readChapter(QStringLiteral(README_FILE));
    EXPECT_GE(tour.drawn().size(), 2);

    // Every picture the guide and the README show is one of the renders above.
    const QStringList drawn = reader.drawn() + tour.drawn();
    for (const QString& picture : QDir(kGuideDir + u"/images"_s).entryList({u"*.png"_s}))
        EXPECT_TRUE(drawn.contains(picture)) << "no command draws " << picture.toStdString();
}

} // namespace
} // namespace quorl
