// The vocabulary's childless mark against the builders: an element it marks never draws a line
// written under it, so the analyzer may report that line.

#include "element_test_support.h"

#include "async/event_waits.h"
#include "render/builder_kinds.h"
#include "render/element_register.h"

#include "vocabulary/builder_registry.h"
#include "vocabulary/builder_registry_loader.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorl::testing {
namespace {

std::shared_ptr<const BuilderRegistry> packagedVocabulary()
{
    std::optional<Result<std::shared_ptr<const BuilderRegistry>>> result;
    auto loading = BuilderRegistryLoader::loadAutoDetect().then(
        [&](Result<std::shared_ptr<const BuilderRegistry>> loaded) { result = loaded; });
    QDeadlineTimer deadline(10000);
    while (!result && !deadline.hasExpired())
        processEventsOrWait(10);
    EXPECT_TRUE(result && *result) << "the packaged vocabulary did not load";
    return result && *result ? **result : std::make_shared<const BuilderRegistry>();
}

class ChildlessElementsTest : public ElementsTest {
protected:
    ChildlessElementsTest()
    {
        // The probe counts the times its view is mounted, not the times it is described.
        auto mounted = m_mounted;
        QuorlRegister::instance().addAllBuilders({std::make_shared<FunctionViewBuilder>(
            u"Probe"_qs, [mounted](const QuorlParamsRef&, const tk::ViewPtr&) {
                return tk::make<tk::Builder>({.builder = [mounted](tk::BuildContext&) {
                    ++*mounted;
                    return tk::ViewPtr(tk::SizedBox::shrink());
                }});
            })});
    }

    // Whether a probe written under the element's line is mounted. A sliver is shown inside a
    // scroll view, where it belongs.
    bool drawsItsChild(const QString& name)
    {
        const bool sliver = m_vocabulary->sliverNames().contains(name);
        const QString indent = sliver ? u"  "_qs : QString();
        *m_mounted = 0;
        show((sliver ? u"CustomScrollView\n"_qs : QString()) + indent + name + u"\n  "_qs + indent +
             u"Probe\n"_qs);
        // Shown alone, parent-data elements (Expanded) stand outside their layout and sliver
        // wrappers hold a box; the toolkit notes both, and neither changes what is mounted.
        tester.takeIssues();
        return *m_mounted > 0;
    }

    std::shared_ptr<int> m_mounted = std::make_shared<int>(0);
    std::shared_ptr<const BuilderRegistry> m_vocabulary = packagedVocabulary();
};

// A one-child element either draws the line under it or drops it; the vocabulary marks exactly
// those that drop it. Elements of several children pick theirs by slot and build lazily, so a
// probe without an id says nothing about them.
TEST_F(ChildlessElementsTest, TheChildlessMarkIsOnExactlyTheElementsThatDropTheirChild)
{
    QStringList marked, dropping;
    for (const QString& name : QuorlRegister::instance().names()) {
        const BuilderMetadata* described = m_vocabulary->getBuilder(name);
        if (described && described->childless)
            marked << name;
        const QuorlElementBuilder* builder = QuorlRegister::instance().getBuilder(name);
        if (builder->isPlaceholder() || builder->builderType() != BuilderType::widget ||
            name == u"Probe")
            continue;
        // The native banner draws its own content; a site shows the child as that content.
        if (!drawsItsChild(name) && name != u"Consent")
            dropping << name;
    }
    EXPECT_EQ(marked, dropping);
    EXPECT_GE(marked.size(), 20) << "Text, Icon, Divider, Switch and the other leaves";
    // The probe itself is seen where a child is drawn.
    for (const QString& container : {u"Center"_qs, u"Padding"_qs, u"Column"_qs})
        EXPECT_TRUE(drawsItsChild(container)) << container.toStdString();
}

} // namespace
} // namespace quorl::testing
