// What g++ 12 does with objects built inside a co_await expression, and the rule of task.h that
// keeps the code clear of it: every argument below counts its constructions and destructions, and
// each task suspends once, so its argument lives across a real suspension.

#include "async/task.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <optional>
#include <set>

namespace quorl {
namespace {

// Counts itself; a destruction of an object that is not alive counts as a double destruction.
struct Tracked {
    static inline std::set<const Tracked*> alive;
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline int destroyedTwice = 0;

    explicit Tracked(int v)
        : value(v)
    {
        born();
    }
    Tracked(const Tracked& other)
        : value(other.value)
    {
        born();
    }
    Tracked(Tracked&& other) noexcept
        : value(other.value)
    {
        born();
    }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked()
    {
        ++destroyed;
        if (alive.erase(this) == 0)
            ++destroyedTwice;
    }
    void born()
    {
        ++constructed;
        alive.insert(this);
    }

    int value;
};

// An aggregate around a tracked value.
struct Wrapped {
    Tracked tracked;
};

// Suspends until the test resumes it.
std::deque<std::coroutine_handle<>> suspended;
struct ResumedLater {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { suspended.push_back(waiting); }
    void await_resume() const noexcept {}
};
void resumeAll()
{
    while (!suspended.empty()) {
        const std::coroutine_handle<> next = suspended.front();
        suspended.pop_front();
        next.resume();
    }
}

Task<int> byValue(Tracked argument)
{
    ResumedLater later;
    co_await later;
    co_return argument.value;
}

Task<int> byConstRef(const Tracked& argument)
{
    const int value = argument.value; // the reference dies with the caller's statement
    ResumedLater later;
    co_await later;
    co_return value;
}

Task<int> byAggregate(Wrapped argument)
{
    ResumedLater later;
    co_await later;
    co_return argument.tracked.value;
}

Task<int> byCallback(std::function<int()> argument)
{
    ResumedLater later;
    co_await later;
    co_return argument();
}

// ---- The temporary built inside the co_await expression

Task<int> temporaryByValue()
{
    // co_await temporary on purpose
    co_return co_await byValue(Tracked(1));
}

Task<int> temporaryByConstRef()
{
    // co_await temporary on purpose
    co_return co_await byConstRef(Tracked(2));
}

Task<int> temporaryAggregate()
{
    // co_await temporary on purpose
    co_return co_await byAggregate(Wrapped{Tracked(3)});
}

Task<int> temporaryLambda()
{
    // co_await temporary on purpose
    co_return co_await byCallback([tracked = Tracked(4)] { return tracked.value; });
}

// ---- The rule: the task is named, and the co_await expression builds nothing

Task<int> namedByValue()
{
    auto task = byValue(Tracked(1));
    co_return co_await std::move(task);
}

Task<int> namedByConstRef()
{
    auto task = byConstRef(Tracked(2));
    co_return co_await std::move(task);
}

Task<int> namedAggregate()
{
    auto task = byAggregate(Wrapped{Tracked(3)});
    co_return co_await std::move(task);
}

Task<int> namedLambda()
{
    auto task = byCallback([tracked = Tracked(4)] { return tracked.value; });
    co_return co_await std::move(task);
}

// g++ 12 corrupts the frame of `if (co_await f() == 5) co_return ...;` (the awaited task a
// temporary, the branch a jump); awaiting a named task there is sound.
Task<int> namedInACondition()
{
    auto task = byValue(Tracked(5));
    if (co_await std::move(task) == 5)
        co_return 5;
    co_return 0;
}

struct Counts {
    std::optional<int> result;
    int constructed = 0;
    int destroyed = 0;
    int destroyedTwice = 0;
};

Task<> storeResult(Task<int> task, std::optional<int>* out)
{
    *out = co_await task;
}

Counts run(Task<int> (*coroutine)())
{
    Tracked::alive.clear();
    Tracked::constructed = Tracked::destroyed = Tracked::destroyedTwice = 0;
    Counts counts;
    {
        auto runner = storeResult(coroutine(), &counts.result);
        resumeAll();
    }
    counts.constructed = Tracked::constructed;
    counts.destroyed = Tracked::destroyed;
    counts.destroyedTwice = Tracked::destroyedTwice;
    return counts;
}

struct Case {
    const char* name;
    Task<int> (*coroutine)();
    int result;
    // Whether g++ 12 destroys an object twice in this form.
    bool faultyOnGcc12;
};

constexpr bool kGcc12 =
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
    true;
#else
    false;
#endif

TEST(CoAwaitTemporariesTest, NamedTasksDestroyEveryArgumentOnce)
{
    const Case cases[] = {
        {"by value", namedByValue, 1, false},
        {"by const reference", namedByConstRef, 2, false},
        {"aggregate", namedAggregate, 3, false},
        {"lambda", namedLambda, 4, false},
        {"awaited in a condition", namedInACondition, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts counts = run(c.coroutine);
        EXPECT_EQ(counts.result, c.result);
        EXPECT_EQ(counts.destroyedTwice, 0);
        EXPECT_EQ(counts.constructed, counts.destroyed);
        EXPECT_TRUE(Tracked::alive.empty());
    }
}

// The reproducer: with g++ 12.2, an aggregate or a lambda built inside the co_await expression is
// destroyed twice (once more than it was constructed). When this starts failing, the compiler no
// longer has the fault; the rule of task.h stays, being the simpler one to check.
TEST(CoAwaitTemporariesTest, Gcc12DestroysAggregatesBuiltInsideTheAwaitTwice)
{
    const Case cases[] = {
        {"by value", temporaryByValue, 1, false},
        {"by const reference", temporaryByConstRef, 2, false},
        {"aggregate", temporaryAggregate, 3, true},
        {"lambda", temporaryLambda, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts counts = run(c.coroutine);
        EXPECT_EQ(counts.result, c.result);
        const bool twice = kGcc12 && c.faultyOnGcc12;
        EXPECT_EQ(counts.destroyedTwice, twice ? 1 : 0);
        EXPECT_EQ(counts.destroyed - counts.constructed, twice ? 1 : 0);
    }
}

} // namespace
} // namespace quorl
