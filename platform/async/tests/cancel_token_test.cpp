/*
 * Checks that copies of a CancelToken share one cancelled state, that a callback runs at most
 * once, and that a callback may itself own a copy of the token.
 */
#include "async/cancel_token.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorl {
namespace {

TEST(CancelToken, CallbacksRunOnceOnCancelAndForgottenOnesNever)
{
    CancelToken token;
    std::vector<int> ran;
    const CancelToken::CallbackId first = token.onCancel([&] { ran.push_back(1); });
    const CancelToken::CallbackId second = token.onCancel([&] { ran.push_back(2); });
    token.forget(second);
    CancelToken copy = token;
    EXPECT_FALSE(copy.isCancelled());
    copy.cancel();
    copy.cancel();
    EXPECT_TRUE(token.isCancelled());
    // Two cancel() calls leave a single 1, and the forgotten callback adds no 2.
    EXPECT_EQ(ran, std::vector<int>{1});
    token.forget(first);
    // A callback registered after the cancel runs at once.
    EXPECT_EQ(token.onCancel([&] { ran.push_back(3); }), 0u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(CancelToken, ACallbackMayHoldTheLastCopyOfItsToken)
{
    auto holder = std::make_shared<CancelToken>();
    CancelToken token = *holder;
    const CancelToken::CallbackId id = token.onCancel([holder] {});
    // Only the registered callback now owns the heap copy, so if forget() drops the callback, a
    // token dies during that call.
    holder.reset();
    token.forget(id);
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
}

} // namespace
} // namespace quorl
