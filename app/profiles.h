// Profiles as start-up and shutdown see them. Not built yet: these are seams
// that load and write nothing.
#pragma once

void PCHD_LoadDefaultProfile();
void PCHD_LoadSafeProfile();
void PCHD_WriteDefaultProfile();
