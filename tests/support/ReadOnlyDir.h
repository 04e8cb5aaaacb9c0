// Makes a directory and the files in it unwritable for the rest of a test's scope, the way a
// player's read-only data directory is. Run as root (as CI is), permissions alone stop nothing,
// so the calling thread also gives up, for that scope, the capabilities that pass them by
// (overriding file permissions and ownership checks); threads it starts inherit that. Everything
// is put back when the object goes, so the test's temporary directory can be removed.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace skewers::testing {

class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(std::filesystem::path dir) : dir_(std::move(dir)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      modes_.push_back({entry.path(), fs::status(entry.path(), ec).permissions()});
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ec);
    }
    modes_.push_back({dir_, fs::status(dir_, ec).permissions()});
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~ReadOnlyDir() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
    std::error_code ec;
    for (auto it = modes_.rbegin(); it != modes_.rend(); ++it)
      std::filesystem::permissions(it->path, it->perms, std::filesystem::perm_options::replace, ec);
  }
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  /// True when writing into the directory is really refused now (a probe file cannot be made).
  bool Holds() const {
    const std::filesystem::path probe = dir_ / ".write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  struct Mode {
    std::filesystem::path path;
    std::filesystem::perms perms;
  };
  std::filesystem::path dir_;
  std::vector<Mode> modes_;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

}  // namespace skewers::testing
