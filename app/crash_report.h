// The crash reporter as process entry sees it. Not built yet: a seam that
// installs nothing.
#pragma once

void CRASH_Install(const char *applicationTitle, const char *reportName);
