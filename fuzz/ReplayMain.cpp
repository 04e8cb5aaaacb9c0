// Runs a fuzz target over files, for compilers without libFuzzer: every file (or every file in
// a folder) given on the command line is passed to LLVMFuzzerTestOneInput once. A crash or a
// sanitizer report fails the run; so the seed corpora run as ordinary tests. Whatever a target
// would keep goes to a temporary directory of the run, never to the player's directories.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

/// A fresh directory under the system's temporary directory, removed with the object.
struct RunDirectory {
  RunDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "skewers-fuzz-XXXXXX").string();
    if (mkdtemp(name.data())) path = name;
  }
  ~RunDirectory() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

int main(int argc, char** argv) {
  const RunDirectory run;
  if (run.path.empty()) {
    std::fprintf(stderr, "replay: cannot make a temporary directory\n");
    return 1;
  }
  setenv("SKEWERS_DATA_DIR", (run.path / "data").c_str(), 1);
  setenv("SKEWERS_STATE_DIR", (run.path / "state").c_str(), 1);
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(p);
    }
  }
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
