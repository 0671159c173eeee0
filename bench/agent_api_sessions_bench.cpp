// The API back-end's conversation files and prompt: the session list of a folder of 1,000 files
// of 100 KB (target under 200 ms), loading a 20 MB session (under 300 ms), the system prompt with
// 200 skills and 2,000 vocabulary names (under 5 ms), and the section menu of a 1 MB reference
// (under 2 ms).

#include "agent_api/api_system_prompt.h"
#include "agent_api/session_log.h"
#include "agent_api/skill_docs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

// A session file of about `bytes`: a meta record, then user, assistant and tool records.
void writeSession(const QString& path, const QString& id, qsizetype bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QStringLiteral(R"({"v":1,"type":"meta","id":"%1","model":"m","created":"c","title":"t"})")
                  .arg(id)
                  .toUtf8() +
              '\n');
    const QByteArray filler(400, 'x');
    // Counts the message records but not the meta line. The loop stops after the first record that
    // reaches the target, so a file ends up slightly larger than asked.
    qsizetype written = 0;
    for (int i = 0; written < bytes; ++i) {
        QByteArray line;
        // The roles repeat in threes, and the tool record uses i - 1 to name the call made by the
        // assistant record before it: i = 4 writes call c4 and i = 5 answers c4.
        switch (i % 3) {
        case 0:
            line = R"({"v":1,"type":"msg","role":"user","content":"ask )" + filler + "\"}";
            break;
        case 1:
            // In the raw string the backslashes reach the file, so args is a JSON string that
            // itself holds JSON, not a nested object.
            line = R"({"v":1,"type":"msg","role":"assistant","content":"answer )" + filler +
                   R"(","toolCalls":[{"id":"c)" + QByteArray::number(i) +
                   R"(","name":"read_file","args":"{\"path\":\"a\"}"}]})";
            break;
        default:
            line = R"({"v":1,"type":"msg","role":"tool","toolCallId":"c)" +
                   QByteArray::number(i - 1) + R"(","content":")" + filler + "\"}";
        }
        out.write(line + '\n');
        // The extra one is the newline that ends each record.
        written += line.size() + 1;
    }
}

void BM_SessionListOf1000Files(benchmark::State& state)
{
    QTemporaryDir base;
    // The folder has to exist first, since opening a QFile for writing does not create parent
    // folders.
    QDir().mkpath(sessionsFolder(base.path()));
    for (int i = 0; i < 1000; ++i) {
        // Starting at 1000000 gives every id four base-36 digits, from ds_lfls upwards, so the
        // 1,000 names are distinct and equally long.
        const QString id = u"ds_"_qs + QString::number(1000000 + i, 36);
        writeSession(sessionFile(base.path(), id), id, 100 * 1024);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(listSessionRows(base.path()));
}
BENCHMARK(BM_SessionListOf1000Files)->Unit(benchmark::kMillisecond);

void BM_LoadSession20MB(benchmark::State& state)
{
    QTemporaryDir base;
    QDir().mkpath(sessionsFolder(base.path()));
    const QString file = sessionFile(base.path(), u"ds_big"_qs);
    // 20 << 20 is 20,971,520 bytes, written once before the loop.
    writeSession(file, u"ds_big"_qs, 20 << 20);
    // Taken once, so every round loads the file with the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionLog::load(file, now));
}
BENCHMARK(BM_LoadSession20MB)->Unit(benchmark::kMillisecond);

void BM_SystemPromptWith200Skills(benchmark::State& state)
{
    ApiSystemPromptInputs inputs;
    for (int i = 0; i < 200; ++i) {
        SkillDoc skill;
        skill.name = u"skill-%1"_qs.arg(i);
        skill.description = u"What skill %1 covers, in a sentence or two."_qs.arg(i);
        // Five references per skill with lengths 300, 1300 and so on up to 4300, which makes 1,000
        // references in all. Only the lengths are given here, no texts.
        for (int r = 0; r < 5; ++r)
            skill.refs.push_back(SkillRef{u"references/doc_%1.md"_qs.arg(r), 1000 * r + 300});
        inputs.skills.push_back(std::move(skill));
    }
    for (int i = 0; i < 1000; ++i) {
        // Padded to four digits, as in token0007. The 1,000 tokens and 1,000 string keys together
        // make the 2,000 names.
        inputs.vocabulary.themeTokens << u"token%1"_qs.arg(i, 4, 10, QChar(u'0'));
        inputs.vocabulary.stringKeys << u"key%1"_qs.arg(i, 4, 10, QChar(u'0'));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(buildApiSystemPrompt(inputs));
}
BENCHMARK(BM_SystemPromptWith200Skills)->Unit(benchmark::kMicrosecond);

void BM_SectionMenuOf1MBReference(benchmark::State& state)
{
    QString text;
    // Adds whole sections of a heading and 20 lines, so the text passes 1,048,576 UTF-16 units by
    // less than one section.
    for (int section = 0; text.size() < (1 << 20); ++section) {
        text += u"## Section %1\n"_qs.arg(section);
        for (int line = 0; line < 20; ++line)
            text += u"A line of reference text that explains one more detail.\n"_qs;
    }
    SkillDoc skill;
    skill.name = u"big"_qs;
    // The reference is entered twice under the same path: here with its length, and below with its
    // text.
    skill.refs.push_back(SkillRef{u"references/big.md"_qs, text.size()});
    skill.referenceTexts.emplace_back(u"references/big.md"_qs, text);
    const std::vector<SkillDoc> skills = {skill};
    for (auto _ : state) {
        // Renewed each round, so that a round does not start with what an earlier one recorded as
        // served.
        QSet<QString> served;
        benchmark::DoNotOptimize(
            renderSkillPayload(skills, u"big"_qs, u"big.md"_qs, served, std::nullopt));
    }
}
BENCHMARK(BM_SectionMenuOf1MBReference)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorl
