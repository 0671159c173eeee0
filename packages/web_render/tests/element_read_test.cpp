#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/asset_url.h"
#include "web_render/element_read.h"
#include "web_render/web_asset_hooks.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class ElementReadTest : public WebTest {};

TEST_F(ElementReadTest, ReadersByKind)
{
    parse(u"@n:3\nBox 'first' 12 lit:' 12 ' exp:'1e3' px:'12px' "
          u"flag:true v:$n e:{n + 1}\n  #obj a:1"_qs);
    QuorlElement& box = *top(0);
    // A member view reads the entry of its base variable's map.
    auto user = Value::map();
    user.toMap()->insert(Value(u"name"), Value(u"Ann"));
    const auto base = QuorlSubscribeVariable::create(user);
    box.params().insert(Value(u"who"),
                        Value(HostRef(QuorlMemberSubscribeVariable::create(base, {u"name"_qs}))));
    box.params().insert(Value(u"nobody"),
                        Value(HostRef(QuorlMemberSubscribeVariable::create(base, {u"age"_qs}))));
    EXPECT_EQ(ElementRead::rawAt(box, -1), std::nullopt);
    EXPECT_EQ(ElementRead::rawAt(box, 2), std::nullopt);
    EXPECT_EQ(ElementRead::numAt(box, u"lit"_qs), Value(12));
    EXPECT_EQ(ElementRead::numAt(box, u"exp"_qs), Value(1000.0));
    EXPECT_EQ(ElementRead::numAt(box, u"px"_qs), std::nullopt);
    EXPECT_EQ(ElementRead::numAt(box, u"flag"_qs), std::nullopt);
    EXPECT_EQ(ElementRead::strAt(box, 1), u"12"_qs);
    EXPECT_EQ(ElementRead::strAt(box, u"missing"_qs), std::nullopt);
    EXPECT_EQ(ElementRead::strAt(box, u"obj"_qs), std::nullopt) << "an object has no text";
    EXPECT_EQ(ElementRead::strAt(box, u"flag"_qs), u"true"_qs);
    EXPECT_EQ(ElementRead::read(box, u"v"_qs), Value(3));
    EXPECT_EQ(ElementRead::read(box, u"e"_qs), Value(4));
    EXPECT_EQ(ElementRead::read(box, u"who"_qs), Value(u"Ann"));
    EXPECT_EQ(ElementRead::read(box, u"nobody"_qs), Value());
    EXPECT_NE(ElementRead::varAt(box, u"v"_qs), nullptr);
    EXPECT_EQ(ElementRead::varAt(box, u"e"_qs), nullptr);
    EXPECT_NE(ElementRead::exprAt(box, u"e"_qs), nullptr);
    EXPECT_EQ(ElementRead::exprAt(box, u"v"_qs), nullptr);
    EXPECT_NE(ElementRead::objAt(box, u"obj"_qs), nullptr);
    EXPECT_EQ(ElementRead::objAt(box, u"lit"_qs), nullptr);
    EXPECT_TRUE(ElementRead::hasAt(box, u"flag"_qs));
    EXPECT_FALSE(ElementRead::hasAt(box, u"nope"_qs));
}

TEST_F(ElementReadTest, AssetUrlsReportProjectFilesToTheHook)
{
    QStringList used;
    WebAssetHooks hooks;
    hooks.onAssetUrl = [&used](const QString& path) { used.append(path); };
    {
        WebAssetHooksScope scope(hooks);
        EXPECT_EQ(quorlAssetUrl(u"/data/img/a.png"_qs), u"/data/img/a.png"_qs);
        EXPECT_EQ(quorlAssetUrl(u"data/img/b.png"_qs), u"/data/img/b.png"_qs);
        EXPECT_EQ(quorlAssetUrl(u"data/../secret"_qs), std::nullopt);
        EXPECT_EQ(quorlAssetUrl(u""_qs), std::nullopt);
        EXPECT_EQ(quorlAssetUrl(u"//cdn.example.com/x.png"_qs),
                  u"https://cdn.example.com/x.png"_qs);
    }
    EXPECT_EQ(used, (QStringList{u"data/img/a.png"_qs, u"data/img/b.png"_qs}));
    // The scope put the empty hooks back.
    EXPECT_FALSE(WebAssetHooks::current().onAssetUrl);
    EXPECT_EQ(quorlAlignmentToCss(u"topEnd"_qs), u"right top"_qs);
    EXPECT_EQ(quorlAlignmentToCss(u"middle"_qs), std::nullopt);
}

} // namespace
} // namespace quorl::testing
