// The table of documented expression namespaces.

#include "element_parser/functions/expression_namespaces.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The tests look up the built-in namespace table by namespace name, by dotted method name and by
// the runtime number a call needs. A namespace lookup leads to its methods, and a method to its
// signature and help text. A miss comes back as a null pointer, while a call with no requirement
// gives an empty optional. The tests set up nothing and share no state of their own.
TEST(ExpressionNamespacesTest, NamespacesAreFoundByTheirExactName)
{
    QStringList names;
    for (const QuorlNamespace& space : quorlNamespaces())
        names.append(space.name);
    // The lists are compared in order, so moving an entry in the table fails here just as adding
    // or removing one does.
    EXPECT_EQ(names, QStringList({u"records"_qs, u"storage"_qs, u"theme"_qs, u"strings"_qs,
                                  u"navigator"_qs, u"input"_qs, u"file"_qs, u"consent"_qs,
                                  u"analytics"_qs}));
    // Pointers are compared, so the lookup has to hand out the table's own entry and not an equal
    // copy.
    EXPECT_EQ(quorlNamespace(u"records"_qs), &quorlNamespaces().front());
    EXPECT_EQ(quorlNamespace(u"Records"_qs), nullptr);
    EXPECT_EQ(quorlNamespace(u"session"_qs), nullptr);
    EXPECT_EQ(quorlNamespace(u"theme"_qs)->methodNames(), QStringList({u"set"_qs, u"toggle"_qs}));
    EXPECT_EQ(quorlNamespace(u"records"_qs)->methodNames(),
              QStringList({u"add"_qs, u"update"_qs, u"remove"_qs, u"purge"_qs, u"removeWhere"_qs,
                           u"purgeWhere"_qs, u"clear"_qs, u"clearAll"_qs}));
}

TEST(ExpressionNamespacesTest, QualifiedNamesSplitAtTheFirstPoint)
{
    const QuorlNamespaceMethod* add = quorlNamespaceMethod(u"records.add"_qs);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->signature.paramNames, QStringList({u"collection"_qs, u"fields"_qs}));
    // Two parameter names with a minimum of 1 mean that `fields` may be left out.
    EXPECT_EQ(add->signature.minArgs, 1);
    EXPECT_EQ(add->signature.maxArgs, 2);
    // "records.add.x" splits into "records" and "add.x", and no method has that second name. An
    // empty half or a name without a point finds nothing either.
    for (const char16_t* missing : {u"records.", u".add", u"records", u"records.add.x"})
        EXPECT_EQ(quorlNamespaceMethod(QString::fromUtf16(missing)), nullptr);

    const QuorlNamespaceMethod* fileOpen = quorlNamespaceMethod(u"file.open"_qs);
    const QuorlNamespaceMethod* consentOpen = quorlNamespaceMethod(u"consent.open"_qs);
    ASSERT_TRUE(fileOpen && consentOpen);
    // Both methods are named `open`, so the differing limits show that the namespace takes part in
    // the lookup.
    EXPECT_EQ(fileOpen->signature.maxArgs, 1);
    EXPECT_EQ(consentOpen->signature.maxArgs, 0);

    const QuorlFnSignature& removeWhere =
        quorlNamespaceMethod(u"records.removeWhere"_qs)->signature;
    // Positions count from 0, so this is the second parameter.
    EXPECT_EQ(removeWhere.argTypeAt(1), QuorlArgType::callback);
    EXPECT_EQ(removeWhere.argTypeAt(0), QuorlArgType::any);
    EXPECT_TRUE(quorlNamespaceMethod(u"strings.t"_qs)->signature.variadic);
}

TEST(ExpressionNamespacesTest, CallsRequireTheVersionThatIntroducedThem)
{
    EXPECT_EQ(quorlNamespaceRuntimeRequirement(u"consent.allow"_qs), 110);
    EXPECT_EQ(quorlNamespaceRuntimeRequirement(u"consent.open"_qs), 109);
    EXPECT_EQ(quorlNamespaceRuntimeRequirement(u"file.open"_qs), 8);
    // The empty optional keeps "no requirement" apart from a real version number.
    EXPECT_EQ(quorlNamespaceRuntimeRequirement(u"records.add"_qs), std::nullopt);
}

TEST(ExpressionNamespacesTest, HelpTextsKeepTheirParagraphsAndLines)
{
    EXPECT_EQ(quorlNamespace(u"theme"_qs)->help,
              u"Switches the active theme. Read theme values as `$theme.<token>`."_qs);
    EXPECT_EQ((*quorlNamespace(u"theme"_qs))[u"toggle"_qs]->help,
              u"Flips light ↔ dark, e.g. `theme.toggle()`. Worked on the web and did nothing in "
              u"the app until it was declared here."_qs);
    // The expected text spans a blank line and a fenced example, so joining or trimming the help's
    // lines would break it.
    EXPECT_TRUE(quorlNamespaceMethod(u"records.removeWhere"_qs)
                    ->help.contains(u"in one pass.\n\n```quorl\n// reset today\nonPressed:"));
    EXPECT_EQ(argTypeText(QuorlArgType::collection), u"QuorlArgType.collection"_qs);
}

} // namespace
} // namespace quorl
