#pragma once

#include "platform/messages.h"

#include <exception>
#include <string>
#include <utility>

// Runs a handler so that a failure it does not handle itself ends the
// handler with the error box and the program carries on: no exception may
// cross Qt's event loop.
template <typename Handler>
void guarded(Messages& messages, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        messages.error(e.what());
    } catch (...) {
        messages.error("An unexpected error occurred.");
    }
}
