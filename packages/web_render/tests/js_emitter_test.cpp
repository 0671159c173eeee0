/*
 * Checks the scripts generated from markup expressions, from single operators and calls up to the
 * passes that shrink a finished page script. Most tests parse a small Box, let OriginModel give
 * its variables their state keys and compare the emitted text exactly. Where the text alone proves
 * little, the result is run in Node.js or compared with a plain regular expression over random
 * input from a fixed seed. The later tests cover which runtime members a script pulls in, and how
 * similar effects and lines are merged.
 */
#include "web_render/js_emitter.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "web_render/action_script.h"
#include "web_render/binding_script.h"
#include "web_render/element_read.h"
#include "web_render/expr_usage.h"
#include "web_render/js_runtime_table.h"
#include "web_render/origin_model.h"
#include "web_render/script_compaction.h"
#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

#include "web_test_support.h"

#include "base/json.h"
#include "fs/files.h"
#include "web_render/html_text.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class JsEmitterTest : public WebTest {
protected:
    // Translates the value of `value:` on a page that declares x, y, s, b and list.
    QString translated(const QString& source)
    {
        // State keys join the name with its place among the declarations: x_0, y_1, s_2, b_3,
        // list_4. Adding or moving a variable here changes the keys that the tests below expect.
        parse(u"Box @x:0 @y:0 @s:'' @b:false @list:[] value:"_qs + source);
        const OriginModel model = OriginModel::analyze(*m_root);
        // The callback refers to the model instead of copying it, so the model has to live as long
        // as the emitter.
        JsEmitter emitter([&](const QuorlSubscribeVariable& v) { return model.jsKey(v); });
        // A value written as () {...} is a callback and is translated as statements; anything else
        // is tried as an expression. If neither is found, the check below fails and an empty text
        // comes back, so the caller can go on.
        if (const auto callback = ElementRead::cbAt(*top(), u"value"_qs))
            return emitter.translateStatements(*callback->expression());
        const auto expression = ElementRead::exprAt(*top(), u"value"_qs);
        EXPECT_TRUE(expression) << expression.get();
        return expression ? emitter.translateValue(*expression) : QString();
    }
    // Gives the script, or the text of the refusal when the expression is unsupported. A table row
    // that is refused thus shows up as a plain mismatch and the remaining rows still run.
    QString failure(const QString& source)
    {
        try {
            return translated(source);
        } catch (const UnsupportedExpression& e) {
            return e.toText();
        }
    }
};

