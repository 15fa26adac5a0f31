/*
 * Discards every error code it is given; nothing is stored or reported.
 */
#include "app/error_code_seam.h"

void APP_SetErrorCode(int) {}
