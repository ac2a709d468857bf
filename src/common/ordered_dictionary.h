#pragma once
// Parallel lists of keys and values in insertion order. Keys may repeat and are never searched:
// it hands per-band results to callers in band order.
#include <vector>

namespace lumora::common {

template <typename K, typename V> class TOrderedDictionary {
public:
    void Add(const K& key, const V& value) {
        keys_.push_back(key);
        values_.push_back(value);
    }
    void Clear() {
        keys_.clear();
        values_.clear();
    }
    int Count() const { return static_cast<int>(keys_.size()); }
    const std::vector<K>& Keys() const { return keys_; }
    const std::vector<V>& Values() const { return values_; }

private:
    std::vector<K> keys_;
    std::vector<V> values_;
};

} // namespace lumora::common