TEST_F(JsEmitterTest, OperatorsAndLiterals)
{
    const struct {
        const char16_t* markup;
        const char16_t* script;
    } cases[] = {
        {u"{x == 1}", u"(state.x_0 === 1)"},
        {u"{x != 'a'}", u"(state.x_0 !== 'a')"},
        // Concatenation with a string literal is the script's own; other sums go to R$op.
        {u"{'n: ' + x}", u"('n: ' + state.x_0)"},
        {u"{x + y}", u"R$op.add(state.x_0, state.y_1)"},
        {u"{x - y}", u"R$op.sub(state.x_0, state.y_1)"},
        {u"{x * 2}", u"R$op.mul(state.x_0, 2)"},
        {u"{x / 2}", u"R$op.div(state.x_0, 2)"},
        {u"{x ~/ 2}", u"R$op.idiv(state.x_0, 2)"},
        {u"{x % 3}", u"R$op.mod(state.x_0, 3)"},
        {u"{x < y}", u"R$op.lt(state.x_0, state.y_1)"},
        {u"{x <= y}", u"R$op.lte(state.x_0, state.y_1)"},
        {u"{x > y}", u"R$op.gt(state.x_0, state.y_1)"},
        {u"{x >= y}", u"R$op.gte(state.x_0, state.y_1)"},
        {u"{x & y}", u"R$op.band(state.x_0, state.y_1)"},
        {u"{x | y}", u"R$op.bor(state.x_0, state.y_1)"},
        {u"{b && x > 1}", u"(state.b_3 && R$op.gt(state.x_0, 1))"},
        {u"{b || b}", u"(state.b_3 || state.b_3)"},
        {u"{x ?? y}", u"(state.x_0 ?? state.y_1)"},
        {u"{b ? 'on' : 'off'}", u"(R$op.t(state.b_3) ? 'on' : 'off')"},
        {u"{list[0]}", u"state.list_4?.[0]"},
        {u"{list[0].name.first}", u"state.list_4?.[0]?.['name']?.['first']"},
        {u"{map(list, (i) {i.name})}", u"R$.map(state.list_4, ((i) => i?.['name']))"},
        {u"{round(x)}", u"R$.round(state.x_0)"},
        {u"{plural(x, one: 'a', other: 'b')}", u"R$.plural(state.x_0, {one: 'a', other: 'b'})"},
        {u"{map(list, (i) {i * 2})}", u"R$.map(state.list_4, ((i) => R$op.mul(i, 2)))"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(QString::fromUtf16(row.markup).toStdString());
        EXPECT_EQ(failure(QString::fromUtf16(row.markup)), QString::fromUtf16(row.script));
    }
}

// What the engine folds at build time reaches the emitter as literals and calls.
TEST_F(JsEmitterTest, LiteralOperandsAndNamespaceCalls)
{
    // The operands passed below are pieces of finished script, not parsed expressions, so the
    // emitter has to recognise a literal from its text. The fixed key serves because no variable
    // is looked up.
    JsEmitter emitter([](const QuorlSubscribeVariable&) { return u"k_1"_qs; });
    // Comparisons of literals are decided at build time; 1 and 1.0 are one number.
    EXPECT_EQ(emitter.binary(ExprBinaryOp::eq, u"1"_qs, u"1.0"_qs), u"true"_qs);
    EXPECT_EQ(emitter.binary(ExprBinaryOp::neq, u"'a'"_qs, u"'a'"_qs), u"false"_qs);
    EXPECT_EQ(emitter.binary(ExprBinaryOp::eq, u"null"_qs, u"0"_qs), u"false"_qs);
    // Kinds are kept apart as === does: the text '1' and the number 1 differ.
    EXPECT_EQ(emitter.binary(ExprBinaryOp::eq, u"'1'"_qs, u"1"_qs), u"false"_qs);
    // With a literal condition just the chosen branch is written, with no R$op.t call around the
    // condition.
    EXPECT_EQ(emitter.conditional(u"true"_qs, u"'on'"_qs, u"'off'"_qs), u"'on'"_qs);
    EXPECT_EQ(emitter.conditional(u"false"_qs, u"'on'"_qs, u"'off'"_qs), u"'off'"_qs);
    EXPECT_EQ(emitter.literal(Value(2.5)), u"2.5"_qs);
    // A whole double keeps its fraction part in the script, so 2.0 is not shortened to 2.
    EXPECT_EQ(emitter.literal(Value(2.0)), u"2.0"_qs);
    EXPECT_EQ(emitter.call(u"listOf"_qs, {u"1"_qs, u"'a'"_qs}, {}), u"R$.listOf(1, 'a')"_qs);
    EXPECT_EQ(emitter.templateString(std::nullopt), u"String('')"_qs);
    EXPECT_EQ(emitter.templateString(u"state.k_1"_qs), u"String(state.k_1)"_qs);

    // The part before the point picks the runtime object: navigator becomes R$nav, records becomes
    // R$rec. A missing text for theme.set turns into '', navigator.show drops its named argument,
    // and records.add passes its own as an object. The strings and analytics calls are guarded by
    // typeof, which gives 'undefined' for an undeclared name where a plain use would throw.
    const struct {
        const char16_t* name;
        std::vector<QString> positional;
        JsEmitter::Named named;
        const char16_t* script;
    } calls[] = {
        {u"theme.set", {}, {}, u"R$theme.set('')"},
        {u"theme.toggle", {}, {}, u"R$theme.toggle()"},
        {u"navigator.show", {u"'/a'"_qs}, {{u"extra"_qs, u"1"_qs}}, u"R$nav.show('/a')"},
        {u"records.add",
         {u"'todo'"_qs},
         {{u"title"_qs, u"state.x_4"_qs}},
         u"R$rec.add('todo', {title: state.x_4})"},
        {u"file.save", {u"'/f.pdf'"_qs, u"'f'"_qs}, {}, u"R$file.save('/f.pdf', 'f')"},
        {u"storage.reset", {}, {}, u"R$store.reset()"},
        {u"strings.set",
         {u"'ru'"_qs},
         {},
         u"typeof quorlSetLocale === \"function\" && quorlSetLocale('ru')"},
        {u"analytics.goal",
         {u"'x'"_qs},
         {},
         u"(typeof R$analytics !== 'undefined' ? R$analytics.goal('x') : null)"},
    };
    for (const auto& row : calls) {
        EXPECT_EQ(emitter.call(QString::fromUtf16(row.name), row.positional, row.named),
                  QString::fromUtf16(row.script));
    }
}

TEST_F(JsEmitterTest, HandlerStatements)
{
    // A sum inside an assignment still goes through R$op, whereas ++ and -- are written as the
    // script's own operators. Each statement ends with a semicolon, so several can stand on one
    // line.
    EXPECT_EQ(failure(u"() {x = x + 1}"_qs), u"state.x_0 = R$op.add(state.x_0, 1);"_qs);
    EXPECT_EQ(failure(u"() {x++; y--}"_qs), u"state.x_0++; state.y_1--;"_qs);
}

TEST_F(JsEmitterTest, WhatABrowserCannotRunIsRefused)
{
    JsEmitter emitter([](const QuorlSubscribeVariable&) { return u"k_1"_qs; });
    // Function, member and argument names are written into the script without quotes, so they must
    // be plain names. theme.a-b would otherwise read as a subtraction, and the argument name below
    // would add a statement of its own.
    EXPECT_THROW((void)emitter.call(u"noSuchFunction"_qs, {}, {}), UnsupportedExpression);
    EXPECT_THROW((void)emitter.call(u"theme.a-b"_qs, {}, {}), UnsupportedExpression);
    EXPECT_THROW((void)emitter.argument(u"constructor; alert(1)"_qs), UnsupportedExpression);
    // A callback value with two statements has no value.
    EXPECT_EQ(failure(u"{map(list, (i) {i; i})}"_qs),
              u"UnsupportedExpression(callback with a non-value body)"_qs);
}

// Hostile texts stay one script string: they cannot end the string, the script element or the
// line, whatever they hold.
TEST_F(JsEmitterTest, HostileTextsStayInsideTheirString)
{
    const QString hostile[] = {
        u"it's"_qs,
        u"back\\slash"_qs,
        u"</script><script>alert(1)</script>"_qs,
        u"<!-- x"_qs,
        u"line\nbreak\rreturn"_qs,
        QString(QChar(0x2028)) + u"sep"_qs + QChar(0x2029),
        u"'; alert(1); '"_qs,
    };
    for (const QString& text : hostile) {
        const QString literal = jsLiteral(Value(text));
        // Script engines before ES2019 also end a line at U+2028 and U+2029, so these two must be
        // escaped like the ordinary line breaks.
        EXPECT_FALSE(literal.contains(u'\n') || literal.contains(u'\r') ||
                     literal.contains(QChar(0x2028)) || literal.contains(QChar(0x2029)));
        // Both </script and <!-- begin with this character, so keeping it out of the literal rules
        // out the two at once.
        EXPECT_FALSE(literal.contains(u'<'));
        // The only unescaped quotes are the two around the text.
        const QString inner = literal.mid(1, literal.size() - 2);
        // A quote is escaped when an odd number of backslashes stands before it. After two
        // backslashes it would end the string, because they form one escaped backslash, so looking
        // at the single character before it is not enough.
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == u'\'') {
                qsizetype slashes = 0;
                for (qsizetype j = i - 1; j >= 0 && inner[j] == u'\\'; --j)
                    ++slashes;
                EXPECT_EQ(slashes % 2, 1) << literal.toStdString();
            }
        }
    }
    EXPECT_EQ(jsLiteral(Value(u"it's"_qs)), u"'it\\'s'"_qs);
    // Lists are written as JSON with double quotes, and the < in their texts is escaped there as
    // well.
    EXPECT_EQ(jsLiteral(Value::list({Value(1), Value(u"</script>"_qs)})),
              u"[1,\"\\u003c/script>\"]"_qs);
}

