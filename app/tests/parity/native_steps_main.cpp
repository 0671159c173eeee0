// Runs a step script on a project page natively and writes what the page shows after each step:
//
//   quorl_native_steps --page PAGE.quorl --steps STEPS.json --out RESULT.json
//
// STEPS.json holds {"width": W, "steps": [STEP, ...]}; a step is one of {"click": TEXT},
// {"type": TEXT, "into": LABEL OR HINT}, {"press": KEY}, {"reload": true}, {"resize": WIDTH}.
// RESULT.json holds {"snapshots": [{"texts": [...], "corner": "#rrggbb", "problems": [...],
// "outside": [...], "error": MESSAGE}, ...]}: the first after the page is shown, then one per step;
// the run stops at the first step that cannot be done (its snapshot carries the error).

#include "native_page_session.h"

#include "base/json.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "fs/files.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace quorl {
// Named rather than anonymous: the unity build compiles this beside the commands.
namespace native_steps {

// Phone-sized unless the script says otherwise; a desktop window is lower than it is wide.
constexpr double kPhoneHeight = 844;
constexpr double kDesktopHeight = 800;

double heightFor(double width)
{
    return width < 600 ? kPhoneHeight : kDesktopHeight;
}

void printError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

Value stringList(const QStringList& texts)
{
    ValueList items;
    items.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        items.emplace_back(text);
    return Value::list(std::move(items));
}

QString textAt(const ValueMap& step, const char16_t* name)
{
    const Value value = step.value(Value(QString::fromUtf16(name)));
    return value.isString() ? value.toString() : QString();
}

Result<void> runStep(NativePageSession& session, const ValueMap& step)
{
    if (step.contains(Value(u"click"_qs)))
        return session.tapText(textAt(step, u"click"));
    if (step.contains(Value(u"type"_qs)))
        return session.typeInto(textAt(step, u"into"), textAt(step, u"type"));
    if (step.contains(Value(u"press"_qs)))
        return session.press(textAt(step, u"press"));
    if (step.contains(Value(u"reload"_qs)))
        return session.show();
    if (const Value width = step.value(Value(u"resize"_qs)); width.isNumber()) {
        const double w = width.isInt() ? double(width.toInt()) : width.toDouble();
        session.resize(w);
        return {};
    }
    return tl::unexpected(Error(u"parity.step"_qs, u"a step names no known action"_qs));
}

Value snapshot(NativePageSession& session, const Result<void>& done)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"texts"_qs), stringList(session.shownTexts()));
    map->insert(Value(u"corner"_qs), Value(session.cornerColor()));
    map->insert(Value(u"problems"_qs), stringList(session.takeProblems()));
    map->insert(Value(u"outside"_qs), stringList(session.takeOpenedOutside()));
    if (!done)
        map->insert(Value(u"error"_qs), Value(done.error().message));
    return Value(map);
}

int run(const QStringList& args)
{
    QString page, stepsFile, outFile;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--page")
            page = args[i + 1];
        else if (args[i] == u"--steps")
            stepsFile = args[i + 1];
        else if (args[i] == u"--out")
            outFile = args[i + 1];
    }
    if (page.isEmpty() || stepsFile.isEmpty() || outFile.isEmpty()) {
        printError(
            u"usage: quorl_native_steps --page PAGE.quorl --steps STEPS.json --out OUT.json"_qs);
        return 2;
    }
    const Result<QString> text = readTextFile(stepsFile);
    const Result<Value> script =
        text ? decodeJson(*text) : Result<Value>(tl::unexpected(text.error()));
    if (!script || !script->isMap()) {
        printError(stepsFile + u": not a step script"_qs);
        return 2;
    }
    const ValueMap& options = *script->toMap();
    const Value widthValue = options.value(Value(u"width"_qs));
    const double width = widthValue.isInt() ? double(widthValue.toInt()) : 390;
    const Value steps = options.value(Value(u"steps"_qs));

    tk::FontRegistry::instance().ensureBundledFonts();
    ValueList snapshots;
    {
        tk::ViewTester tester({.size = {width, heightFor(width)}});
        initializeAppLogger();
        NativePageSession session(tester, page, {width, heightFor(width)});
        Result<void> done = session.show();
        snapshots.push_back(snapshot(session, done));
        if (done && steps.isList()) {
            for (const Value& step : *steps.toList()) {
                done = step.isMap() ? runStep(session, *step.toMap())
                                    : Result<void>(tl::unexpected(
                                          Error(u"parity.step"_qs, u"a step is not an object"_qs)));
                if (done)
                    session.settle();
                snapshots.push_back(snapshot(session, done));
                if (!done)
                    break;
            }
        }
        // What the harness reported outside any step fails the run below.
        (void)tester.takeIssues();
    }
    auto result = std::make_shared<ValueMap>();
    result->insert(Value(u"snapshots"_qs), Value::list(std::move(snapshots)));
    const Result<QByteArray> json = encodeJsonUtf8(Value(result));
    if (!json) {
        printError(json.error().message);
        return 1;
    }
    if (Result<void> written = writeFileAtomically(outFile, *json); !written) {
        printError(written.error().message);
        return 1;
    }
    return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
}

} // namespace native_steps
} // namespace quorl

int main(int argc, char** argv)
{
    // The page is drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The view tester reports what goes wrong through GoogleTest.
    ::testing::InitGoogleTest(&argc, argv);
    return quorl::native_steps::run(app.arguments().mid(1));
}
