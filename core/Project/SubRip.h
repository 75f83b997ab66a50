#pragma once
// Caption cues as the text of a SubRip (".srt") subtitle file; the caller writes it to disk.

#include <span>
#include <string>

#include "core/Project/CaptionCue.h"

namespace vx::SubRip {

// Every cue, sorted by start (stable), numbered from 1, its times shifted by `offset` seconds (the
// intro card, so that the file matches the exported video). A blank line in a cue's text would end
// the cue for every reader, so the text's blank lines are dropped and its line breaks become single
// line feeds; a line that a reader would take for a cue number or a timing line starts with an
// invisible word joiner, and every "-->" in the text holds one before its ">". No cues give an
// empty text.
std::string document(std::span<const CaptionCue> cues, double offset);

// "hh:mm:ss,mmm" of the time rounded to whole milliseconds; negative (or undefined) times are 0,
// and hours take as many digits as they need.
std::string timestamp(double seconds);

}  // namespace vx::SubRip
