// The frames file (see frames_file.h).
#include "tools/navsim/frames_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace navsim {

namespace {
// Shifting the unsigned copy puts the low byte first whatever the host's byte order, and negative
// values keep their two's complement bits. 1208 (0x4B8) is stored as B8 04 00 00.
void put_i32(unsigned char* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>(u >> (8 * b));
}
int32_t get_i32(const unsigned char* p) {
  // Each byte is widened to uint32_t before its shift; as a promoted int, a top byte of 0x80 or
  // more shifted by 24 would reach the sign bit.
  const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}
}  // namespace

bool write_frames_file(const std::string& name, const std::vector<nav_frame>& frames, int32_t lines_per_frame,
                       std::string& why) {
  // Zero-filling matters: the fields end at byte 31, so bytes 32 to 63 go out as zeros.
  unsigned char h[kFramesHeaderBytes] = {};
  std::memcpy(h + kFramesOffMagic, kFramesMagic, 16);
  put_i32(h + kFramesOffVersion, kFramesVersion);
  put_i32(h + kFramesOffFrameBytes, NAV_FRAME_BYTES);
  put_i32(h + kFramesOffCount, static_cast<int32_t>(frames.size()));
  put_i32(h + kFramesOffLinesPerFrame, lines_per_frame);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  if (ok && !frames.empty()) ok = std::fwrite(frames.data(), NAV_FRAME_BYTES, frames.size(), f) == frames.size();
  // The close comes first in the expression so that it also runs after a failed write. Buffered
  // data may reach the disk only here, so its result counts as well.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) why = "cannot write " + name;
  return ok;
}

bool read_frames_file(const std::string& name, std::vector<nav_frame>& frames, int32_t& lines_per_frame,
                      std::string& why) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) {
    why = "cannot open " + name + ": " + std::strerror(errno);
    return false;
  }
  unsigned char h[kFramesHeaderBytes];
  bool ok = std::fread(h, 1, sizeof h, f) == sizeof h;
  if (!ok) why = name + ": shorter than the 64-byte header";
  int32_t count = 0;
  if (ok) {
    // Both fields are taken before the checks, so lines_per_frame is overwritten even when the
    // file is then refused.
    count = get_i32(h + kFramesOffCount);
    lines_per_frame = get_i32(h + kFramesOffLinesPerFrame);
    if (std::memcmp(h + kFramesOffMagic, kFramesMagic, 16) != 0) why = name + ": not a frames file";
    else if (get_i32(h + kFramesOffVersion) != kFramesVersion) why = name + ": unknown frames file version";
    else if (get_i32(h + kFramesOffFrameBytes) != NAV_FRAME_BYTES) why = name + ": frame size is not 1208 bytes";
    else if (!(count >= 0 && count <= kFramesMax)) why = name + ": bad frame count";
    else if (lines_per_frame != 1 && lines_per_frame != SCANNAV_GAC_LINES_PER_FRAME)
      why = name + ": lines per frame must be 1 or 5";
    // The first failing check leaves its text in why, and that alone decides the result, so
    // callers must pass why in empty.
    ok = why.empty();
  }
  if (ok) {
    // Allocation waits until count is known to lie in 0..kFramesMax, which limits it to
    // 1,208,000,000 bytes.
    frames.assign(static_cast<size_t>(count), nav_frame{});
    ok = count == 0 || std::fread(frames.data(), NAV_FRAME_BYTES, frames.size(), f) == frames.size();
    if (!ok) why = name + ": truncated (fewer frames than the header says)";
    else if (std::fgetc(f) != EOF) {
      why = name + ": trailing bytes after the last frame";
      ok = false;
    }
  }
  std::fclose(f);
  return ok;
}

}  // namespace navsim
