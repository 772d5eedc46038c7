// A worker thread of the store's (the save's digest, its look at the file it
// replaces) that takes no signal: each one the program handles stays with
// the thread that runs the program, where the handlers expect it.
#pragma once

#include <functional>
#include <thread>

namespace vemo {

// The thread running work, or none (not joinable) when no thread or no
// memory for one could be had: the caller then does the work itself.
std::thread StartQuietThread(std::function<void()> work);

}  // namespace vemo
