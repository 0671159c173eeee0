#include "element_test_support.h"

#include "render/built_builders.h"
#include "render/document_render.h"
#include "render/host_hooks.h"

#include "base/value_text.h"

#include "toolkit/widgets/app_root.h"

namespace quorl::testing {

ElementsTest::ElementsTest()
{
    std::vector<QuorlElementBuilderRef> real;
    for (const QString& name : {u"Text"_qs, u"Column"_qs}) {
        if (QuorlElementBuilderRef builder = makeBuiltBuilder(name)) {
            builder->setName(name);
            real.push_back(std::move(builder));
        }
    }
    QuorlRegister::instance().addAllBuilders(real);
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
    tester.pumpView(tk::make<tk::AppRoot>({.child = quorlDocumentView(root)}), size);
}

tk::Rect ElementsTest::rectOf(const QString& key) const
{
    return tester.globalRect(tk::Finder::byKey(Value(key)));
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
