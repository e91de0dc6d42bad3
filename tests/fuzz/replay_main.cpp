// Runs a fuzz target, built without libFuzzer, on every file of the folders
// given as arguments, so the normal test run replays the seed corpora.
// A target reports a broken property by aborting; the handler below names
// the input that did it.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The input being replayed, for the abort handler.
const char* volatile current_input = nullptr;

void write_stderr(const char* text) {
  // Best effort: the process is about to die anyway.
  if (text) (void)!write(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void name_input_and_abort(int signal_number) {
  write_stderr("fuzz replay: aborted on input ");
  write_stderr(current_input);
  write_stderr("\n");
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

bool read_file(const fs::path& path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void replay(const fs::path& path) {
  std::vector<char> bytes;
  if (!read_file(path, bytes)) {
    std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  // An exactly sized heap copy, so a sanitizer build catches reads past the end.
  auto data = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  current_input = path.c_str();
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  current_input = nullptr;
}

// The regular files of `folder`, sorted so runs are reproducible.
std::vector<fs::path> inputs_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  if (error) {
    std::fprintf(stderr, "fuzz replay: cannot list %s: %s\n", folder.c_str(),
                 error.message().c_str());
    std::exit(1);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder...\n", argv[0]);
    return 2;
  }
  std::signal(SIGABRT, name_input_and_abort);
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const fs::path& file : inputs_in(argv[i])) {
      replay(file);
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  // An empty corpus most likely means a wrong folder: fail rather than pass.
  return replayed > 0 ? 0 : 1;
}
