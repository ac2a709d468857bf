#include "common/message_post.h"

#include <algorithm>

namespace lumora::common {

void TMessageManager::Unsubscribe(int id) {
    for (auto& [type, list] : subscribers_)
        std::erase_if(list, [id](const Subscriber& s) { return s.id == id; });
}

void TMessageManager::Deliver(std::type_index type, QObject* sender, const std::any& message) {
    auto it = subscribers_.find(type);
    if (it == subscribers_.end())
        return;
    // A copy: subscribers added or removed during delivery count from the next message on.
    const std::vector<Subscriber> list = it->second;
    for (const Subscriber& s : list)
        s.call(sender, message);
}

} // namespace lumora::common
