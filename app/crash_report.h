// The crash reporter as process entry sees it (crash_report_seam.cpp).
#pragma once

void CRASH_Install(const char *applicationTitle, const char *reportName);
