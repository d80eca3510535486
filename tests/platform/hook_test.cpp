// Hooks with several listeners: order, leaving (also mid-call), joining mid-call, and
// subscriptions that outlive their hook.
#include "platform/engine/hook.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Hook;
using engine::Subscription;

TEST(Hook, ListenersRunInOrderUntilTheirSubscriptionGoes) {
    Hook<int> hook;
    std::vector<std::string> calls;
    Subscription a = hook.subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    std::optional<Subscription> b =
        hook.subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    Subscription c = hook.subscribe([&](int v) { calls.push_back("c" + std::to_string(v)); });
    hook(1);
    b.reset(); // destroyed
    hook(2);
    Subscription moved = std::move(c); // a move keeps the listener
    hook(3);
    moved = hook.subscribe([&](int v) { calls.push_back("d" + std::to_string(v)); });
    hook(4); // assigning over a subscription ends its old listener
    a.reset();
    moved.reset();
    hook(5);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "a3", "c3", "a4", "d4"}));
    EXPECT_TRUE(hook.empty());
}

TEST(Hook, ListenersMayLeaveAndJoinWhileTheHookCalls) {
    Hook<> hook;
    std::vector<std::string> calls;
    Subscription first, second, late;
    first = hook.subscribe([&] {
        calls.push_back("first");
        first.reset();  // leaves from inside its own call
        second.reset(); // and takes a later one with it: it is not called this time
        late = hook.subscribe([&] { calls.push_back("late"); });
        // Enough listeners to make the list grow while it is being walked.
        for (int i = 0; i < 16; ++i)
            (void)hook.subscribe([] {});
    });
    second = hook.subscribe([&] { calls.push_back("second"); });
    Subscription third = hook.subscribe([&] { calls.push_back("third"); });
    hook();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    hook(); // the one that joined is called from the next event on
    EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
}

TEST(Hook, ASubscriptionMayOutliveItsHook) {
    Subscription s;
    std::weak_ptr<int> captured;
    {
        Hook<int> hook;
        auto token = std::make_shared<int>(0);
        captured = token;
        s = hook.subscribe([token](int) {});
    }
    // The hook took its listeners with it: the subscription left behind holds none alive.
    EXPECT_TRUE(captured.expired());
    s.reset(); // nothing left to leave: no crash (asan)
    s.reset();
    EXPECT_TRUE(captured.expired());
}

} // namespace
