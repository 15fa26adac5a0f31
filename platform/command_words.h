// The words of a program's command line as the project's programs read them:
// "--help" and "-h" ask for the usage, any other word starting with '-' is an
// option (a folder or file name never starts with one), the rest are names.
#pragma once

namespace plat {

enum class CommandWord { Help, Option, Name };

CommandWord ClassifyCommandWord(const char *word);

// Writes USAGE on standard output for a help request; answers exit status 0.
int ShowUsage(const char *usage);
// Writes "PROGRAM: unknown option "WORD"" on standard error; answers exit status 2.
int RefuseOption(const char *program, const char *word);

} // namespace plat
