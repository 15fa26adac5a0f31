// The shell's side of the script engine's movie and front-end built-ins.
#pragma once

// Fills their fields of ENG_gst_AppLinks: movie requests, the movie thread,
// the save point, the options word and real time.
void APP_LinkScriptFrontEnd();
