/*
 * Opens an in-memory zip through a libzip buffer source and keeps the handle in an Archive, so
 * ok() is true exactly when the open succeeded and error_ holds libzip's reason otherwise. Member
 * reads stream through a fixed buffer and stop at a byte bound.
 */
#include "platform/files/ZipArchive.h"

#include <zip.h>

#include <algorithm>

namespace lyravo::files {

namespace {
// The signature "PK\3\4" that begins a zip local file header.
constexpr std::uint8_t kZipMagic[] = {'P', 'K', 3, 4};
}

bool looksLikeZip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kZipMagic && std::equal(std::begin(kZipMagic), std::end(kZipMagic), bytes.begin());
}

struct ZipArchive::Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    // The archive is opened read-only, so discard closes it without writing anything.
    if (zip != nullptr) zip_discard(zip);
  }
};

ZipArchive::ZipArchive(std::span<const std::uint8_t> bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // A free flag of 0 leaves the bytes with the caller, which is why they must outlive the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (source == nullptr) {
    error_ = zip_error_strerror(&err);
    zip_error_fini(&err);
    return;
  }
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (zip == nullptr) {
    error_ = zip_error_strerror(&err);
    // A failed open leaves the source with the caller, so it is freed here.
    zip_source_free(source);
    zip_error_fini(&err);
    return;
  }
  zip_error_fini(&err);
  archive_ = std::make_unique<Archive>();
  archive_->zip = zip;
}

ZipArchive::~ZipArchive() = default;

std::vector<std::string> ZipArchive::names() const {
  std::vector<std::string> out;
  if (!archive_) return out;
  const zip_int64_t n = zip_get_num_entries(archive_->zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    // A member whose name cannot be got is skipped, so a position in the list need not equal its
    // libzip index.
    if (const char* name = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), 0)) out.emplace_back(name);
  }
  return out;
}

bool ZipArchive::read(const std::string& name, std::size_t maxBytes, std::string& out) {
  out.clear();
  if (!archive_) return false;
  zip_file_t* f = zip_fopen(archive_->zip, name.c_str(), 0);
  if (f == nullptr) {
    error_ = "no member " + name + ": " + zip_strerror(archive_->zip);
    return false;
  }
  // The size the archive announces may lie: read in pieces and stop past the bound.
  constexpr std::size_t kPiece = 64 * 1024;
  char buffer[kPiece];
  bool good = true;
  for (;;) {
    const zip_int64_t got = zip_fread(f, buffer, kPiece);
    if (got < 0) {
      error_ = name + ": " + zip_file_strerror(f);
      good = false;
      break;
    }
    if (got == 0) break;
    if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
      error_ = name + " holds more than " + std::to_string(maxBytes) + " bytes";
      good = false;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(f);
  if (!good) out.clear();
  return good;
}

}  // namespace lyravo::files
