#pragma once

#include <string>
#include <vector>

#include "engine/media/Texture2D.h"

namespace devserver {

// What a generated clip shows: one colour per second (cycled), overlaid
// with a moving grain so the encoder has real work, and a quiet tone on an
// audio track when asked.
struct VideoClipShape {
    int width = 64;
    int height = 112;
    int framesPerSecond = 30;
    double seconds = 2.0;
    std::vector<engine::Color32> colours{{200, 30, 30, 255}, {30, 30, 200, 255}};
    bool withSound = true;
};

// Short MP4 clips made with FFmpeg's encoders, for the stand-in's campaign
// and ads and for tests: H.264 through libx264 when the FFmpeg build has it,
// else MPEG-4 part 2; AAC sound. The file is fragmented, so it is written
// straight into memory and plays from its first bytes.
class VideoClip {
public:
    // The bytes of the MP4 file. Throws std::runtime_error when encoding fails.
    static std::string EncodeMp4(const VideoClipShape& shape);

    // The name of the video encoder EncodeMp4 uses ("libx264" or "mpeg4").
    static std::string VideoEncoderName();
};

}  // namespace devserver
