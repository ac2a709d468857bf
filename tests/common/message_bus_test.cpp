/*
 * Checks the synchronous TMessageBus and the event-based PostMessage. QueueBusMessage* appends to
 * the bus's queue, and ProcessBusQueue delivers the queued messages in order to the handlers
 * registered for each id. PostBusMessage* queues and then processes at once, so a post made from
 * inside a handler only queues behind what is already waiting. Further tests cover message 10
 * being followed by 20, suspension, a throwing handler, handlers changed during delivery and the
 * module-wide bus. PostMessage hands a message to a TMessageManager through the event loop of that
 * manager's thread and drops it if the manager is gone.
 */
#include "common/message_bus.h"
#include "common/message_post.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lumora::common;

namespace {

// One recorded call holds the message id, its data and its sender; the defaulted == lets whole
// sequences be compared with EXPECT_EQ.
struct Delivery {
    int id;
    int data;
    QObject* sender;
    bool operator==(const Delivery&) const = default;
};

TEST(MessageBus, HandlerPostingDuringDeliveryDoesNotNest) {
    TMessageBus bus;
    std::vector<Delivery> got;
    QObject a;
    bus.AddDataHandler(1, [&](QObject* s, int d) {
        got.push_back({1, d, s});
        // Only the delivery with data 0 posts, so message 3 is added once.
        if (d == 0)
            bus.PostBusMessageData(s, 3, 33); // queued behind 2
        // The handler runs while the bus reports itself as processing.
        EXPECT_TRUE(bus.Processing());
    });
    bus.AddDataHandler(2, [&](QObject* s, int d) { got.push_back({2, d, s}); });
    bus.AddDataHandler(3, [&](QObject* s, int d) { got.push_back({3, d, s}); });
    bus.QueueBusMessageData(&a, 1, 0);
    bus.QueueBusMessageData(&a, 2, 22);
    // Delivers both queued messages, and then the one posted while message 1 was being handled.
    bus.ProcessBusQueue();
    EXPECT_EQ(got, (std::vector<Delivery>{{1, 0, &a}, {2, 22, &a}, {3, 33, &a}}));
    EXPECT_FALSE(bus.Processing());
    EXPECT_EQ(bus.QueueLength(), 0u);
}

TEST(MessageBus, MessageTenIsFollowedByTwentyOnlyWhenItHasHandlers) {
    QObject a;
    {
        TMessageBus bus;
        std::vector<Delivery> got;
        bus.AddDataHandler(10, [&](QObject* s, int d) { got.push_back({10, d, s}); });
        bus.AddDataHandler(20, [&](QObject* s, int d) { got.push_back({20, d, s}); });
        // Posting 10 delivers 10, then a 20 that carries the same data and sender.
        bus.PostBusMessageData(&a, 10, 7);
        EXPECT_EQ(got, (std::vector<Delivery>{{10, 7, &a}, {20, 7, &a}}));
    }
    {
        TMessageBus bus;
        std::vector<Delivery> got;
        bus.AddDataHandler(20, [&](QObject* s, int d) { got.push_back({20, d, s}); });
        // With no handler for 10, no 20 follows, even though 20 has a handler.
        bus.PostBusMessageData(&a, 10, 7);
        EXPECT_TRUE(got.empty());
    }
    {
        // Plain messages: the follow-up is a plain message too.
        TMessageBus bus;
        std::vector<int> got;
        bus.AddHandler(10, [&](QObject*) { got.push_back(10); });
        bus.AddHandler(20, [&](QObject*) { got.push_back(20); });
        // This data handler for 20 is not called for the follow-up of a plain message 10.
        bus.AddDataHandler(20, [&](QObject*, int) { got.push_back(-20); });
        bus.QueueBusMessage(&a, 10);
        bus.ProcessBusQueue();
        EXPECT_EQ(got, (std::vector<int>{10, 20}));
    }
}

TEST(MessageBus, SuspendedBusQueuesNothingButDeliversWhatWasQueued) {
    TMessageBus bus;
    std::vector<int> got;
    bus.AddDataHandler(5, [&](QObject*, int d) { got.push_back(d); });
    bus.QueueBusMessageData(nullptr, 5, 1);
    bus.SetSuspended(true);
    // While suspended, posting still delivers the 1 already queued, but drops 2 instead of queuing
    // it.
    bus.PostBusMessageData(nullptr, 5, 2);
    EXPECT_EQ(got, std::vector<int>{1});
    bus.SetSuspended(false);
    bus.PostBusMessageData(nullptr, 5, 3);
    // 2 never arrives after the bus resumes, because it was dropped and not held.
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
}

TEST(MessageBus, RaisingHandlerEmptiesQueueAndBusWorksAfterwards) {
    TMessageBus bus;
    std::vector<int> got;
    bus.AddDataHandler(1, [&](QObject*, int d) {
        if (d == 0)
            throw std::runtime_error("boom");
        got.push_back(d);
    });
    bus.QueueBusMessageData(nullptr, 1, 0);
    bus.QueueBusMessageData(nullptr, 1, 9);
    // The first message throws; the exception reaches the caller, and the queued 9 is thrown away
    // undelivered.
    EXPECT_THROW(bus.ProcessBusQueue(), std::runtime_error);
    EXPECT_EQ(bus.QueueLength(), 0u);
    EXPECT_FALSE(bus.Processing());
    // Afterwards, posting delivers again as usual.
    bus.PostBusMessageData(nullptr, 1, 4);
    EXPECT_EQ(got, std::vector<int>{4});
}

TEST(MessageBus, HandlersChangedDuringDeliveryCountFromTheNextMessage) {
    TMessageBus bus;
    std::vector<std::string> got;
    int second = 0;
    // On its first call the handler registers a second handler for the same id.
    bus.AddDataHandler(1, [&](QObject*, int) {
        got.push_back("first");
        if (!second)
            second = bus.AddDataHandler(1, [&](QObject*, int) { got.push_back("second"); });
    });
    // The handler added during delivery is not called for the message being delivered.
    bus.PostBusMessageData(nullptr, 1, 0);
    EXPECT_EQ(got, std::vector<std::string>{"first"});
    // The next message reaches both handlers, in the order they were registered.
    bus.PostBusMessageData(nullptr, 1, 0);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "first", "second"}));
    // AddDataHandler returned an id that RemoveHandler accepts; afterwards only "first" runs,
    // making four entries in all.
    bus.RemoveHandler(second);
    bus.PostBusMessageData(nullptr, 1, 0);
    EXPECT_EQ(got.size(), 4u);
}

