#pragma once
// The events of one list-mode data set as single-precision values: one array of ParCount values
// per event, all kept in one contiguous buffer (event after event), so that writing them is one
// block copy.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora::fcs {

class TEventList {
public:
    explicit TEventList(int parCount = 0) : parCount_(parCount < 0 ? 0 : parCount) {}

    int ParCount() const { return parCount_; }
    int Count() const { return parCount_ == 0 ? count_ : int(values_.size() / size_t(parCount_)); }
    bool IsEmpty() const { return Count() == 0; }
    void Reserve(int events) { values_.reserve(size_t(events) * size_t(parCount_)); }
    void Clear() {
        values_.clear();
        count_ = 0;
    }

    // Appends one event of ParCount zeros and returns its values to fill.
    std::span<float> AddEvent() {
        values_.resize(values_.size() + size_t(parCount_), 0.0f);
        ++count_;
        return {values_.data() + values_.size() - size_t(parCount_), size_t(parCount_)};
    }
    // Appends a copy of the values; the first ParCount values are taken, missing ones are 0.
    void Add(std::span<const float> event) {
        std::span<float> slot = AddEvent();
        for (size_t i = 0; i < slot.size() && i < event.size(); ++i)
            slot[i] = event[i];
    }

    std::span<const float> operator[](int i) const {
        return {values_.data() + size_t(i) * size_t(parCount_), size_t(parCount_)};
    }
    std::span<float> operator[](int i) {
        return {values_.data() + size_t(i) * size_t(parCount_), size_t(parCount_)};
    }
    // Every value, event after event.
    std::span<const float> Values() const { return values_; }

private:
    int parCount_;
    int count_ = 0; // events of a list without parameters
    std::vector<float> values_;
};

} // namespace lumora::fcs
