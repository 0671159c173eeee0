#include "base/shared_texts.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace quorl {
namespace {

TEST(SharedTextsTest, EqualTextsShareOneKeptText)
{
    const QString path = QStringLiteral("quorl/main.quorl");
    const QString& kept = sharedText(path);
    EXPECT_EQ(kept, path);
    // Equal characters from another text (not a copy of the first) find the same kept text.
    EXPECT_EQ(&sharedText(QString::fromUtf8("quorl/main.quorl")), &kept);
    const QString& other = sharedText(QStringLiteral("quorl/other.quorl"));
    EXPECT_NE(&other, &kept);
    // Asking for the first again after another keeps answering the same text.
    EXPECT_EQ(&sharedText(path), &kept);
    EXPECT_TRUE(sharedText(QString()).isEmpty());
    EXPECT_EQ(&sharedText(QString()), &sharedText(QStringLiteral("")));
}

TEST(SharedTextsTest, ThreadsAskingTogetherGetOneTextPerValue)
{
    constexpr int kThreads = 8;
    std::vector<const QString*> seen(kThreads * 2);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int round = 0; round < 200; ++round) {
                seen[std::size_t(t * 2)] = &sharedText(QStringLiteral("a/shared.quorl"));
                seen[std::size_t(t * 2 + 1)] = &sharedText(QString::number(round % 5));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<const QString*> shared;
    for (int t = 0; t < kThreads; ++t)
        shared.insert(seen[std::size_t(t * 2)]);
    EXPECT_EQ(shared.size(), 1U);
    // Every thread's last number was "4": one kept text for it too.
    std::set<const QString*> last;
    for (int t = 0; t < kThreads; ++t)
        last.insert(seen[std::size_t(t * 2 + 1)]);
    EXPECT_EQ(last.size(), 1U);
}

} // namespace
} // namespace quorl
