#pragma once
// Time labels of the interface (4:07, 1:02:05, 4:07.25) and frame stepping for the preview.

#include <string>

namespace vx::Timecode {

// Whole seconds as m:ss, or h:mm:ss from an hour on. `hundredths` appends .hh; otherwise
// `showFrames` appends the number of the frame within the second at `fps`. A negative or
// non-finite time gives "0:00".
std::string format(double seconds, bool showFrames, int fps, bool hundredths);

// The time of the frame `frames` away (negative steps backwards) from the frame that holds
// `seconds`, at `fps` (below 2 means whole seconds). Always a whole frame, at least 0 and the
// last frame that starts before `duration` at most.
double stepped(double seconds, int frames, int fps, double duration);

}  // namespace vx::Timecode
