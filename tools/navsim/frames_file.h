// The frames file (docs/frames-file.md): a 64-byte header and the raw
// 1208-byte nav_frame records of a pass, little-endian. Written by navsim,
// read by navpass.
#ifndef NAVSIM_FRAMES_FILE_H
#define NAVSIM_FRAMES_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/records.h"

namespace navsim {

inline constexpr char kFramesMagic[17] = "SCANNAV FRAMES  ";  // 16 characters
inline constexpr int32_t kFramesVersion = 1;
inline constexpr int kFramesHeaderBytes = 64;
inline constexpr int kFramesOffMagic = 0;        // 16 chars
inline constexpr int kFramesOffVersion = 16;     // int32
inline constexpr int kFramesOffFrameBytes = 20;  // int32, 1208
inline constexpr int kFramesOffCount = 24;       // int32, frames that follow
inline constexpr int kFramesOffLinesPerFrame = 28;  // int32, 1 (LAC) or 5 (GAC)
inline constexpr int32_t kFramesMax = 1000000;   // largest count accepted

// Writes the file; false with the reason in why.
bool write_frames_file(const std::string& name, const std::vector<nav_frame>& frames, int32_t lines_per_frame,
                       std::string& why);

// Reads and checks a whole file (magic, version, frame size, count against
// the file size; no trailing bytes); false with the reason in why.
bool read_frames_file(const std::string& name, std::vector<nav_frame>& frames, int32_t& lines_per_frame,
                      std::string& why);

}  // namespace navsim

#endif  // NAVSIM_FRAMES_FILE_H
