#pragma once
// An error that no guard inside the automation may swallow. It is deliberately not a
// std::exception: the automation's `catch (const std::exception&)` guards let it pass, and only
// the scheduler, which catches everything a task raises, logs it and re-queues the task.
#include <string>
#include <utility>

namespace source {

class escalated_error {
public:
    explicit escalated_error(std::string message) : message_(std::move(message)) {}
    virtual ~escalated_error() = default;
    const char* what() const noexcept { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace source
