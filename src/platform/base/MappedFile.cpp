/*
 * Open takes the length from fstat and passes the descriptor to FromDescriptor, which makes the
 * mapping; the destructor unmaps it when the last shared_ptr goes.
 */
#include "platform/base/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skewers {

std::shared_ptr<const MappedFile> MappedFile::FromDescriptor(int fd, std::size_t size, std::string& error) {
  if (size == 0) {
    // mmap rejects a zero length, so this case gets its own message instead of an errno text.
    error = "the file is empty";
    return nullptr;
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) {
    error = std::string("it cannot be mapped (") + std::strerror(errno) + ")";
    return nullptr;
  }
  return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

std::shared_ptr<const MappedFile> MappedFile::Open(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("it cannot be opened (") + std::strerror(errno) + ")";
    return nullptr;
  }
  struct stat st {};
  std::shared_ptr<const MappedFile> mapped;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) error = "it is not a regular file";
  else mapped = FromDescriptor(fd, static_cast<std::size_t>(st.st_size), error);
  ::close(fd);
  // The mapping stays valid after the close, since mmap holds its own reference to the file.
  return mapped;
}

MappedFile::~MappedFile() { ::munmap(data_, size_); }

}  // namespace skewers
