// Fuzz target: navpass's initnav file (the batch driver's handoff of
// initnav's outputs from the orbit chain to a pass's navigation) through its
// reader.
//
// Input: the bytes of the file. Whatever the bytes: the file is parsed or
// refused with a message naming it; a parsed file has a frame count of
// 1..16000, an orbit table of 0..16000 entries and exactly the message bytes
// its header gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/navpass/navpass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  navpass::InitnavResult r;
  std::string why;
  if (!navpass::parse_initnav_file(bytes, "fuzz", r, why)) {
    if (why.rfind("fuzz: ", 0) != 0) std::abort();
    return 0;
  }
  if (r.nframes < 1 || r.nframes > SCANNAV_MAX_FRAMES) std::abort();
  if (r.table->nvec < 0 || r.table->nvec > SCANNAV_ORBIT_ENTRIES) std::abort();
  if (r.messages.size() > size) std::abort();
  return 0;
}
