#pragma once
// The game's input as the X server delivers it, handed to a sink on the reader's own thread.
#include <functional>
#include <memory>
#include <string>

#include "world.hpp"

namespace practice {

// Before any other X call of the process: the reader's connection is used from two threads.
void prepare_x_threads();

class x_input {
public:
    x_input(unsigned long window, std::function<void(const input_event&)> sink);
    ~x_input();
    void own_clipboard(const std::string& text);  // from any thread

private:
    class reader;
    std::unique_ptr<reader> reader_;
};

}  // namespace practice
