/*
 * Checks how element parameters are read and how asset addresses become URLs. The first tests
 * parse one element and read its entries as number, text, variable, expression or object, one name
 * at a time and then through a table that finds several names in one walk; both ways must agree.
 * The last tests run quorlAssetUrl on project paths, with a hook recording what it reports, and on
 * network addresses, with a plain QUrl parse as the reference result.
 */
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/asset_url.h"
#include "web_render/element_read.h"
#include "web_render/web_asset_hooks.h"

#include "web_test_support.h"

#include <QUrl>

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
    // The variable holds the map itself, and each member view made from it names a path of keys.
    // The map has a name but no age, so one view finds a value and the other does not.
    const auto base = QuorlSubscribeVariable::create(user);
    box.params().insert(Value(u"who"),
                        Value(HostRef(QuorlMemberSubscribeVariable::create(base, {u"name"_qs}))));
    box.params().insert(Value(u"nobody"),
                        Value(HostRef(QuorlMemberSubscribeVariable::create(base, {u"age"_qs}))));
    // The element has two positional values, 'first' and 12, so the valid indexes are 0 and 1;
    // both neighbours of that range give nullopt.
    EXPECT_EQ(ElementRead::rawAt(box, -1), std::nullopt);
    EXPECT_EQ(ElementRead::rawAt(box, 2), std::nullopt);
    // Quoted text converts to a number when the whole of it, spaces trimmed, is numeric. Exponent
    // form gives a double, while a unit such as px or a boolean gives nullopt.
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
    // The parameter is present but its view finds no entry, so the result is an empty value, not
    // nullopt.
    EXPECT_EQ(ElementRead::read(box, u"nobody"_qs), Value());
    // These lookups answer for one kind of entry each and return null for another kind, so v is a
    // variable but not an expression, and e the reverse.
    EXPECT_NE(ElementRead::varAt(box, u"v"_qs), nullptr);
    EXPECT_EQ(ElementRead::varAt(box, u"e"_qs), nullptr);
    EXPECT_NE(ElementRead::exprAt(box, u"e"_qs), nullptr);
    EXPECT_EQ(ElementRead::exprAt(box, u"v"_qs), nullptr);
    EXPECT_NE(ElementRead::objAt(box, u"obj"_qs), nullptr);
    EXPECT_EQ(ElementRead::objAt(box, u"lit"_qs), nullptr);
    EXPECT_TRUE(ElementRead::hasAt(box, u"flag"_qs));
    EXPECT_FALSE(ElementRead::hasAt(box, u"nope"_qs));
}

// The enumerators index the lookup result, so their order must match kProbeNames and the names
// array in the test below. The trailing count gives the table its size of 6.
enum class ProbeName : std::uint8_t { lit, flag, missing, obj, e, name8, count };

constexpr ParamNames kProbeNames({u"lit", u"flag", u"missing", u"obj", u"e", u"name8"});

