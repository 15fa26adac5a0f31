// Not built: the crash reporter. Nothing is installed.
#include "app/crash_report.h"

void CRASH_Install(const char *, const char *) {}
