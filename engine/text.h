// Text banks as the engine start and close see them: a seam until the text
// banks are built.
#pragma once

void TEXT_InitLanguage();
void TEXT_Close();
