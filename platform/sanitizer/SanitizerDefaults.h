#pragma once
// libx265 keeps a few small buffers of every encoder it opens, and libx264 those of one that fails
// to open, until the process ends; fontconfig (under Pango) keeps its font configuration for the
// life of the process; libdbus (under Qt's X platform) keeps its connection's buffers until the
// process ends too; Mesa's software rasteriser now and then still holds allocations of its own
// (none of ours on their stacks) when a process that drew on several render lanes ends. The leak
// checker of the sanitizer build is told so. Include from exactly one file of a program: each test
// program has one, and the sanitizer build of the application compiles app/SanitizedBuild.cpp, so
// that the application the tests launch is checked as they are.
//
// That rasteriser also asks for a great many small blocks aligned to a page while it draws. The
// address checker counts a freed block in its quarantine by the size asked for (192 bytes) while
// the block holds two pages, so its default quarantine of 256 MB held some 12 GB after one drawing
// test (the background renderer's, beside the preview's lanes): a smaller one keeps a test program
// within a CI machine's memory, and still catches a use of what was freed lately.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libx264.so\nleak:libfontconfig.so\nleak:libdbus-1.so\nleak:swrast_dri.so\n";
}
