#pragma once
// Parallel lists of keys and values in insertion order. Keys may repeat and are never searched:
// it hands per-band results to callers in band order.
#include <vector>

namespace lumora::common {

template <typename K, typename V> class TOrderedDictionary {
public:
    void Add(const K& key, const V& value) {
        fKeys.push_back(key);
        fValues.push_back(value);
    }
    void Clear() {
        fKeys.clear();
        fValues.clear();
    }
    int Count() const { return static_cast<int>(fKeys.size()); }
    const std::vector<K>& Keys() const { return fKeys; }
    const std::vector<V>& Values() const { return fValues; }

private:
    std::vector<K> fKeys;
    std::vector<V> fValues;
};

} // namespace lumora::common
