// tarvelio-scan: runs a scanner's driver for the program in a process of
// its own (see documents/SaneScan.h).
#include "documents/SaneScan.h"

int main(int argc, char** argv) { return RunScanProgram(argc, argv); }
