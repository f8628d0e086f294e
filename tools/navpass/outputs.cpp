// navpass output files (docs/navpass-output.md): navigation.dat (binary),
// navigation.csv (one row per scan line) and scenes.csv (one row per scene),
// each written under a temporary name and renamed when complete.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/flag_definitions.h"
#include "tools/navpass/navpass.h"

namespace navpass {

namespace {

// 16 characters plus the terminating NUL; only the 16 are copied to the file.
constexpr char kMagic[17] = "SCANNAV NAVPASS ";
constexpr int32_t kVersion = 1;
constexpr int kHeaderBytes = 64;
constexpr int kSceneHeaderBytes = 32;

// Shifting the unsigned copy fixes the byte order whatever the host's: 258 is stored as 02 01 00
// 00, and -1 as four FF bytes.
void put_i32(unsigned char* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) p[b] = static_cast<unsigned char>(u >> (8 * b));
}
// The float's bits are copied unchanged, so NaN and signed zero survive.
void put_r4(unsigned char* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_i32(p, static_cast<int32_t>(u));
}

// Words 1-27 of a block, field by field.
void block_words(const navblk& b, float words[27]) {
  // 3 + 3 + 3 + 3 + 9 + 6 = 27 values. Both the binary block and the CSV row take this order, so
  // the CSV header must change with it.
  float* w = words;
  for (const float v : b.orb_pos) *w++ = v;
  for (const float v : b.nadir) *w++ = v;
  for (const float v : b.sun_unit) *w++ = v;
  for (const float v : b.att_ang) *w++ = v;
  for (const float v : b.sensor_mat) *w++ = v;
  for (const float v : b.ell_coef) *w++ = v;
}

// The records as little-endian bytes: navblk is 35 four-byte words, tiltblk
// 16000 reals, an int32 and 60 int16 values.
void block_bytes(const navblk& b, unsigned char out[140]) {
  float words[27];
  block_words(b, words);
  for (int w = 0; w < 27; ++w) put_r4(out + 4 * w, words[w]);
  // FlagWord::word counts from 1, so word 28 goes to byte 108, right after the 27 reals. out is
  // not cleared here: the table has to cover words 28 to 35.
  for (const FlagWord& w : kFlagWords) put_i32(out + 4 * (w.word - 1), b.*w.member);
}

// Layout: a 64-byte file header, then for each scene a 32-byte header, nlines blocks of 140 bytes
// and one tilt record. Header bytes not set below stay zero.
bool write_binary(const std::string& name, const PassResult& r, std::string& why) {
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  unsigned char h[kHeaderBytes] = {};
  std::memcpy(h, kMagic, 16);
  put_i32(h + 16, kVersion);
  put_i32(h + 20, static_cast<int32_t>(r.scenes.size()));
  put_i32(h + 24, r.lines_per_frame);
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
  // Static keeps this large buffer off the stack. It is refilled for each scene and shared between
  // calls, so calls must not overlap.
  static unsigned char tilt_bytes[sizeof(tiltblk)];
  for (size_t s = 0; ok && s < r.scenes.size(); ++s) {
    const Scene& sc = r.scenes[s];
    unsigned char sh[kSceneHeaderBytes] = {};
    put_i32(sh, static_cast<int32_t>(s + 1));
    put_i32(sh + 4, sc.first_frame);
    put_i32(sh + 8, sc.nframes);
    put_i32(sh + 12, sc.nlines);
    put_r4(sh + 16, sc.xlon_node);
    put_i32(sh + 20, sc.tnode_ms);
    ok = std::fwrite(sh, 1, sizeof sh, f) == sizeof sh;
    for (int l = 0; ok && l < sc.nlines; ++l) {
      unsigned char b[140];
      block_bytes(sc.blocks[static_cast<size_t>(l)], b);
      ok = std::fwrite(b, 1, sizeof b, f) == sizeof b;
    }
    // All SCANNAV_MAX_LINES tilts are written, not just nlines, which keeps the record's size
    // fixed and the offsets below constant.
    for (int l = 0; l < SCANNAV_MAX_LINES; ++l) put_r4(tilt_bytes + 4 * l, sc.tilt.tilt[l]);
    put_i32(tilt_bytes + 64000, sc.tilt.ntlts);
    for (int k = 0; k < SCANNAV_MAX_TILT_RANGES; ++k) {
      const auto put_i16 = [&](int off, int16_t v) {
        tilt_bytes[off] = static_cast<unsigned char>(static_cast<uint16_t>(v));
        tilt_bytes[off + 1] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
      };
      put_i16(64004 + 2 * k, sc.tilt.range_flag[k]);
      // First and last of a range lie side by side, 4 bytes per range: k = 1 goes to 64048 and
      // 64050.
      put_i16(64044 + 4 * k, sc.tilt.tilt_range[k][0]);
      put_i16(64046 + 4 * k, sc.tilt.tilt_range[k][1]);
    }
    if (ok) ok = std::fwrite(tilt_bytes, 1, sizeof tilt_bytes, f) == sizeof tilt_bytes;
  }
  // The loops stop at the first failed write, and commit is not reached, so a partial file never
  // gets the final name.
  if (!ok) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  return out.commit(why);
}

bool write_csv(const std::string& name, const PassResult& r, std::string& why) {
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  std::fprintf(f,
               "scene,line,pass_line,orb_x,orb_y,orb_z,nadir_x,nadir_y,nadir_z,sun_x,sun_y,sun_z,yaw,roll,pitch,"
               "s11,s21,s31,s12,s22,s32,s13,s23,s33,c1,c2,c3,c4,c5,c6");
  // Names and row values walk the same table, which keeps the columns aligned.
  for (const FlagWord& w : kFlagWords) std::fprintf(f, ",%s", w.field);
  std::fprintf(f, ",tilt\n");
  int pass_line = 0;
  for (size_t s = 0; s < r.scenes.size(); ++s) {
    const Scene& sc = r.scenes[s];
    // Restarted from first_frame, which counts from 1: with first_frame 11 and 5 lines a frame
    // this gives 50, and the scene's first row prints 51.
    pass_line = (sc.first_frame - 1) * r.lines_per_frame;
    for (int l = 0; l < sc.nlines; ++l) {
      const navblk& b = sc.blocks[static_cast<size_t>(l)];
      std::fprintf(f, "%zu,%d,%d", s + 1, l + 1, ++pass_line);
      float words[27];
      block_words(b, words);
      // Nine significant digits are enough to read back the same float.
      for (float v : words) std::fprintf(f, ",%.9g", static_cast<double>(v));
      for (const FlagWord& w : kFlagWords) std::fprintf(f, ",%d", b.*w.member);
      std::fprintf(f, ",%.7g\n", static_cast<double>(sc.tilt.tilt[l]));
    }
  }
  return out.commit(why);
}

bool write_scenes(const std::string& name, const PassResult& r, std::string& why) {
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  std::fprintf(f, "scene,first_frame,nframes,nlines,xlon_node,tnode_ms,ntlts,tilt_ranges\n");
  for (size_t s = 0; s < r.scenes.size(); ++s) {
    const Scene& sc = r.scenes[s];
    std::fprintf(f, "%zu,%d,%d,%d,%.6f,%d,%d,", s + 1, sc.first_frame, sc.nframes, sc.nlines,
                 static_cast<double>(sc.xlon_node), sc.tnode_ms, sc.tilt.ntlts);
    // Ranges are joined by spaces, not commas, to stay one CSV field, such as "1:1-200 2:201-400";
    // it is empty when ntlts is 0. The second bound keeps k inside the arrays.
    for (int k = 0; k < sc.tilt.ntlts && k < SCANNAV_MAX_TILT_RANGES; ++k)
      std::fprintf(f, "%s%d:%d-%d", k ? " " : "", sc.tilt.range_flag[k], sc.tilt.tilt_range[k][0],
                   sc.tilt.tilt_range[k][1]);
    std::fprintf(f, "\n");
  }
  return out.commit(why);
}

}  // namespace

bool write_outputs(const std::string& dir, const PassResult& r, std::string& why) {
  // Stops at the first failure, with why from that file; files already committed stay in place.
  return write_binary(dir + "/navigation.dat", r, why) && write_csv(dir + "/navigation.csv", r, why) &&
         write_scenes(dir + "/scenes.csv", r, why);
}

}  // namespace navpass
