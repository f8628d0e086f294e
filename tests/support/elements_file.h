// Test helper: elements files written and read by their documented layout
// (docs/elements-file.md), independently of the library's own record code:
// 128-byte little-endian records, a header, one set per record, CRC-32 of
// bytes 0-123 in bytes 124-127.
#ifndef SCANNAV_TEST_ELEMENTS_FILE_H
#define SCANNAV_TEST_ELEMENTS_FILE_H

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scannav::test {

struct Set {
  int32_t year = 0, day = 0;
  double seconds = 0.0;
  double el[6] = {};  // a km, e, i, RAAN, argp, M deg
  double cdrg = 0.0;
  int32_t init = 0;   // 0 determined, 1 provisional
};

constexpr int kRecord = 128;
constexpr int kCrcAt = 124;

inline uint32_t crc32_of(const unsigned char* p, int n) {
  uint32_t c = 0xFFFFFFFFu;
  for (int k = 0; k < n; ++k) {
    c ^= p[k];
    for (int b = 0; b < 8; ++b) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

template <class T>
void put(unsigned char* rec, int off, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof v);  // the test machine is little-endian, as the file
  std::memcpy(rec + off, b, sizeof v);
}
template <class T>
T get(const unsigned char* rec, int off) {
  T v;
  std::memcpy(&v, rec + off, sizeof v);
  return v;
}

inline void seal(unsigned char* rec) { put<uint32_t>(rec, kCrcAt, crc32_of(rec, kCrcAt)); }

inline void write_elements_file(const std::string& path, const std::vector<Set>& sets) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(kRecord) * (sets.size() + 1), 0);
  unsigned char* h = bytes.data();
  std::memcpy(h, "SCANNAV ELEMENTS", 16);
  put<int32_t>(h, 16, 1);
  put<int32_t>(h, 20, kRecord);
  seal(h);
  for (std::size_t k = 0; k < sets.size(); ++k) {
    unsigned char* r = bytes.data() + kRecord * (k + 1);
    const Set& s = sets[k];
    std::memcpy(r, "ELEM", 4);
    put<int32_t>(r, 4, s.year);
    put<int32_t>(r, 8, s.day);
    put<int32_t>(r, 12, s.init);
    put<double>(r, 16, s.seconds);
    for (int e = 0; e < 6; ++e) put<double>(r, 24 + 8 * e, s.el[e]);
    put<double>(r, 72, s.cdrg);
    seal(r);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sets of a file; ok false when its size, header, a tag or a checksum is
// not as documented.
inline std::vector<Set> read_elements_file(const std::string& path, bool& ok) {
  const std::string b = file_bytes(path);
  std::vector<Set> sets;
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  ok = b.size() >= kRecord && b.size() % kRecord == 0 && std::memcmp(p, "SCANNAV ELEMENTS", 16) == 0;
  for (std::size_t off = 0; ok && off < b.size(); off += kRecord) {
    const unsigned char* r = p + off;
    ok = get<uint32_t>(r, kCrcAt) == crc32_of(r, kCrcAt);
    if (off == 0 || !ok) continue;
    ok = std::memcmp(r, "ELEM", 4) == 0;
    Set s;
    s.year = get<int32_t>(r, 4);
    s.day = get<int32_t>(r, 8);
    s.init = get<int32_t>(r, 12);
    s.seconds = get<double>(r, 16);
    for (int e = 0; e < 6; ++e) s.el[e] = get<double>(r, 24 + 8 * e);
    s.cdrg = get<double>(r, 72);
    sets.push_back(s);
  }
  return sets;
}

}  // namespace scannav::test

#endif  // SCANNAV_TEST_ELEMENTS_FILE_H
