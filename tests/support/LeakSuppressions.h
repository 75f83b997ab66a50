#pragma once
// libx265 keeps a few small buffers of every encoder it opens, and libx264 those of one that fails
// to open, until the process ends; fontconfig (under Pango) keeps its font configuration for the
// life of the process; libdbus (under Qt's X platform) keeps its connection's buffers until the
// process ends too; Mesa's software rasteriser now and then still holds allocations of its own
// (none of ours on their stacks) when a process that drew on several render lanes ends. The leak
// checker of the sanitizer build is told so. Include from exactly one file of a test executable.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libx264.so\nleak:libfontconfig.so\nleak:libdbus-1.so\nleak:swrast_dri.so\n";
}