// Random texts made of the pieces that break scripts read back unchanged from their literals, in a
// script that sits in a script element of a page.
TEST_F(JsEmitterTest, RandomHostileTextsRoundTripThroughTheirLiterals)
{
    const QString pieces[] = {
        u"\n"_qs,
        u"\r"_qs,
        QString(QChar(0x2028)),
        QString(QChar(0x2029)),
        u"</script>"_qs,
        u"<!--"_qs,
        u"'"_qs,
        u"\""_qs,
        u"\\"_qs,
        u"a"_qs,
        u"я"_qs,
        u"😀"_qs,
        u"${x}"_qs,
        u"\t"_qs,
    };
    // The fixed seed gives the same 300 texts on each run, so a failure can be repeated.
    QRandomGenerator random(55);
    QString script = u"const cases = [\n"_qs;
    for (int i = 0; i < 300; ++i) {
        QString text;
        // The bound is exclusive: a text has 0 to 11 pieces, so the empty text can occur too.
        const int count = int(random.bounded(12));
        for (int j = 0; j < count; ++j)
            text += pieces[random.bounded(int(std::size(pieces)))];
        const QString literal = jsLiteral(Value(text));
        ASSERT_FALSE(literal.contains(u"</script"_qs, Qt::CaseInsensitive) ||
                     literal.contains(u"<!--"_qs));
        // Each row pairs the literal under test with the same text encoded as JSON. The two
        // encoders quote in different ways, so a mistake in one shows up as a difference when
        // Node.js compares the values.
        script += u"  ["_qs + literal + u", "_qs + scriptSafeJson(encodeJson(Value(text)).value()) +
                  u"],\n"_qs;
    }
    // Differing pairs are printed and end the run with code 1, which the last check turns into a
    // failure showing them.
    script += u"];\nconst bad = cases.filter(([a, b]) => a !== b);\n"
              "if (bad.length) { console.log(JSON.stringify(bad)); process.exit(1); }\n"_qs;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"literals.js"_qs);
    ASSERT_TRUE(writeTextFileAtomically(path, script));
    QProcess node;
    // If Node.js is not installed the program name is empty, the process does not start, and the
    // wait below returns false.
    node.start(QStandardPaths::findExecutable(u"node"_qs), {path});
    ASSERT_TRUE(node.waitForFinished(30000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardOutput().toStdString()
                                  << node.readAllStandardError().toStdString();
}

TEST_F(JsEmitterTest, ExpressionAnalyses)
{
    // Each call parses a new Box, and the variables are compared by identity. var() therefore has
    // to be called after the parse whose expression is being examined, as it looks names up in the
    // current tree.
    const auto analysed = [this](const QString& source) {
        parse(u"Box @i:0 @x:0 @items:[] @other:[] @rows:[] value:"_qs + source);
        return ElementRead::exprAt(*top(), u"value"_qs);
    };
    const auto var = [this](const char16_t* name) {
        return ElementRead::varAt(*top(), QString::fromUtf16(name));
    };
    auto expression = analysed(u"{x > 3 ? 'a' : 'b'}"_qs);
    ASSERT_TRUE(expression);
    // The literals come in the order of the source: the 3 of the condition, then the two branches.
    EXPECT_EQ(exprLiterals(*expression),
              (std::vector<Value>{Value(3), Value(u"a"_qs), Value(u"b"_qs)}));

    expression = analysed(u"{rows[0]}"_qs);
    EXPECT_TRUE(subscriptsAny(*expression, {var(u"rows")}));
    EXPECT_FALSE(subscriptsAny(*expression, {var(u"other")}));
    expression = analysed(u"{count(rows)}"_qs);
    // Passing the whole list to a function does not count as a subscript.
    EXPECT_FALSE(subscriptsAny(*expression, {var(u"rows")}));

    expression = analysed(u"{items[i]['title']}"_qs);
    // The list is returned when the index is the variable itself; reading a field of the item
    // afterwards does not matter. A list that is not among the candidates, or an index such as i +
    // 1, gives null.
    EXPECT_EQ(listIndexedBy(*expression, var(u"i"), {var(u"items")}), var(u"items"));
    expression = analysed(u"{other[i]}"_qs);
    EXPECT_EQ(listIndexedBy(*expression, var(u"i"), {var(u"items")}), nullptr);
    expression = analysed(u"{items[i + 1]}"_qs);
    EXPECT_EQ(listIndexedBy(*expression, var(u"i"), {var(u"items")}), nullptr);

    // Read and written in one expression: in both sets; a callback value counts with its body.
    parse(u"Box @n:0 @m:0 value:() {n = n + 1; m = map([1], (v) {v + n})}"_qs);
    const ExprUsage usage = ExprUsage::of(*ElementRead::cbAt(*top(), u"value"_qs)->expression());
    EXPECT_EQ(usage.writes.size(), 2u);
    // n is read twice but listed once. m is assigned and not read, so it appears among the writes
    // alone, and the callback's own parameter v is no variable of the page.
    EXPECT_EQ(usage.reads, (std::vector<std::shared_ptr<QuorlSubscribeVariable>>{
                               ElementRead::varAt(*top(), u"n"_qs)}));
}

TEST_F(JsEmitterTest, LiteralsAndBuildTimeTruth)
{
    EXPECT_EQ(jsLiteral(Value()), u"null"_qs);
    EXPECT_EQ(jsLiteral(Value(true)), u"true"_qs);
    EXPECT_EQ(jsLiteral(Value(2.5)), u"2.5"_qs);
    EXPECT_EQ(jsLiteral(Value(2.0)), u"2.0"_qs);
    // JSON has no form for NaN and the infinities, so they are written as the script's own names.
    EXPECT_EQ(jsLiteral(Value(std::numeric_limits<double>::quiet_NaN())), u"NaN"_qs);
    EXPECT_EQ(jsLiteral(Value(-std::numeric_limits<double>::infinity())), u"-Infinity"_qs);
    // Truth at build time is narrower than in a script: true and the text 'true' count, while
    // 'yes' and 1, which a script takes as true, do not.
    EXPECT_TRUE(truthyAtBuild(Value(true)));
    EXPECT_TRUE(truthyAtBuild(Value(u"true"_qs)));
    EXPECT_FALSE(truthyAtBuild(Value(u"yes"_qs)));
    EXPECT_FALSE(truthyAtBuild(Value(1)));
    EXPECT_FALSE(truthyAtBuild(Value()));
}

TEST_F(JsEmitterTest, BindingValuesAndCallbackArguments)
{
    parse(u"Box @x:0"_qs);
    const OriginModel model = OriginModel::analyze(*m_root);
    JsEmitter emitter([&](const QuorlSubscribeVariable& v) { return model.jsKey(v); });
    const auto x = ElementRead::varAt(*top(), u"x"_qs);
    ASSERT_TRUE(x);
    // The coercion is applied first and its result then goes into the template at {}: px with
    // translate({}) gives 'translate(' + (state.x_0 + 'px') + ')'. For pct a state of 0.5 becomes
    // 0.5 * 100 + '%', that is 50%. Without a shown value the style is set to '', which removes
    // the inline value and lets the style sheet decide.
    const struct {
        BindTarget target;
        std::optional<QString> coerce;
        std::optional<QString> templateText;
        std::optional<QString> shown;
        const char16_t* script;
    } cases[] = {
        {BindTarget::text, std::nullopt, std::nullopt, std::nullopt, u"state.x_0"},
        {BindTarget::style, u"px"_qs, std::nullopt, std::nullopt, u"(state.x_0 + 'px')"},
        {BindTarget::style, u"pct"_qs, std::nullopt, std::nullopt, u"((state.x_0) * 100 + '%')"},
        {BindTarget::style, u"int"_qs, std::nullopt, std::nullopt,
         u"String(Math.round(state.x_0))"},
        {BindTarget::style, u"color"_qs, std::nullopt, std::nullopt, u"R$col(state.x_0)"},
        {BindTarget::style, u"shown"_qs, std::nullopt, u"flex"_qs,
         u"(R$op.t(state.x_0) ? 'flex' : 'none')"},
        {BindTarget::style, u"shown"_qs, std::nullopt, std::nullopt,
         u"(R$op.t(state.x_0) ? '' : 'none')"},
        {BindTarget::style, u"ignoring"_qs, std::nullopt, std::nullopt,
         u"(R$op.t(state.x_0) ? 'none' : 'auto')"},
        {BindTarget::style, u"playState"_qs, std::nullopt, std::nullopt,
         u"(R$op.t(state.x_0) ? 'paused' : 'running')"},
        {BindTarget::style, u"px"_qs, u"translate({})"_qs, std::nullopt,
         u"'translate(' + (state.x_0 + 'px') + ')'"},
        // Attributes take the raw value: their coercions are written by the listener.
        {BindTarget::attribute, u"px"_qs, u"a{}"_qs, std::nullopt, u"state.x_0"},
    };
    for (const auto& row : cases) {
        Binding binding;
        binding.target = row.target;
        binding.source = Value(HostRef(x));
        binding.coerce = row.coerce;
        binding.templateText = row.templateText;
        binding.shownValue = row.shown;
        const std::optional<BindingValueJs> value = bindingValueJs(binding, emitter);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->script, QString::fromUtf16(row.script));
        // Only the color row may report the use of R$col; a row without a coercion compares
        // unequal here.
        EXPECT_EQ(value->usesColor, row.coerce == u"color"_qs);
        ASSERT_EQ(value->reads.size(), 1u);
    }
    Binding empty;
    EXPECT_FALSE(bindingValueJs(empty, emitter));

    // The first parameter takes the value of the event's target, turned into a number, and stays
    // undefined when there is no event or target. Further parameters are declared without a value,
    // so the body can name them without an error.
    EXPECT_EQ(callbackArgsJs({u"v"_qs, u"w"_qs}, u"ev"_qs, u"number"_qs),
              u"var v = (ev && ev.target) ? Number(ev.target.value) : undefined; var w; "_qs);
    EXPECT_EQ(callbackArgsJs({}, u"ev"_qs, std::nullopt), QString());
}

