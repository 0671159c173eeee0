// Source locations and selection chains of parsed elements.

#include "render/inspector/source_locations.h"

#include "base/json.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The result of encodeJson is dereferenced unchecked, so the value must be one it can encode.
QString text(const Value& value)
{
    return *encodeJson(value);
}

// Depth-first: the first element whose first positional value is `label`.
QuorlElementRef findByLabel(const QuorlElementRef& from, const QString& label)
{
    std::vector<QuorlElementRef> pending{from};
    while (!pending.empty()) {
        QuorlElementRef node = pending.back();
        pending.pop_back();
        // Calling front() on an empty list is undefined, hence the check; an element without
        // positional values still has its children searched.
        if (!node->positionalParams().empty() && node->positionalParams().front() == Value(label))
            return node;
        std::vector<QuorlElementRef> children = node->childElements();
        // Children are pushed in reverse so that the first is popped next: for children A and B
        // the stack holds B, A, and A's whole subtree is visited before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(*child);
    }
    return nullptr;
}

TEST(SourceLocationTest, FileNamesGetTheMarkupExtensionWhenTheirLastSegmentHasNone)
{
    // The dot in my.app belongs to a directory, so card still gets the extension; home.quorl
    // already has it and stays as it is.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"components/card", u"components/card.quorl"},
        {u"my.app/card", u"my.app/card.quorl"},
        {u"pages\\home", u"pages\\home.quorl"},
        {u"pages/home.quorl", u"pages/home.quorl"},
    };
    for (const auto& [path, file] : cases)
        EXPECT_EQ(quorlSourceFile(QString::fromUtf16(path)), QString::fromUtf16(file));
}

TEST(SourceLocationTest, LinesAndColumnsCountCarriageReturnsAsCharactersAndClampPastTheEnd)
{
    const SourceLines lines(u"ab\r\ncd\r\nef"_qs);
    struct Case {
        std::int64_t offset;
        int line, column;
    } cases[] = {{0, 1, 0}, {2, 1, 2}, {3, 1, 3}, {4, 2, 0}, {9, 3, 1}, {500, 3, 2}, {-4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(lines.at(c.offset).line, c.line);
        EXPECT_EQ(lines.at(c.offset).column, c.column);
    }
}

TEST(SourceLocationTest, AnElementIsLocatedWithItsSubtreeEnd)
{
    const QString source = u"Column\n  Row\n    Text 'deep'\n  Text 'last'\n"_qs;
    auto root = QuorlElementParser::fromString(source, {.sourcePath = u"pages/home"_qs});
    // The parser was given pages/home, yet this reader answers only to the name with the
    // extension; any other path counts as unreadable.
    SourceLinesCache sources([&](const QString& path) -> std::optional<QString> {
        if (path == u"pages/home.quorl")
            return source;
        return std::nullopt;
    });
    const QuorlElementRef row = root->children().front()->childElements().front();
    const std::optional<Value> location = resolveSourceLocation(*row, true, sources);
    ASSERT_TRUE(location);
    EXPECT_EQ(text(*location),
              uR"({"file":"pages/home.quorl","line":2,"column":2,"endLine":3,"endColumn":15})");

    SourceLinesCache unreadable([](const QString&) { return std::nullopt; });
    EXPECT_EQ(text(*resolveSourceLocation(*row, true, unreadable)),
              uR"({"file":"pages/home.quorl","line":1,"column":0})");
}

TEST(SourceLocationTest, AnElementInAMacroBodyGivesItselfAndTheCallAsFrames)
{
    const QString source = u"@Card\n  Text 'in card'\nColumn\n  $Card\n"_qs;
    auto root = QuorlElementParser::fromString(source, {.sourcePath = u"app.quorl"_qs});
    SourceLinesCache sources([&](const QString&) { return std::optional<QString>(source); });
    QuorlElementRef column;
    for (const QuorlElementRef& child : root->children())
        if (child->name() == u"Column")
            column = child;
    ASSERT_TRUE(column);
    // Starting at Column reaches the text through the $Card call rather than through the
    // definition above it.
    const QuorlElementRef inCard = findByLabel(column, u"in card"_qs);
    ASSERT_TRUE(inCard);
    // Frames run from the inside out. The callback answers e2 for every element, and no
    // expectation below reads it.
    const Value chain = selectionChainFrames(
        *inCard, [](const QuorlElement&) { return std::optional<QString>(u"e2"_qs); }, sources);
    const ValueList& frames = *chain.toList();
    ASSERT_EQ(frames.size(), 2u) << text(chain).toStdString();
    EXPECT_EQ(frames[0].toMap()->value(Value(u"name"_qs)), Value(u"Text"_qs));
    EXPECT_EQ(frames[0].toMap()->value(Value(u"line"_qs)), Value(2));
    EXPECT_EQ(frames[1].toMap()->value(Value(u"name"_qs)), Value(u"$Card"_qs));
    EXPECT_EQ(frames[1].toMap()->value(Value(u"line"_qs)), Value(4));
    EXPECT_EQ(frames[1].toMap()->value(Value(u"column"_qs)), Value(2));

    const std::optional<Value> location = resolveSourceLocation(*inCard, true, sources);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->toMap()->value(Value(u"line"_qs)), Value(2));
}

} // namespace
} // namespace quorl