TEST(MessageBus, ModuleBusAndSuspension) {
    EXPECT_FALSE(BusSuspended());
    InitMessageBus();
    ASSERT_NE(MessageBus(), nullptr);
    {
        // The module bus stays suspended for as long as this object lives.
        TBusSuspension suspension;
        EXPECT_TRUE(BusSuspended());
    }
    EXPECT_FALSE(BusSuspended());
    try {
        // The suspension also ends when the scope is left by an exception.
        TBusSuspension suspension;
        throw std::runtime_error("x");
    } catch (...) {
    }
    EXPECT_FALSE(BusSuspended());
    // Shutdown clears the module bus, so MessageBus() returns null again.
    DoneMessageBus();
    EXPECT_EQ(MessageBus(), nullptr);
}

TEST(PostMessage, DeliversOnlyAfterTheCallerReturnsToTheEventLoop) {
    TMessageManager manager;
    QObject sender;
    std::vector<int> got;
    manager.Subscribe<int>([&](QObject* s, const TMessage<int>& m) {
        EXPECT_EQ(s, &sender);
        got.push_back(m.Value);
    });
    // PostMessage returns before delivery, and the subscriber runs only when the event loop
    // handles the posted event.
    PostMessage<int>(&sender, &manager, 1024);
    EXPECT_TRUE(got.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(got, std::vector<int>{1024});
}

TEST(PostMessage, FromAnotherThreadArrivesOnTheManagersThread) {
    TMessageManager manager;
    std::vector<int> got;
    QThread* deliveredOn = nullptr;
    manager.Subscribe<int>([&](QObject*, const TMessage<int>& m) {
        got.push_back(m.Value);
        deliveredOn = QThread::currentThread();
    });
    // Posts from a plain std::thread; the handler must still run on this test thread, which owns
    // the manager, and in posting order.
    std::thread t([&] {
        for (int i = 0; i < 3; ++i)
            PostMessage<int>(nullptr, &manager, i);
    });
    t.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(PostMessage, MessageToAManagerThatIsGoneIsDropped) {
    auto manager = std::make_unique<TMessageManager>();
    int got = 0;
    manager->Subscribe<int>([&](QObject*, const TMessage<int>&) { ++got; });
    PostMessage<int>(nullptr, manager.get(), 1);
    // Destroying the manager before the event loop runs drops the pending message, so no handler
    // of the deleted object is called.
    manager.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(got, 0);
}

} // namespace
