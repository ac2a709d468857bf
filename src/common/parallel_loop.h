#pragma once
// A parallel loop over an index range on the shared thread pool. The calling thread runs
// iterations itself and only borrows pool threads that are free at once, so a loop started from
// a pool task never waits for a thread that the pool cannot give. The call returns when every
// iteration has finished; the first exception of an iteration stops the remaining ones and is
// raised again on the calling thread.
#include <functional>

namespace lumora::common {

void ParallelFor(int begin, int end, const std::function<void(int)>& body);

} // namespace lumora::common
