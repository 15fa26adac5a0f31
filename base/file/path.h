// Path text helpers of the file layer.
//
// Virtual paths use '/'; names from the data use '\' and mix cases. Case is
// folded for ASCII letters only: bytes from 0x80 up belong to UTF-8 sequences
// and are compared and copied unchanged, so UTF-8 names survive every step.
// Native Linux paths are never lower-cased.
#pragma once

#include <cstddef>

namespace zyl {

// Compares at most count characters as signed bytes; the first difference
// decides and a string that ends first is the smaller.
int Path_Compare(const char *a, const char *b, size_t count);
char Path_LowerAscii(char c);
// Whole-string comparison with ASCII letters folded to lower case.
int Path_CompareNoCase(const char *a, const char *b);
// Copies source when it fits in capacity characters (its zero included);
// otherwise empties destination and gives false: paths are never cut.
bool Path_Copy(char *destination, const char *source, size_t capacity);
// Copies at most capacity - 1 characters and terminates: only for naming a
// path in an error, never for using it.
void Path_CopyCut(char *destination, const char *source, size_t capacity);
// Turns every '\' into '/'.
void Path_ToSlashes(char *path);
// Native path to virtual form: "C:\Games\A.BF" gives "/c/games/a.bf" (drive
// paths and relative paths are lower-cased, '\' becomes '/'); an absolute
// Linux path "/home/Me/x" lies on drive z, the file-system root, and keeps its
// case: "/z/home/Me/x". False when the result does not fit in size.
bool Path_NativeToVirtual(const char *native, char *buffer, size_t size);

} // namespace zyl
