// Settings of the test process itself.

// fontconfig keeps its font lists until the process ends; the leak checker of a sanitizer
// build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
