// The key-name texts of on-screen prompts: a prompt letter names an action
// ("A", "B", "C", "D", "l", "r", "L", "R") or the four movement actions ("M"),
// and its text is the long name of the key the player bound to it. The result
// lives in a static buffer overwritten by the next call (main thread only).
#pragma once

const char *KEY_GetPromptText(char letter);
