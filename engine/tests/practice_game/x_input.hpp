#pragma once
// The desktop's raw input as the X server delivers it, handed to a sink on the reader's own
// thread, and the meaning of the keys sent to the game's window.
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
    // What a key event sent to the window means to the game; from any thread.
    input_event sent_key(bool press, unsigned keycode, unsigned state);

private:
    class reader;
    std::unique_ptr<reader> reader_;
};

}  // namespace practice