TEST_F(JsEmitterTest, RuntimeClosureBringsWhatMembersUse)
{
    // The count is fixed on purpose of the check: adding or removing a runtime member means
    // changing this number.
    EXPECT_EQ(runtimeMemberNames().size(), 110);
    // The closure is a set without a fixed order, so the names are sorted before they are joined.
    const auto closure = [](const char16_t* script) {
        QStringList names = runtimeClosure(QString::fromUtf16(script)).values();
        names.sort();
        return names.join(u' ');
    };
    EXPECT_EQ(closure(u"R$.slugify(x)"), u"_slugifyMap slugify"_qs);
    EXPECT_EQ(closure(u"R$.jsonEncode(x)"), u"_fits _maxText _units jsonEncode"_qs);
    EXPECT_EQ(closure(u"R$.range(3)"), u"_fin _maxList range"_qs);
    EXPECT_EQ(closure(u"R$.mapOf(1, 2)"), u"mapOf"_qs);
    // R$op and window.R$act begin like the table's name but are other names; only a member read
    // from R$ itself counts.
    EXPECT_EQ(closure(u"R$op.add(1, 2) + window.R$act"), QString());
    // Table order whatever the order of discovery; the comment above a member travels with it.
    const QString table = runtimeTable({u"slugify"_qs, u"contains"_qs});
    EXPECT_TRUE(table.startsWith(u"const R$ = {\n  // Collections and texts.\n  contains:"_qs));
    EXPECT_LT(table.indexOf(u"contains:"_qs), table.indexOf(u"slugify:"_qs));
    EXPECT_TRUE(table.endsWith(u"\n};"_qs));
    EXPECT_EQ(runtimeTable({}), u"const R$ = {\n};"_qs);
}

