#pragma once

#include <vector>

namespace engine {

class AudioClip;

// A clip's samples, interleaved floats -1..1, as a mixer plays them.
struct DecodedAudio {
  int channels = 1;
  int frequency = 44100;       // samples per second
  std::vector<float> samples;  // interleaved; empty for a silent clip or one that cannot be read
};

// Reads a clip's samples: WAVE PCM 8/16/24/32 and float 32/64 (what AudioClip::Load accepts),
// Ogg Vorbis, or a generated clip's data. A file that cannot be read gives no samples and a
// warning, so a broken sound is silent rather than fatal.
DecodedAudio DecodeClip(const AudioClip& clip);

}  // namespace engine
