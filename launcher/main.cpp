/*
 * Passes the command line to launcher::run() and returns its result.
 */
#include "startup/startup.hpp"

int main(int argc, char** argv) { return launcher::run(argc, argv); }
