/*
 * Checks written text against golden files and an independent parser, and turns JSON into values
 * and back for assertions. The round trip pipes its text through a Python process and compares the
 * output with the input. The last two helpers use the project's own codec; on an error they record
 * a failure and still return an empty result.
 */
#include "test_support.h"

#include "base/json.h"
#include "base/value_map.h"
#include "testing/support/golden_file.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl::project_test {

namespace {

// Re-encodes JSON the way this package writes it, with Python's own parser and printer.
const char* const kPythonRoundTrip =
    "import json, sys\n"
    "data = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
    "sys.stdout.buffer.write((json.dumps(data, indent=2, ensure_ascii=False) + '\\n')"
    ".encode('utf-8'))\n";

} // namespace

void expectGolden(const QString& name, const QString& actual)
{
    quorl::testing::expectGoldenText(QStringLiteral(QUORL_PROJECT_GOLDEN_DIR "/") + name, actual);
}

void expectIndependentJsonRoundTrip(const QString& text, const QString& what)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty())
        << "python3 is needed to check written JSON with an independent parser; "
           "scripts/install-deps.sh installs it";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(kPythonRoundTrip)});
    ASSERT_TRUE(process.waitForStarted());
    process.write(text.toUtf8());
    // Python reads standard input to its end before parsing, so without this close it would keep
    // waiting and the 30-second wait below would fail.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0)
        << what.toStdString()
        << " does not parse: " << process.readAllStandardError().toStdString();
    // Layout counts too: {"a":1} parses, yet fails here because Python prints the key on its own
    // indented line.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).toStdString(), text.toStdString())
        << what.toStdString() << " differs from the independent printer's form";
}

MapRef jsonObject(const QString& text)
{
    Result<Value> value = decodeJson(text);
    EXPECT_TRUE(value.has_value()) << (value ? "" : value.error().message.toStdString());
    // ASSERT macros need a void function, so the failure is recorded by hand and the caller gets
    // an empty map.
    if (!value || !value->isMap()) {
        ADD_FAILURE() << "not a JSON object: " << text.toStdString();
        return std::make_shared<ValueMap>();
    }
    return value->toMap();
}

QString compactJson(const Value& value)
{
    Result<QString> text = encodeJson(value);
    EXPECT_TRUE(text.has_value());
    return text.value_or(QString());
}

} // namespace quorl::project_test
