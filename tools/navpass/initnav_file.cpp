// navpass: the initnav file, initnav's outputs for a pass kept for a later
// run of navpass on the same pass (--initnav-only FILE writes it,
// --initnav-from FILE reads it), so that the orbit of a pass is determined
// once when the batch driver determines the orbits of several passes in
// time order ahead of their navigation.
//
// Layout (docs/navpass-output.md): a header of kHeaderBytes, integers
// little-endian int32:
//   0  16  magic "SCANNAV INITNAV "
//   16  4  version (1)
//   20  4  initnav's status
//   24  4  frames of the pass initnav read
//   28  4  bytes of the messages
// then the navctl, navqc and orbit_table records as the library lays them
// out (records.h), then the orbit fit's quality record (OrbitFitQuality,
// navigator.h; its flags read back as bytes, any value but 0 true, so that
// a damaged file cannot make an invalid bool); the machine's own byte order
// and layout: a file for runs on the same machine, not an exchange format;
// then the messages initnav printed, one
// line each ending in '\n'. Nothing may follow.
//
// write_initnav_file: false with the reason in why when the file cannot be
// written (atomic: complete or absent). parse_initnav_file: false with
// "NAME: reason" in why for a file of another kind or version, a frame
// count or message length out of range, a size other than the header's, or
// an orbit table whose nvec is outside 0..16000; the outputs are then
// unspecified. read_initnav_file reads NAME and parses it.
// Called: AtomicFile (atomic_file.cpp)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/navpass.h"

namespace navpass {

namespace {

constexpr char kMagic[] = "SCANNAV INITNAV ";
constexpr size_t kMagicBytes = 16;
constexpr int32_t kVersion = 1;
constexpr size_t kVersionAt = 16, kStatusAt = 20, kFramesAt = 24, kMessageBytesAt = 28;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kRecordsBytes =
    sizeof(navctl) + sizeof(navqc) + sizeof(orbit_table) + sizeof(scannav::OrbitFitQuality);
constexpr int64_t kMaxMessageBytes = 64L << 20;  // far beyond what initnav prints

void put_i32(unsigned char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

int32_t get_i32(const std::string& s, size_t at) {
  return get_le32(reinterpret_cast<const unsigned char*>(s.data() + at));
}

static_assert(std::is_trivially_copyable_v<scannav::OrbitFitQuality> &&
              std::is_standard_layout_v<scannav::OrbitFitQuality>);

void get_fit(const char* p, scannav::OrbitFitQuality& q) {
  using Q = scannav::OrbitFitQuality;
  std::memcpy(&q, p, sizeof q);
  q.fitted = p[offsetof(Q, fitted)] != 0;
  q.prior_used = p[offsetof(Q, prior_used)] != 0;
  q.prior_dropped = p[offsetof(Q, prior_dropped)] != 0;
}

}  // namespace

bool write_initnav_file(const std::string& name, const InitnavResult& r, std::string& why) {
  unsigned char header[kHeaderBytes] = {};
  std::memcpy(header, kMagic, kMagicBytes);
  put_i32(header + kVersionAt, kVersion);
  put_i32(header + kStatusAt, r.status);
  put_i32(header + kFramesAt, r.nframes);
  put_i32(header + kMessageBytesAt, static_cast<int32_t>(r.messages.size()));
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::fwrite(header, 1, kHeaderBytes, out.get());
  std::fwrite(&r.ctl, sizeof r.ctl, 1, out.get());
  std::fwrite(&r.qc, sizeof r.qc, 1, out.get());
  std::fwrite(r.table.get(), sizeof(orbit_table), 1, out.get());
  std::fwrite(&r.fit, sizeof r.fit, 1, out.get());
  std::fwrite(r.messages.data(), 1, r.messages.size(), out.get());
  return out.commit(why);
}

bool parse_initnav_file(const std::string& bytes, const std::string& name, InitnavResult& r, std::string& why) {
  const auto refuse = [&](const char* reason) {
    why = name + ": " + reason;
    return false;
  };
  if (bytes.size() < kHeaderBytes || bytes.compare(0, kMagicBytes, kMagic) != 0)
    return refuse("not an initnav file of navpass");
  if (get_i32(bytes, kVersionAt) != kVersion) return refuse("initnav file of another version");
  const int32_t nframes = get_i32(bytes, kFramesAt), nmessage = get_i32(bytes, kMessageBytesAt);
  if (nframes < 1 || nframes > SCANNAV_MAX_FRAMES) return refuse("frame count out of range");
  if (nmessage < 0 || nmessage > kMaxMessageBytes) return refuse("message length out of range");
  if (bytes.size() != kHeaderBytes + kRecordsBytes + static_cast<size_t>(nmessage))
    return refuse("size differs from its header's (truncated or trailing bytes)");
  const char* p = bytes.data() + kHeaderBytes;
  std::memcpy(&r.ctl, p, sizeof r.ctl);
  std::memcpy(&r.qc, p + sizeof r.ctl, sizeof r.qc);
  if (!r.table) r.table = std::make_unique<orbit_table>();
  std::memcpy(r.table.get(), p + sizeof r.ctl + sizeof r.qc, sizeof(orbit_table));
  get_fit(p + sizeof r.ctl + sizeof r.qc + sizeof(orbit_table), r.fit);
  if (r.table->nvec < 0 || r.table->nvec > SCANNAV_ORBIT_ENTRIES) return refuse("orbit table entries out of range");
  r.status = get_i32(bytes, kStatusAt);
  r.nframes = nframes;
  r.messages.assign(p + kRecordsBytes, static_cast<size_t>(nmessage));
  return true;
}

bool read_initnav_file(const std::string& name, InitnavResult& r, std::string& why) {
  std::string bytes;
  return read_file_bytes(name, bytes, why) && parse_initnav_file(bytes, name, r, why);
}

}  // namespace navpass
