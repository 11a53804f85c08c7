// Another process on the same desktop, using the clipboard through the backend.
//   clipboard_helper set TEXT   owns the clipboard, says "ready", keeps serving until stdin closes
//   clipboard_helper get        prints the clipboard's text; exit status 3 when there is none
#include <cstdio>
#include <iostream>
#include <string>

#include "x11/x11_backend.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    platform::x11::x11_backend desktop;
    const std::string mode = argv[1];
    if (mode == "set" && argc == 3) {
        if (!desktop.set_clipboard_text(argv[2])) return 1;
        std::cout << "ready" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
        return 0;
    }
    if (mode == "get") {
        const auto text = desktop.clipboard_text();
        if (!text) return 3;
        std::cout << *text << std::endl;
        return 0;
    }
    return 2;
}
