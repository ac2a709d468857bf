/*
 * Keeps handler lists per message id and a first-in, first-out queue of messages; posting queues
 * one message and then drains the queue, calling a copy of each message's handler list. Plain and
 * data handlers share one id counter, so an id from either Add call can be passed to
 * RemoveHandler. The module-wide bus lives between the first InitMessageBus and the last
 * DoneMessageBus, and the free functions act on it only while it exists.
 */
#include "common/message_bus.h"

#include <memory>

namespace lumora::common {

int TMessageBus::AddHandler(int messageID, TMessageHandler handler) {
    handlers_[messageID].push_back({++lastId_, std::move(handler)});
    return lastId_;
}

int TMessageBus::AddDataHandler(int messageID, TMessageHandlerInt handler) {
    dataHandlers_[messageID].push_back({++lastId_, std::move(handler)});
    return lastId_;
}

// Both tables are scanned because the id does not say which one holds it; an unknown id changes
// nothing.
void TMessageBus::RemoveHandler(int handlerId) {
    for (auto& [id, list] : handlers_)
        std::erase_if(list, [handlerId](const auto& e) { return e.id == handlerId; });
    for (auto& [id, list] : dataHandlers_)
        std::erase_if(list, [handlerId](const auto& e) { return e.id == handlerId; });
}

void TMessageBus::QueueBusMessage(QObject* sender, int messageID) {
    if (suspended_)
        return;
    queue_.push_back({TQueuedMessageType::qmtNoData, sender, messageID, 0});
}

void TMessageBus::QueueBusMessageData(QObject* sender, int messageID, int data) {
    if (suspended_)
        return;
    queue_.push_back({TQueuedMessageType::qmtWithData, sender, messageID, data});
}

void TMessageBus::DispatchBusMessage(QObject* sender, int messageID) {
    auto it = handlers_.find(messageID);
    if (it == handlers_.end())
        return;
    const auto list = it->second; // handlers changed during delivery count from the next message
    for (const auto& e : list)
        e.handler(sender);
    // The follow-up is queued only when the followed id has handlers, since the function returns
    // early otherwise, and it is dropped while the bus is suspended.
    if (messageID == FollowedMessageID)
        QueueBusMessage(sender, FollowUpMessageID);
}

void TMessageBus::DispatchBusMessageData(QObject* sender, int messageID, int data) {
    auto it = dataHandlers_.find(messageID);
    if (it == dataHandlers_.end())
        return;
    const auto list = it->second;
    for (const auto& e : list)
        e.handler(sender, data);
    if (messageID == FollowedMessageID)
        QueueBusMessageData(sender, FollowUpMessageID, data);
}

void TMessageBus::ProcessBusQueue() {
    // A post made from inside a handler only queues; the loop already running delivers it after
    // the current message.
    if (processing_)
        return;
    processing_ = true;
    try {
        while (!queue_.empty()) {
            const TQueuedMessage m = queue_.front();
            queue_.pop_front();
            if (m.MessageType == TQueuedMessageType::qmtNoData)
                DispatchBusMessage(m.Sender, m.MessageID);
            else
                DispatchBusMessageData(m.Sender, m.MessageID, m.Data);
        }
    } catch (...) {
        // Resetting the flag here lets later posts run again instead of queueing forever behind
        // it.
        queue_.clear();
        processing_ = false;
        throw;
    }
    processing_ = false;
}

void TMessageBus::PostBusMessageData(QObject* sender, int messageID, int data) {
    QueueBusMessageData(sender, messageID, data);
    ProcessBusQueue();
}

namespace {
std::unique_ptr<TMessageBus> gBus;
int gBusUsers = 0;
} // namespace

void InitMessageBus() {
    // Only the first user creates the bus; later calls just count.
    if (gBusUsers++ == 0)
        gBus = std::make_unique<TMessageBus>();
}

void DoneMessageBus() {
    // Calls at a count of zero are ignored; the last user destroys the bus.
    if (gBusUsers > 0 && --gBusUsers == 0)
        gBus.reset();
}

TMessageBus* MessageBus() {
    return gBus.get();
}

void PostBusMessageData(QObject* sender, int messageID, int data) {
    if (gBus)
        gBus->PostBusMessageData(sender, messageID, data);
}

bool BusSuspended() {
    return gBus && gBus->Suspended();
}

void SetBusSuspended(bool value) {
    if (gBus)
        gBus->SetSuspended(value);
}

} // namespace lumora::common
