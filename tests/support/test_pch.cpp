// The one translation unit that builds the test programs' shared precompiled
// header; every test program of several sources reuses it.
