#pragma once
// What a movie export asks of the container writer: the file type and layout, and the video and
// audio encoder settings for the output size and the export settings.

#include "core/Project/ExportSettings.h"
#include "core/Util/Size2.h"
#include "platform/media/EncoderSettings.h"
#include "platform/media/MovieWriter.h"

namespace vx::MovieSettings {

// QuickTime for mov, MPEG-4 otherwise; only MPEG-4 is laid out for network use.
MovieFileOptions fileOptions(const ExportSettings& settings);

// H.264 High and HEVC Main at the settings' bit rate with a key frame at least every 2 × fps and
// frame reordering; ProRes 422 with none of those.
VideoSettings videoSettings(const ExportSettings& settings, Size2 canvas);

// AAC, 48 kHz stereo at 192 kbit/s.
AudioSettings audioSettings();

}  // namespace vx::MovieSettings
