/*
 * Hands main's arguments unchanged to run_fetch_program and returns its exit code.
 */
#include "tools/fetch/fetch_program.h"

int main(int argc, char** argv) { return filesend::run_fetch_program(argc, argv); }
