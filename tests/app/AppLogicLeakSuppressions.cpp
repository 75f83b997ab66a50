// The leak checker's suppressions for AppLogicTests, which has no main of its own (AppTestMain.cpp
// holds AppTests').

#include "platform/sanitizer/SanitizerDefaults.h"