TEST_F(JsEmitterTest, OperatorClosureBringsOnlyTheOperatorsAScriptCalls)
{
    const auto closure = [](const char16_t* script) {
        QStringList names = operatorClosure(QString::fromUtf16(script)).values();
        names.sort();
        return names.join(u' ');
    };
    EXPECT_EQ(closure(u"R$op.t(state.x_0)"), u"t"_qs);
    // A sum coerces, keeps results finite and measures texts.
    EXPECT_EQ(closure(u"R$op.add(a, 1); R$op.lt(a, b)"), u"_fin _units add lt n"_qs);
    // A runtime table member or another namespace is not an operator.
    EXPECT_EQ(closure(u"R$.add(1) + xR$op.t(1) + R$opx.t(1)"), QString());
    // Every member in table order is the whole table as shipped before it was split.
    QSet<QString> all;
    // The set has to name each operator and helper. One added to the table but not here makes the
    // comparison below fail.
    for (const char16_t* name : {u"bor", u"n", u"t", u"_fin", u"_units", u"add", u"sub", u"mul",
                                 u"div", u"idiv", u"mod", u"lt", u"lte", u"gt", u"gte", u"band"})
        all.insert(QString::fromUtf16(name));
    // Both sides are compacted first, so the comparison is about code and not layout; the added
    // line break is the one that ends the whole table.
    EXPECT_EQ(leanScript(operatorTableOf(all)) + u'\n', leanScript(operatorTable()));
    const QString table = operatorTableOf({u"t"_qs});
    EXPECT_TRUE(table.startsWith(u"const R$op = {\n  // Truthiness"_qs)) << table.toStdString();
    EXPECT_TRUE(table.endsWith(u"\n};"_qs));
}

