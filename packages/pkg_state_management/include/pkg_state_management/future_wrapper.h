#pragma once

#include <functional>

namespace pkg_state_management {

// Queues `callback` to run on the UI thread in the next turn of its event loop,
// after the current task. Callbacks queued in one turn run together, in order;
// one that throws is logged at SEVERE on "futureWrapper" and the rest still
// run. UI thread only. Callbacks queued before the application object exists
// run in its first turns.
void futureWrapper(std::function<void()> callback);

}  // namespace pkg_state_management
