/*
 * Program entry: returns whatever ProgramMain returns for the arguments.
 */
#include "app/shell/program_run.h"

int main(int argc, char** argv) {
    return lumora::app::ProgramMain(argc, argv);
}
