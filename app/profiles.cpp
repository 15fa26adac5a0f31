#include "app/profiles.h"

void PCHD_LoadDefaultProfile() {}
void PCHD_LoadSafeProfile() {}
void PCHD_WriteDefaultProfile() {}
