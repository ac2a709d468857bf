#pragma once
// The message of the lumora::Error a call raised; empty when it raised none.
#include "common/error.h"

#include <QString>
#include <functional>

namespace lumora::support {

inline QString ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const lumora::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace lumora::support
