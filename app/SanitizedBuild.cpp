// The sanitizer build's application keeps the leak checker's suppressions and the address checker's
// quarantine that its test programs keep: it draws on the same software rasteriser.

#include "platform/sanitizer/SanitizerDefaults.h"
