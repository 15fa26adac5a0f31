// Seam: the application error code, until the application shell is built.
#pragma once

void APP_SetErrorCode(int code);
