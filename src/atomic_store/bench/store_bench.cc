// Prints what a durable library write costs beside a bare write + fsync + rename + directory
// fsync of the same bytes, for library files of 100 KB, 1 MB and 10 MB.
//
//   lumeno_store_bench [DIR]    (default: a scratch folder in the current directory, which
//                                should sit on the disk under test, not on a tmpfs)

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "atomic_store/library_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kName = "lumeno-desk-0badcafe-00c0ffee.json";

bool plain_durable_write(const fs::path& dir, const std::string& bytes) {
  const fs::path temp = dir / "plain.tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  ok = ok && ::rename(temp.c_str(), (dir / "plain.json").c_str()) == 0;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return ok;
}

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <class F>
double time_ms(F&& f) {
  auto start = Clock::now();
  if (!f()) {
    std::fprintf(stderr, "write failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir;
  if (argc > 1) {
    dir = argv[1];
    fs::create_directories(dir);
  } else {
    std::string pattern = (fs::current_path() / ".lumeno-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    dir = pattern;
  }
  struct Size {
    const char* label;
    std::size_t bytes;
    int rounds;
  };
  const Size sizes[] = {{"100 KB", 100 * 1024, 21}, {"1 MB", 1024 * 1024, 15}, {"10 MB", 10 * 1024 * 1024, 7}};
  auto folder = lumeno::platform::DataFolder::claim(dir);
  if (!folder.ok()) return 1;
  std::printf("%-8s %14s %14s %8s\n", "size", "store ms", "plain ms", "ratio");
  for (const Size& size : sizes) {
    const std::string bytes(size.bytes, 'w');
    std::vector<double> store, plain;
    for (int i = 0; i < size.rounds; ++i) {
      // Interleaved so that both see the same state of the disk's cache.
      store.push_back(time_ms([&] { return lumeno::atomic_store::write_library_file(**folder, kName, bytes).ok(); }));
      plain.push_back(time_ms([&] { return plain_durable_write(dir, bytes); }));
    }
    const double s = median_ms(store), p = median_ms(plain);
    std::printf("%-8s %14.2f %14.2f %8.2f\n", size.label, s, p, s / p);
  }
  if (argc <= 1) fs::remove_all(dir);
  return 0;
}