// The stored values one walk finds are those the per-name lookup finds: for an element with few
// parameters (walked by name) and with many (found through the map's index), names of one size and
// first character told apart, absent names and positional values left out.
TEST_F(ElementReadTest, NamedParamsFindWhatEachLookupFinds)
{
    for (const int extra : {0, 20}) {
        // name1 is a decoy: it shares its length and first letter with name8 but is not probed, so
        // a match on those two features alone would pick the wrong value.
        QString markup = u"Box 'first' 12 lit:' 12 ' flag:true e:{1 + 1} name1:1 name8:8"_qs;
        for (int i = 0; i < extra; ++i)
            markup += u" more%1:%1"_qs.arg(i);
        parse(markup + u"\n  #obj a:1"_qs);
        QuorlElement& box = *top(0);
        const NamedParams<ProbeName, std::size_t(ProbeName::count)> found(box, kProbeNames);
        const char16_t* names[] = {u"lit", u"flag", u"missing", u"obj", u"e", u"name8"};
        for (std::size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(found[ProbeName(i)], ElementRead::stored(box, names[i]))
                << QString::fromUtf16(names[i]).toStdString() << " with " << extra;
        EXPECT_EQ(found[ProbeName::missing], nullptr);
        // The text reader keeps the surrounding spaces that the numeric reader trims away.
        EXPECT_EQ(ElementRead::strOf(found[ProbeName::lit]), u" 12 "_qs);
        EXPECT_EQ(ElementRead::doubleOf(found[ProbeName::name8]), 8.0);
        EXPECT_EQ(ElementRead::readOf(found[ProbeName::e]), Value(2));
        EXPECT_NE(ElementRead::objOf(found[ProbeName::obj]), nullptr);
        // The readers that take a stored value accept the null of an absent name and turn it into
        // nullopt, so callers need no check of their own first.
        EXPECT_EQ(ElementRead::strOf(found[ProbeName::missing]), std::nullopt);
        EXPECT_EQ(ElementRead::readOf(found[ProbeName::missing]), std::nullopt);
    }
}

TEST_F(ElementReadTest, AssetUrlsReportProjectFilesToTheHook)
{
    QStringList used;
    WebAssetHooks hooks;
    // The hook writes into a local list by reference, so the list has to outlive the scope that
    // makes the hook current.
    hooks.onAssetUrl = [&used](const QString& path) { used.append(path); };
    {
        WebAssetHooksScope scope(hooks);
        // With or without a leading slash, a project path yields a URL that starts with one, while
        // the hook receives the path without it. The refused paths and the network address below
        // are not reported, so the list ends with two entries.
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

// Network addresses keep the exact text a full parse prints, whether or not they are already
// in that form: a table of near misses (upper case, ports, IP hosts, escapes, international and
// broken hosts, a second "#") and random addresses over the characters that matter.
TEST_F(ElementReadTest, NetworkAddressesPrintAsAFullParseWould)
{
    // What the asset reference parser makes of a network address: trimmed, then parsed.
    const auto fullParse = [](const QString& text) -> std::optional<QString> {
        const QUrl url(text.trimmed(), QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return url.toString(QUrl::FullyEncoded);
    };
    QStringList addresses = {
        u"https://example.com/a.png"_qs,
        u"https://example.com"_qs,
        u"http://cdn.example.com/x?w=1&h=2#top"_qs,
        u"HTTPS://Example.com/A"_qs,
        u"https://example.com:443/a"_qs,
        u"https://127.1/a"_qs,
        u"https://192.168.0.1/a"_qs,
        u"https://a..b/c"_qs,
        u"https://-a.com/"_qs,
        u"https://a-.com/"_qs,
        u"https://xn--nxasmq6b.com/"_qs,
        u"https://example.com/%41%2f"_qs,
        u"https://example.com/a b"_qs,
        u"https://example.com/a#b#c"_qs,
        u"https://example.com/a#b?c"_qs,
        u"https://example.com/a?b?c"_qs,
        u"https://example.com/./a/../b"_qs,
        u"https://user@example.com/"_qs,
        u"https://example.com/\u00e9"_qs,
        u"https://example.com/a|b{c}"_qs,
        u"https://example.com."_qs,
        u"https://" + QString(70, u'a') + u".com/"_qs,
    };
    // Random addresses: a fixed seed, so a failure repeats.
    const QString hostCharacters = u"abz09-.A"_qs;
    const QString pathCharacters = u"aZ09-._~/=&?#%:@!$'()*+,; "_qs;
    std::uint32_t seed = 12345;
    // A linear congruential step: the unsigned seed wraps modulo 2^32, which is well defined.
    // Dropping the low 8 bits avoids the ones with the shortest cycles. The result lies in 0 to
    // below - 1, so below must be positive.
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(below));
    };
    for (int i = 0; i < 2000; ++i) {
        QString address = next(2) ? u"https://"_qs : u"http://"_qs;
        // The host part gets 1 to 12 characters, whereas the path further down gets 0 to 15 and
        // may be empty.
        for (int n = 1 + next(12); n > 0; --n)
            address += hostCharacters[next(hostCharacters.size())];
        address += u".com/"_qs;
        for (int n = next(16); n > 0; --n)
            address += pathCharacters[next(pathCharacters.size())];
        addresses.append(address);
    }
    for (const QString& address : addresses)
        EXPECT_EQ(quorlAssetUrl(address), fullParse(address)) << address.toStdString();
}

} // namespace
} // namespace quorl::testing
