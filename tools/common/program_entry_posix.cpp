// The arguments reach main as the bytes the system holds, UTF-8 in practice.

#include "tools/common/program_entry.h"

int main(int argc, char** argv) { return filesend::run_program({argv, argv + argc}); }
