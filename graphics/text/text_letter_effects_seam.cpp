// Not built: running the letter effects (fades, blinking, gradients, colour transitions, waves, shakes) on a text's quads, until particle generators. The quads are drawn as built and no effect finishes.
#include "graphics/text/text_object.h"

void TextObj_RunLetterEffects(TextObj_tdst_Data *) {}
