#pragma once
// Reading the members of a zip archive held in memory (compressed MusicXML
// scores), through libzip. Sizes are bounded by the caller so that a
// damaged or hostile archive never makes the program hold more than that.
//
//   files::ZipArchive zip(bytes);
//   if (!zip.ok()) say(zip.error());
//   std::string text;
//   if (zip.read("META-INF/container.xml", kMaxBytes, text)) ...
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lyravo::files {

// The four bytes every zip archive (that is not empty) starts with.
bool looksLikeZip(std::span<const std::uint8_t> bytes);

class ZipArchive {
 public:
  // The archive keeps a view of `bytes`: they must outlive it.
  explicit ZipArchive(std::span<const std::uint8_t> bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool ok() const { return archive_ != nullptr; }
  const std::string& error() const { return error_; }
  // The names of the members, in the archive's order.
  std::vector<std::string> names() const;
  // The uncompressed bytes of member `name`, into `out`. False, with
  // error() saying why, when there is no such member, it is damaged, or it
  // holds more than `maxBytes` bytes.
  bool read(const std::string& name, std::size_t maxBytes, std::string& out);

 private:
  struct Archive;
  std::unique_ptr<Archive> archive_;
  std::string error_;
};

}  // namespace lyravo::files
