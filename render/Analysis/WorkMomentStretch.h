#pragma once
// One stretch of a screen movie read for a WorkMomentFinder: from a key frame (or the top) forward
// to the pictures its rests need, each shrunk to a coarse grid straight from the decoder's planes,
// with the frames up to a later key frame left undecoded where the finder needs none of them.
// Each picture is the frame a forward pass from the first frame shows at its time.

#include <stop_token>

#include "core/Director/WorkMomentFinder.h"
#include "platform/media/VideoTrackReader.h"

namespace vx::WorkMomentStretch {

enum class Reading {
  // From the key frame before the first picture, jumping to a later key frame wherever every
  // frame before it is passed by.
  fromKeyFrames,
  // From the first frame of the movie, jumping as above once under way.
  fromTheTop,
  // From the first frame, every frame decoded: for movies whose key frames are not what their
  // index tells.
  forward,
};

enum class Outcome {
  read,
  // A key frame the index tells of did not decode as one (an open or gradually refreshed
  // picture); the finder has seen part of its pictures.
  inexact,
  stopped,
};

// Hands `finder` its pictures, in order, from `reader`.
Outcome read(VideoTrackReader& reader, WorkMomentFinder& finder, Reading reading, std::stop_token stop);

}  // namespace vx::WorkMomentStretch
