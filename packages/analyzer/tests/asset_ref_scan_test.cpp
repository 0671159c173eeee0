#include "analyzer/asset_ref_scan.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using asset_ref_scan::Mention;

// "start-end:text" for each mention, and "@inner" for a frame list.
QStringList shown(const std::vector<Mention>& mentions, bool withInner = false)
{
    QStringList out;
    for (const Mention& mention : mentions) {
        QString entry = QString::number(mention.start) + u'-' + QString::number(mention.end) +
                        u':' + mention.text;
        if (withInner)
            entry += u'@' + QString::number(mention.inner);
        out.append(entry);
    }
    return out;
}

// The cases keep what the patterns of the scans found: a word boundary or a blank before the
// keyword, ASCII blanks (line breaks too) between its parts, no path that starts with a
// variable, an expression or a mount name, a path that runs on over a line break, and every match
// after the end of the one before.
TEST(AssetRefScanTest, FindsWhatThePatternsFound)
{
    using Scan = std::function<std::vector<Mention>(const QString&)>;
    const Scan handed = asset_ref_scan::handedToFileActions;
    const Scan sources = asset_ref_scan::sourceParameters;
    const Scan pictures = asset_ref_scan::pictureValues;
    const struct {
        const char* name;
        Scan scan;
        QString source;
        QStringList found;
    } cases[] = {
        {"open with blanks", handed, u"file.open ( \"a/b.png\" )"_s, {u"0-21:a/b.png"_s}},
        {"save", handed, u"x file.save(\"d.json\")"_s, {u"2-20:d.json"_s}},
        {"inside a longer word", handed, u"myfile.open(\"a.png\")"_s, {}},
        {"another action", handed, u"file.read(\"a.png\")"_s, {}},
        {"a variable", handed, u"file.open(\"$a\")"_s, {}},
        {"blanks and a break before the colon", sources, u"src \n: \"a.png\""_s,
         {u"0-14:a.png"_s}},
        {"every keyword", sources,
         u"url:\"u\" path:\"p\" backgroundImage:\"b\" foregroundImage:\"f\""_s,
         {u"0-7:u"_s, u"8-16:p"_s, u"17-36:b"_s, u"37-56:f"_s}},
        {"inside a longer word", sources, u"mysrc:\"a.png\" srcs:\"b\""_s, {}},
        {"an expression and a mount name", sources, u"src:\"{a}\" url:\"@m\""_s, {}},
        {"a path over a line break", sources, u"path:\"a\nb\""_s, {u"0-10:a\nb"_s}},
        {"an unclosed path", sources, u"src:\"a.png"_s, {}},
        {"a match inside the path before", sources, u"src:\"x url:\" \"y\""_s,
         {u"0-12:x url:"_s}},
        {"after a tab and at the start", pictures, u"Image \"a\"\n\t#image \"b\""_s,
         {u"0-9:a"_s, u"11-21:b"_s}},
        {"no blank before the quote", pictures, u"Image\"a\""_s, {}},
        {"inside a word", pictures, u"xImage \"a\" x#image \"b\""_s, {}},
        {"the longer keywords", pictures, u"#backgroundImage \"b\" #foregroundImage \"f\""_s,
         {u"0-20:b"_s, u"21-41:f"_s}},
        {"the closing quote of a text", pictures, u"Text \"an Image \"\nb\""_s,
         {u"9-19:\nb"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.scan(c.source)), c.found) << c.name;
}

TEST(AssetRefScanTest, FindsFrameListsToTheirFirstClosingBracket)
{
    const struct {
        const char* name;
        QString source;
        QStringList found;
    } cases[] = {
        {"blanks around the colon", u"frames : [ \"a\", \"b\" ]"_s, {u"0-21: \"a\", \"b\" @10"_s}},
        {"a bracket inside", u"frames:[[\"a\"]]"_s, {u"0-13:[\"a\"@8"_s}},
        {"inside a longer word", u"xframes:[\"a\"]"_s, {}},
        {"never closed", u"frames:[\"a\""_s, {}},
        {"two lists", u"frames:[a] frames:[b]"_s, {u"0-10:a@8"_s, u"11-21:b@19"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(asset_ref_scan::frameLists(c.source), true), c.found) << c.name;
}

} // namespace
} // namespace quorl
