/*
 * Checks the file's size before reading, so an oversized file is refused without allocating, then
 * reads exactly that many bytes in one call.
 */
#include "platform/files/BoundedRead.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace lyravo::files {

BoundedRead readBounded(const std::string& path, std::uintmax_t maxBytes) {
  BoundedRead r;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    r.error = BoundedReadError::CannotRead;
    return r;
  }
  if (size > maxBytes) {
    r.error = BoundedReadError::TooLarge;
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  r.bytes.resize(static_cast<std::size_t>(size));
  // A file that shrank after the size check makes the read fall short, which reports CannotRead
  // with no bytes.
  if (!in || !in.read(reinterpret_cast<char*>(r.bytes.data()), static_cast<std::streamsize>(size))) {
    r.bytes.clear();
    r.error = BoundedReadError::CannotRead;
  }
  return r;
}

}  // namespace lyravo::files
