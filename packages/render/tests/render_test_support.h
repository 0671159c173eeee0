#pragma once

// Shared pieces of the renderer tests: a fixture with a view tester (and so an engine) per test,
// parsing markup, and small builders that count their builds.

#include "render/builder_kinds.h"
#include "render/element_register.h"
#include "render/quorl_params.h"

#include "base/value.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/view_tester.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace quorl {
void PrintTo(const Value& value, std::ostream* os);
}

namespace quorl::testing {

// How many times each test builder built, by element name.
struct BuildCounts {
    QHash<QString, int> counts;
    int of(const QString& name) const { return counts.value(name); }
};

// A view builder whose build is a function.
class FunctionViewBuilder : public QuorlWidgetBuilder {
public:
    using Build = std::function<tk::ViewPtr(const QuorlParamsRef&, const tk::ViewPtr& child)>;
    FunctionViewBuilder(QString name, Build build)
        : QuorlWidgetBuilder(std::move(name))
        , m_build(std::move(build))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override
    {
        return m_build(params, child);
    }

private:
    Build m_build;
};

// A multi-view builder whose build is a function.
class FunctionMultiBuilder : public QuorlMultiWidgetBuilder {
public:
    using Build = std::function<tk::ViewPtr(const QuorlParamsRef&,
                                            const std::vector<QuorlElementRef>& children)>;
    FunctionMultiBuilder(QString name, Build build)
        : QuorlMultiWidgetBuilder(std::move(name))
        , m_build(std::move(build))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override
    {
        return m_build(params, children);
    }

private:
    Build m_build;
};

template <class Base, class... Traits> class WithTraits final : public Base, public Traits... {
public:
    using Base::Base;
};

// "Text": a text view of positional 0 read as a text, keyed by "key"; counts its builds.
QuorlElementBuilderRef countingTextBuilder(std::shared_ptr<BuildCounts> counts);
// "Column": a column of its included children built through the pipeline; counts its builds.
QuorlElementBuilderRef countingColumnBuilder(std::shared_ptr<BuildCounts> counts);

// An engine with a view tester; the engine's register holds the default vocabulary with the
// counting Text and Column builders over it.
class RenderTest : public ::testing::Test {
protected:
    RenderTest();
    ~RenderTest() override;

    // Parses a document (kept by the fixture).
    std::shared_ptr<QuorlRootElement> parse(const QString& text);
    // The i-th top-level element of the last parsed document.
    QuorlElementRef top(std::size_t index = 0) const;
    // Shows the view of the last parsed document's first top-level element, built inside a build.
    void pumpDocument(std::optional<tk::Size> size = std::nullopt);
    // Builds the element's view inside a builder view and shows it.
    void pumpElement(const QuorlElementRef& element, std::optional<tk::Size> size = std::nullopt);

    tk::ViewTester tester;
    std::shared_ptr<BuildCounts> counts = std::make_shared<BuildCounts>();
    std::shared_ptr<QuorlRootElement> root;
};

} // namespace quorl::testing
