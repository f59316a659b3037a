/*
 * Runs the page's host and returns its result as the exit status.
 */
#include "app/web/web_host.h"

int main() { return runWebHost(); }
