/*
 * Passes the arguments on and returns run_app's exit status unchanged.
 */
#include "shell/run_app.h"

int main(int argc, char** argv) { return tallowbox::shell::run_app(argc, argv); }
