#pragma once
// The silent abort: ends the running user action without any message. The user-action runner
// catches it and shows nothing; every other exception becomes an error box.

#include <exception>

namespace ui {

class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Ends the current user action quietly.
[[noreturn]] inline void abort() { throw SilentAbort(); }

} // namespace ui
