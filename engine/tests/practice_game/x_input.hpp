#pragma once
// The game's input as the X server delivers it, handed to a sink on the reader's own thread.
#include <functional>
#include <memory>

#include "world.hpp"

namespace practice {

class x_input {
public:
    x_input(unsigned long window, std::function<void(const input_event&)> sink);
    ~x_input();

private:
    class reader;
    std::unique_ptr<reader> reader_;
};

}  // namespace practice
