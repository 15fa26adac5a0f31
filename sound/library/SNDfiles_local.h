// What the file-name resolution reads of the directory module.
#pragma once

// The partial directories in order: start with a null cursor; null at the end.
const char *SND_fn_szGetPartialDirectorySnd(const void **cursor);
const char *SND_fn_szGetMasterDirectorySnd();
