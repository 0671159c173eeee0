// The writer's output, compact and pretty, in UTF-8 and in UTF-16, against the bytes it wrote
// before its fast paths: the JSON documents under tests/data/json_writer/inputs (read and written
// again) and a generated document of texts that put every kind of character at every position of
// the first forty units and around the writer's 4096-unit pieces (whose written form, 700 KB, is
// kept as its SHA-256 digest). `QUORL_UPDATE_GOLDENS=1` writes the expected files anew.

#include "base/json.h"
#include "base/value_map.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorl {
namespace {

const QString kWriterCorpus = QStringLiteral(JSON_WRITER_CORPUS_DIR);

// The characters a text may hold that the writer treats apart: quotes and backslashes, controls
// with a short and with a \u escape, the last ASCII unit, two- and three-byte characters, a pair
// and the two lone surrogates.
std::vector<QString> specialCharacters()
{
    return {QStringLiteral("\""),      QStringLiteral("\\"),     QStringLiteral("\n"),
            QStringLiteral("\x01"),    QStringLiteral("\x1f"),   QStringLiteral("\x7f"),
            QStringLiteral("é"),       QStringLiteral("中"),     QStringLiteral("😀"),
            QString(QChar(0xD83D)),    QString(QChar(0xDE00)),   QStringLiteral(" ")};
}

QString plainRun(qsizetype length)
{
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += QChar(u'a' + char16_t(i % 26));
    return text;
}

Value generatedTexts()
{
    ValueList texts;
    for (qsizetype length = 0; length <= 40; ++length) {
        texts.push_back(Value(plainRun(length)));
        for (const QString& special : specialCharacters()) {
            for (qsizetype at = 0; at < length; ++at)
                texts.push_back(Value(plainRun(at) + special + plainRun(length - at - 1)));
        }
    }
    for (const QString& special : specialCharacters()) {
        for (qsizetype at : {4090, 4095, 4096, 4097, 8191, 8192})
            texts.push_back(Value(plainRun(at) + special + plainRun(20)));
    }
    Value numbers = Value::list({Value(std::int64_t(INT64_MIN)), Value(std::int64_t(INT64_MAX)),
                                 Value(0), Value(-0.0), Value(0.1), Value(1e300), Value(5e-324),
                                 Value(123456789.125), Value(-2.5e-8)});
    Value keyed = Value::map();
    for (const QString& special : specialCharacters())
        keyed.toMap()->insert(Value(u"key " + special), Value(special));
    Value root = Value::map();
    root.toMap()->insert(Value(u"texts"), Value::list(std::move(texts)));
    root.toMap()->insert(Value(u"numbers"), numbers);
    root.toMap()->insert(Value(u"keyed"), keyed);
    root.toMap()->insert(Value(u"empty"), Value::list({Value::list(), Value::map(), Value()}));
    return root;
}

struct CorpusCase {
    QString name;
    Value value;
    // Whether the expected file holds the digest of the written bytes rather than the bytes.
    bool digestOnly = false;
};

QByteArray expectedForm(const CorpusCase& entry, const QByteArray& written)
{
    return entry.digestOnly
               ? QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex() + '\n'
               : written;
}

std::vector<CorpusCase> writerCorpus()
{
    std::vector<CorpusCase> cases{{QStringLiteral("generated_texts"), generatedTexts(), true}};
    const QDir inputs(kWriterCorpus + QStringLiteral("/inputs"));
    for (const QString& file : inputs.entryList({QStringLiteral("*.json")}, QDir::Files,
                                                QDir::Name)) {
        QFile input(inputs.filePath(file));
        EXPECT_TRUE(input.open(QIODevice::ReadOnly)) << file.toStdString();
        Result<Value> value = decodeJsonUtf8(input.readAll());
        EXPECT_TRUE(value.has_value()) << file.toStdString();
        if (value)
            cases.push_back({file.chopped(5), *value});
    }
    return cases;
}

TEST(JsonWriterCorpus, OutputIsByteForByteTheWrittenBefore)
{
    const bool update = qEnvironmentVariable("QUORL_UPDATE_GOLDENS") == u"1";
    const std::vector<CorpusCase> cases = writerCorpus();
    ASSERT_GE(cases.size(), 6u);
    for (const CorpusCase& entry : cases) {
        for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
            const QString styleName = style == JsonStyle::Pretty ? QStringLiteral("pretty")
                                                                 : QStringLiteral("compact");
            SCOPED_TRACE(QString(entry.name + u' ' + styleName).toStdString());
            const Result<QByteArray> utf8 = encodeJsonUtf8(entry.value, style);
            const Result<QString> utf16 = encodeJson(entry.value, style);
            ASSERT_TRUE(utf8.has_value());
            ASSERT_TRUE(utf16.has_value());
            QFile golden(kWriterCorpus + QStringLiteral("/expected/") + entry.name + u'.' +
                         styleName +
                         (entry.digestOnly ? QStringLiteral(".sha256") : QStringLiteral(".json")));
            if (update) {
                ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
                golden.write(expectedForm(entry, *utf8));
                continue;
            }
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
            const QByteArray expected = golden.readAll();
            EXPECT_TRUE(expectedForm(entry, *utf8) == expected) << "UTF-8 output differs";
            // Lone surrogates are escaped, so the UTF-16 form is the same text.
            EXPECT_TRUE(expectedForm(entry, utf16->toUtf8()) == expected)
                << "UTF-16 output differs";
        }
    }
}

} // namespace
} // namespace quorl
