#pragma once
// The program's message bus: handler tables keyed by an integer message id and a first-in,
// first-out queue of posted messages, worked off on the main thread without nesting. Main
// thread only; no locks.
#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace lumora::common {

using TMessageHandler = std::function<void(QObject* sender)>;
using TMessageHandlerInt = std::function<void(QObject* sender, int data)>;

enum class TQueuedMessageType { qmtNoData, qmtWithData };

struct TQueuedMessage {
    TQueuedMessageType MessageType = TQueuedMessageType::qmtNoData;
    QObject* Sender = nullptr; // not owned
    int MessageID = 0;
    int Data = 0; // 0 for qmtNoData
};

// A delivered message with this id is followed by one with FollowUpMessageID for the same
// sender (and data).
inline constexpr int FollowedMessageID = 10;
inline constexpr int FollowUpMessageID = 20;

class TMessageBus {
public:
    // Handlers are called in the order added; the returned id removes them again.
    int AddHandler(int messageID, TMessageHandler handler);
    int AddDataHandler(int messageID, TMessageHandlerInt handler);
    void RemoveHandler(int handlerId);

    // Nothing is queued while the bus is suspended.
    void QueueBusMessage(QObject* sender, int messageID);
    void QueueBusMessageData(QObject* sender, int messageID, int data);
    void DispatchBusMessage(QObject* sender, int messageID);
    void DispatchBusMessageData(QObject* sender, int messageID, int data);
    // Delivers the queue, oldest first, unless a delivery is already running (that one picks up
    // what was queued meanwhile). A handler's exception empties the queue and passes on.
    void ProcessBusQueue();
    // QueueBusMessageData, then ProcessBusQueue.
    void PostBusMessageData(QObject* sender, int messageID, int data);

    bool Suspended() const { return suspended_; }
    void SetSuspended(bool value) { suspended_ = value; }
    bool Processing() const { return processing_; }
    size_t QueueLength() const { return queue_.size(); }

private:
    template <typename H> struct Entry {
        int id;
        H handler;
    };
    std::map<int, std::vector<Entry<TMessageHandler>>> handlers_;
    std::map<int, std::vector<Entry<TMessageHandlerInt>>> dataHandlers_;
    std::deque<TQueuedMessage> queue_;
    bool suspended_ = false;
    bool processing_ = false;
    int lastId_ = 0;
};

// The module-wide bus, made by the start-up sequence. Counted like the other module objects.
void InitMessageBus();
void DoneMessageBus();
// Null before InitMessageBus and after the last DoneMessageBus.
TMessageBus* MessageBus();

// The module-wide bus's operations; they do nothing (and BusSuspended is False) while no bus
// exists.
void PostBusMessageData(QObject* sender, int messageID, int data);
bool BusSuspended();
void SetBusSuspended(bool value);

// Raises the suspend flag for its lifetime and lowers it at the end, also when leaving by an
// exception.
class TBusSuspension {
public:
    TBusSuspension() { SetBusSuspended(true); }
    ~TBusSuspension() { SetBusSuspended(false); }
    TBusSuspension(const TBusSuspension&) = delete;
    TBusSuspension& operator=(const TBusSuspension&) = delete;
};

} // namespace lumora::common