TEST_F(JsEmitterTest, FanOutMergesEffectsThatDifferOnlyInTheirElement)
{
    // Builds an effect in both forms: the full script for one element, the state key it depends
    // on, and the parts that allow merging, namely the element id, the kind with its property, and
    // the value.
    const auto effect = [](const QString& id, const QString& value) {
        return ScriptEffect{u"var _n = document.getElementById('"_qs + id +
                                u"'); if (_n) _n.style.setProperty('opacity', "_qs + value +
                                u");"_qs,
                            {u"x_0"_qs},
                            EffectFan{id, u"style:opacity"_qs, value}};
    };
    // Three effects with the same key, property and value become one listener, with the ids joined
    // by blanks in a single text.
    const FanOut three =
        fanOutEffects({effect(u"r1"_qs, u"state.x_0"_qs), effect(u"r2"_qs, u"state.x_0"_qs),
                       effect(u"r3"_qs, u"state.x_0"_qs)});
    EXPECT_EQ(
        three.lines,
        QStringList{u"_on(['x_0'], () => { _styleAll('r1 r2 r3', 'opacity', state.x_0); });"_qs});
    EXPECT_EQ(three.kinds, QSet<QString>{u"style"_qs});
    // The kinds that were merged select the helpers, so a page with merged styles gets _all and
    // _styleAll but not the ones for texts or attributes.
    const QString runtime = fanRuntime(three.kinds);
    EXPECT_TRUE(runtime.contains(u"function _all("_qs) && runtime.contains(u"_styleAll"_qs));
    EXPECT_FALSE(runtime.contains(u"_textAll"_qs) || runtime.contains(u"_attrAll"_qs));
    // The same element twice, and values that differ per call, are never fanned.
    EXPECT_EQ(fanOutEffects({effect(u"r1"_qs, u"state.x_0"_qs), effect(u"r1"_qs, u"state.x_0"_qs)})
                  .lines.size(),
              2);
    // A merged call evaluates its value once for the whole group, so both elements would show the
    // same random number instead of one each.
    EXPECT_EQ(
        fanOutEffects({effect(u"r1"_qs, u"R$.random(3)"_qs), effect(u"r2"_qs, u"R$.random(3)"_qs)})
            .lines.size(),
        2);
}

