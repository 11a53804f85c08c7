#pragma once
// The argument vector execvp takes: the program, its arguments, then a null pointer. Built
// before the fork, so the child only reads it.
#include <unistd.h>

#include <string>
#include <vector>

namespace platform::native {

class exec_argv {
public:
    exec_argv(const std::string& program, const std::vector<std::string>& arguments) : store_{program} {
        store_.insert(store_.end(), arguments.begin(), arguments.end());
        for (auto& a : store_) pointers_.push_back(a.data());
        pointers_.push_back(nullptr);
    }
    exec_argv(const exec_argv&) = delete;
    exec_argv& operator=(const exec_argv&) = delete;

    // Never a shell: the arguments arrive as they are. Returns only when the exec failed.
    void exec() { ::execvp(pointers_[0], pointers_.data()); }

private:
    std::vector<std::string> store_;
    std::vector<char*> pointers_;  // into store_, which never grows after construction
};

}  // namespace platform::native
