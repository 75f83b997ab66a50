#pragma once
// Why a file could not be written or read, from the system's error number, as the end of a
// sentence that already says what failed ("Could not write the export: the disk is full (No space
// left on device)", "Could not read the recording: x.mov did not open (Permission denied)").

#include <string>
#include <string_view>

namespace vx {

// True for the failures that room on the disk mends: a full disk, a used-up quota, a size limit.
bool isOutOfSpace(int error);

// True when the disk refuses every write: mounted read-only, or turned so by the system after an error.
bool isReadOnlyDisk(int error);

// True for the failures that have words of our own: out of space, a read-only disk. Where they
// happen matters less than what mends them (room on the disk, another disk).
bool hasOwnWords(int error);

// Words of our own for those failures, with the system's text once in brackets; the system's
// text alone for any other.
std::string fileFailureReason(int error);

// The end of such a sentence for a failure at `where` (a clause that names the file or the step
// without saying "could not" again: "segment-001.mov was not created"): `where` with the reason in
// brackets, or our own words alone where they say what mends it, wherever it happened.
std::string fileFailure(std::string_view where, int error);

}  // namespace vx