TEST_F(JsEmitterTest, ShapeHoistingSharesOneFunctionOnlyWhenShorter)
{
    QStringList lines;
    // The id differs in each line and the state key alternates between x_0 and x_1, while the
    // event name and the assigned 1 stay the same.
    for (int i = 0; i < 4; ++i)
        lines.append(u"document.getElementById('r"_qs + QString::number(i) +
                     u"')?.addEventListener('click', function (ev) { state.x_"_qs +
                     QString::number(i % 2) + u" = 1; });"_qs);
    lines.append(u"a.b(1);\nc(2);"_qs);
    lines.append(u"x1.y2(3.5);"_qs);
    const HoistedShapes hoisted = hoistShapes(lines);
    ASSERT_EQ(hoisted.functions.size(), 1);
    // The values the same in every line (the event, the number) are written into the function.
    EXPECT_EQ(hoisted.functions.front(),
              u"function _h0(_a0, _a1) { document.getElementById(_a0)?.addEventListener('click', "
              "function (ev) { state[_a1] = 1; }); }"_qs);
    EXPECT_EQ(hoisted.lines[1], u"_h0('r1', 'x_1');"_qs);
    EXPECT_EQ(hoisted.lines[2], u"_h0('r2', 'x_0');"_qs);
    // A state key the same in every line is read as written.
    const HoistedShapes oneKey = hoistShapes(
        {u"f('r1', state.k_0 === 'a' ? 'long text one' : 'long text two');"_qs,
         u"f('r2', state.k_0 === 'b' ? 'long text one' : 'long text two');"_qs,
         u"f('r3', state.k_0 === 'c' ? 'long text one' : 'long text two');"_qs});
    ASSERT_EQ(oneKey.functions.size(), 1);
    EXPECT_EQ(oneKey.functions.front(),
              u"function _h0(_a0, _a1) { f(_a0, state.k_0 === _a1 ? 'long text one' : 'long text "
              "two'); }"_qs);
    EXPECT_EQ(oneKey.lines[2], u"_h0('r3', 'c');"_qs);
    // A line with a break, and a lone shape, stay as written.
    EXPECT_EQ(hoisted.lines[4], lines[4]);
    EXPECT_EQ(hoisted.lines[5], lines[5]);
    // Two short lines would cost more as a function and calls.
    EXPECT_TRUE(hoistShapes({u"f(1);"_qs, u"f(2);"_qs}).functions.isEmpty());
}

