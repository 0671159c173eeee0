/*
 * Checks the reading of conflict markers, first on hand-written texts and then on files that a
 * real git merge or rebase leaves behind. The fixture builds a small repository with two branches
 * that disagree in two places. The git part needs a git program on the search path and starts each
 * case from an empty folder.
 */
#include "change_summary/conflict_markers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace quorl {
namespace {

TEST(ConflictMarkersTest, ReadsRegionsByTheMarkerRules)
{
    struct Case {
        const char* name;
        QString text;
        // Expected regions hold ours, theirs and then base. A missing base section is nullopt,
        // which differs from an empty string.
        std::vector<ConflictRegion> regions;
    };
    // A marker is exactly seven signs, followed by a space or the end of the line. In the "eight
    // or six" case the first three lines open nothing; the fourth opens a region, the eight-sign
    // line becomes ours, and after the first "=======" a second one and "|||||||" are content of
    // theirs. With CRLF the markers still count, but the sides keep their carriage returns. A
    // region that is never closed is dropped without losing earlier ones.
    const std::vector<Case> cases = {
        {"no markers", u"a\nb\n"_qs, {}},
        {"two sides",
         u"x\n<<<<<<< HEAD\na\n=======\nb\n>>>>>>> topic\ny\n"_qs,
         {{u"a"_qs, u"b"_qs, std::nullopt}}},
        {"with base",
         u"<<<<<<<\na\n||||||| base\no\n=======\nb\nc\n>>>>>>>\n"_qs,
         {{u"a"_qs, u"b\nc"_qs, u"o"_qs}}},
        {"empty sides", u"<<<<<<< HEAD\n=======\n>>>>>>> t\n"_qs, {{u""_qs, u""_qs, std::nullopt}}},
        {"crlf",
         u"<<<<<<< HEAD\r\na\r\n=======\r\nb\r\n>>>>>>> t\r\n"_qs,
         {{u"a\r"_qs, u"b\r"_qs, std::nullopt}}},
        {"eight or six are content",
         u"<<<<<<<<\n<<<<<<\n<<<<<<<x\n<<<<<<<\n<<<<<<<<\n=======\n=======\n|||||||\n>>>>>>>\n"_qs,
         {{u"<<<<<<<<"_qs, u"=======\n|||||||"_qs, std::nullopt}}},
        {"never closed keeps the earlier ones",
         u"<<<<<<<\na\n=======\nb\n>>>>>>>\n<<<<<<<\nc\n=======\n"_qs,
         {{u"a"_qs, u"b"_qs, std::nullopt}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseConflictMarkers(c.text), c.regions) << c.name;
}

// ---- files a real git left

class GitConflictTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // The identity is passed on the command line so that commits work on a machine without git
    // settings. A failed ASSERT leaves only this helper, not the calling test.
    void git(const QStringList& arguments, bool mayFail = false)
    {
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(u"git"_qs, QStringList{u"-c"_qs, u"user.name=T"_qs, u"-c"_qs,
                                             u"user.email=t@example.com"_qs} +
                                     arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        // Merge and rebase exit with an error code when they stop at a conflict, which is the very
        // state wanted, so those calls pass mayFail.
        if (!mayFail) {
            ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        }
    }
    // Replaces the whole file; it is closed when the function returns, before git looks at it.
    void write(const QString& text)
    {
        QFile file(folder.filePath(u"a.txt"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QString read()
    {
        QFile file(folder.filePath(u"a.txt"_qs));
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // main changes lines 2 and 9 one way, topic the other way; the lines between keep the two
    // conflicts apart.
    void makeConflictingBranches(const QString& style)
    {
        // The branch is named here because the later checkout of main relies on it, whatever
        // default the machine has.
        git({u"init"_qs, u"-q"_qs, u"-b"_qs, u"main"_qs});
        git({u"config"_qs, u"merge.conflictStyle"_qs, style});
        write(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n"_qs);
        git({u"add"_qs, u"."_qs});
        git({u"commit"_qs, u"-qm"_qs, u"base"_qs});
        // Topic must branch off before main gets its own commit; otherwise there would be no
        // divergence and no conflict.
        git({u"checkout"_qs, u"-qb"_qs, u"topic"_qs});
        write(u"1\ntopic 2\n3\n4\n5\n6\n7\n8\ntopic 9\n"_qs);
        git({u"commit"_qs, u"-qam"_qs, u"topic"_qs});
        git({u"checkout"_qs, u"-q"_qs, u"main"_qs});
        write(u"1\nmain 2\n3\n4\n5\n6\n7\n8\nmain 9\n"_qs);
        git({u"commit"_qs, u"-qam"_qs, u"main"_qs});
    }
};

TEST_F(GitConflictTest, ReadsWhatMergeAndRebaseLeave)
{
    struct Case {
        const char* name;
        QString style;
        bool rebase;
    };
    for (const Case& c :
         {Case{"merge", u"merge"_qs, false}, Case{"merge diff3", u"diff3"_qs, false},
          Case{"rebase", u"merge"_qs, true}, Case{"rebase diff3", u"diff3"_qs, true}}) {
        SCOPED_TRACE(c.name);
        // The temporary folder object outlives the cases, so its contents are wiped and the same
        // path is made again for a fresh repository.
        ASSERT_TRUE(QDir(folder.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        makeConflictingBranches(c.style);
        if (c.rebase) {
            // The rebase has to run from topic, the branch that is replayed.
            git({u"checkout"_qs, u"-q"_qs, u"topic"_qs});
            git({u"rebase"_qs, u"main"_qs}, true);
        } else {
            git({u"merge"_qs, u"topic"_qs}, true);
        }
        const std::vector<ConflictRegion> regions = parseConflictMarkers(read());
        ASSERT_EQ(regions.size(), 2u) << read().toStdString();
        // A rebase replays topic onto main, so main is "ours" in both.
        const QString ours = u"main"_qs;
        const QString theirs = u"topic"_qs;
        EXPECT_EQ(regions[0].ours, ours + u" 2");
        EXPECT_EQ(regions[0].theirs, theirs + u" 2");
        EXPECT_EQ(regions[1].ours, ours + u" 9");
        EXPECT_EQ(regions[1].theirs, theirs + u" 9");
        if (c.style == u"diff3") {
            // Only the diff3 style writes the base section, here the untouched lines "2" and "9".
            EXPECT_EQ(regions[0].base, u"2"_qs);
            EXPECT_EQ(regions[1].base, u"9"_qs);
        } else {
            EXPECT_FALSE(regions[0].base);
        }
    }
}

} // namespace
} // namespace quorl
