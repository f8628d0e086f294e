// Replays fuzz inputs through a fuzz target without libFuzzer.
//
// Usage: <target>_replay PATH...
// Every PATH is a corpus directory (each regular file in it, in name order)
// or a single input file. Each input is read into a heap buffer of exactly
// its size and passed to LLVMFuzzerTestOneInput, as libFuzzer does, so that
// the sanitizers see the same reads. A target's fault aborts the replay; the
// input being run is named on standard error first. Exit status 0 when every
// input ran, 1 when a path is missing or holds no input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool run_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One byte more than needed for an empty input, so that the pointer is valid.
  const auto data = std::make_unique<uint8_t[]>(std::max<std::size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::fprintf(stderr, "replay: %s\n", path.c_str());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

// The inputs of a path: the file itself, or a directory's regular files in
// name order.
std::vector<fs::path> inputs_of(const fs::path& path) {
  std::vector<fs::path> files;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
  } else if (fs::is_regular_file(path)) {
    files.push_back(path);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR_OR_FILE...\n", argv[0]);
    return 1;
  }
  long total = 0;
  for (int a = 1; a < argc; ++a) {
    const std::vector<fs::path> files = inputs_of(argv[a]);
    if (files.empty()) {
      std::fprintf(stderr, "replay: no input in %s\n", argv[a]);
      return 1;
    }
    for (const fs::path& f : files) {
      if (!run_file(f)) return 1;
      ++total;
    }
  }
  std::fprintf(stderr, "replay: %ld inputs ran\n", total);
  return 0;
}
