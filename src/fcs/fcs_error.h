#pragma once
// The error of an FCS file whose bytes contradict its own description: a segment outside the
// file, an impossible count, a file that ends early.
#include "common/error.h"

namespace lumora::fcs {

class EFCSBadFile : public lumora::Error {
public:
    using lumora::Error::Error;
};

} // namespace lumora::fcs
