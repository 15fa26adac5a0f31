/*
 * Gives the screenshot request an empty body, so calls return immediately.
 */
#include "graphics/screenshot_seam.h"

void PCRender_RequestScreenshot() {}