// A state key is read after a point when it is a name by the pattern below (whole names only:
// nothing after a final line break), else in brackets; checked on a table and on random keys.
TEST(StateAccessTest, PlainNamesAreReadAfterAPoint)
{
    static const QRegularExpression plain(
        QStringLiteral("^[\\p{L}_$][\\p{L}\\p{N}_$]*$"),
        QRegularExpression::DontCaptureOption);
    const auto reference = [](const QString& key) {
        // In this pattern $ also matches just before a final line break, so a key such as "a\n"
        // has to be excluded separately.
        const bool whole = plain.match(key).hasMatch() && !key.endsWith(u'\n');
        return whole ? QString(u"state."_qs + key)
                     : QString(u"state["_qs + scriptStringLiteral(key) + u']');
    };
    // The last keys hold a letter and a digit from beyond U+FFFF. Each takes two QChars, so a test
    // of single QChars would judge them wrongly; the digit may follow a letter but not come first.
    QStringList keys = {u"count_0"_qs, u"_x"_qs, u"$"_qs, u"Жёж_1"_qs, u"1a"_qs,
                        u"a-b"_qs, u""_qs, u"a b"_qs, u"a\n"_qs, u"\U0001D49Cb"_qs,
                        u"a\U0001D7CE"_qs, u"\U0001D7CEa"_qs, u"x\xB2"_qs, u"\xB2x"_qs};
    const QString alphabet = u"a_$1Ж²- .\n'"_qs;
    std::uint32_t seed = 11;
    for (int i = 0; i < 2000; ++i) {
        QString key;
        // The top three bits of the seed give a length of 0 to 7. Unsigned arithmetic wraps around
        // by definition, so the keys are the same on every platform.
        for (int n = int((seed = seed * 1664525u + 1013904223u) >> 29); n > 0; --n) {
            seed = seed * 1664525u + 1013904223u;
            key += alphabet[int((seed >> 8) % std::uint32_t(alphabet.size()))];
        }
        keys.append(key);
    }
    for (const QString& key : keys)
        EXPECT_EQ(stateAccess(key), reference(key)) << key.toStdString();
}

// A statement's shape: state keys, quoted texts and whole number literals taken out, as the
// pattern below reads them, on a table of edge cases and on random statements over the
// characters that matter (a fixed seed, so a failure repeats).
TEST(ScriptShapeTest, ValuesAreTakenOutAsThePatternReadsThem)
{
    // The three groups are a state key, a quoted text and a number. The look-arounds leave digits
    // inside names alone, as in x1, but a point may follow a number: 1.5e3 fails as 1.5 because of
    // the e, then matches as 1, leaving .5e3 in the shape. Nothing is required before state, so
    // mystate.k yields the key k.
    static const QRegularExpression token(
        QStringLiteral("state\\.([A-Za-z_$][A-Za-z0-9_$]*)|('(?:[^'\\\\\\n]|\\\\.)*')|"
                       "(?<![A-Za-z0-9_$.])(\\d+(?:\\.\\d+)?)(?![A-Za-z0-9_$])"));
    const auto reference = [](const QString& line) {
        ScriptShape result;
        qsizetype last = 0;
        for (QRegularExpressionMatchIterator it = token.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            result.shape += line.mid(last, match.capturedStart() - last);
            // A key has at least one character, so a non-empty first group identifies it. Keys and
            // other values leave different marks, 1 and 0, so a line with a key in some place does
            // not share a shape with one that has a text there. For state.x_0 =
            // R$op.add(state.x_0, 1); the arguments are 'x_0', 'x_0' and 1.
            if (match.capturedLength(1) > 0) {
                result.shape += QChar(1);
                result.arguments.append(scriptStringLiteral(match.captured(1)));
            } else {
                result.shape += QChar(0);
                result.arguments.append(match.captured(0));
            }
            last = match.capturedEnd();
        }
        result.shape += line.mid(last);
        return result;
    };
    QStringList lines = {
        u"state.x_0 = R$op.add(state.x_0, 1);"_qs,
        u"f('a\\'b', 2.5, x1, 1.5e3, a.5, 12.5a, 7$);"_qs,
        u"g('open, 3)"_qs,
        u"h('\\\\', 'x\\"_qs,
        u"mystate.k = 0.25.toFixed(1);"_qs,
        u"state. state.$a state.9 _state.b"_qs,
        u"'a\nb' 1\n2"_qs,
        u""_qs,
    };
    const QString alphabet = u"state.x_$0129'\\ \n.a("_qs;
    std::uint32_t seed = 7;
    for (int i = 0; i < 5000; ++i) {
        QString line;
        // The top four bits give 0 to 15 pieces per line, each a single character or a whole
        // "state.".
        for (int n = int((seed = seed * 1664525u + 1013904223u) >> 28); n > 0; --n) {
            seed = seed * 1664525u + 1013904223u;
            // Now and then a whole "state." so that keys occur.
            if ((seed >> 20) % 9 == 0)
                line += u"state."_qs;
            else
                line += alphabet[int((seed >> 8) % std::uint32_t(alphabet.size()))];
        }
        lines.append(line);
    }
    for (const QString& line : lines) {
        const ScriptShape expected = reference(line);
        const ScriptShape actual = scriptShapeOf(line);
        EXPECT_EQ(actual.shape, expected.shape) << line.toStdString();
        EXPECT_EQ(actual.arguments, expected.arguments) << line.toStdString();
    }
}

} // namespace
} // namespace quorl::testing
