/*
 * Puts real Text and Column builders into the shared register and collects coercion reports while
 * a test shows pages. show() parses markup and leaves the pumping to resize(), and the other
 * helpers then read boxes, texts, variables and reports back.
 */
#include "element_test_support.h"

#include "render/built_builders.h"
#include "render/document_render.h"
#include "render/host_hooks.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/text_views.h"

namespace quorl::testing {

ElementsTest::ElementsTest()
{
    std::vector<QuorlElementBuilderRef> real;
    for (const QString& name : {u"Text"_qs, u"Column"_qs}) {
        // A name without a built builder is skipped, which leaves its register entry as it was.
        if (QuorlElementBuilderRef builder = makeBuiltBuilder(name)) {
            builder->setName(name);
            real.push_back(std::move(builder));
        }
    }
    QuorlRegister::instance().addAllBuilders(real);
    // The hook captures the fixture, so it must not be called once the fixture is gone.
    QuorlRegister::hooks().onParamCoerced = [this](const QuorlParamCoercion& report) {
        reports.push_back(report);
    };
}

void ElementsTest::show(const QString& markup, tk::Size size)
{
    parse(markup);
    resize(size);
}

void ElementsTest::resize(tk::Size size)
{
    // The page is not parsed again here, so show() or parse() must have set the root first.
    tester.pumpView(tk::make<tk::AppRoot>({.child = quorlDocumentView(root)}), size);
}

tk::Rect ElementsTest::rectOf(const QString& key) const
{
    return tester.globalRect(tk::Finder::byKey(Value(key)));
}

QStringList ElementsTest::shownTexts() const
{
    QStringList texts;
    for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
        texts << paragraph->props().text.toPlainText();
    return texts;
}

Value ElementsTest::variableValue(const QString& name) const
{
    const std::shared_ptr<QuorlSubscribeVariable> variable =
        quorlVariableOf(root->params().value(Value(name)));
    EXPECT_TRUE(variable) << "no variable " << name.toStdString();
    // A missing variable fails the test but still returns an empty value, so no null pointer is
    // read.
    return variable ? variable->value() : Value();
}

QStringList ElementsTest::takeReportedParams()
{
    QStringList params;
    for (const QuorlParamCoercion& report : reports)
        params << valueToText(report.param);
    reports.clear();
    return params;
}

} // namespace quorl::testing
