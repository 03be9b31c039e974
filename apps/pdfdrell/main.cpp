#include "apps/pdfdrell/program.h"

int main(int argc, char** argv) { return pdfdrell::startup::program_entry(argc, argv); }
