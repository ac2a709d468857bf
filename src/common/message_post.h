#pragma once
// Deferred delivery of one typed message to the subscribers of a message manager, on the
// manager's (main) thread, always after the caller has returned to the event loop.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace lumora::common {

// A message holding one value of type T.
template <typename T> struct TMessage { T Value; };

// Publish and subscribe by message type: Send delivers synchronously to every subscriber of
// the value's type, in subscription order. Belongs to the thread that created it.
class TMessageManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    template <typename T>
    int Subscribe(std::function<void(QObject* sender, const TMessage<T>& message)> handler) {
        const int id = ++lastId_;
        subscribers_[std::type_index(typeid(T))].push_back(
            {id, [h = std::move(handler)](QObject* sender, const std::any& message) {
                 h(sender, std::any_cast<const TMessage<T>&>(message));
             }});
        return id;
    }
    void Unsubscribe(int id);

    template <typename T> void SendMessage(QObject* sender, const TMessage<T>& message) {
        Deliver(std::type_index(typeid(T)), sender, std::any(message));
    }

private:
    struct Subscriber {
        int id;
        std::function<void(QObject*, const std::any&)> call;
    };
    void Deliver(std::type_index type, QObject* sender, const std::any& message);

    std::unordered_map<std::type_index, std::vector<Subscriber>> subscribers_;
    int lastId_ = 0;
};

// Queues the message to the manager's thread; it is sent there when that thread's event loop
// runs the queue, never inside this call (also when called on that thread). A message whose
// manager or sender is gone by then is dropped. May be called from any thread.
template <typename T> void PostMessage(QObject* sender, TMessageManager* manager, const T& value) {
    if (!manager)
        return;
    QPointer<QObject> guardedSender(sender);
    const bool hadSender = sender != nullptr;
    QMetaObject::invokeMethod(
        manager,
        [manager, guardedSender, hadSender, value] {
            if (hadSender && !guardedSender)
                return;
            manager->SendMessage<T>(guardedSender.data(), TMessage<T>{value});
        },
        Qt::QueuedConnection);
}

} // namespace lumora::common
