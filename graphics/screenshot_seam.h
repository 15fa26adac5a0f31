// Seam: the PC renderer's screenshot request, until the renderer is built.
#pragma once

void PCRender_RequestScreenshot();
