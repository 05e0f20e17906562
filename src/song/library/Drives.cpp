/*
 * Lists the drives a folder may be picked from and decides which folder may actually be opened.
 * listDrives reads a mount table, keeps the system root first and adds each device or network
 * mount that lies outside the system folders. driveOf finds the drive holding a folder by the
 * deepest root above it. allowedFolder uses that drive and the home folders either to accept the
 * wanted folder or to give a home folder instead. Paths are compared element by element through
 * isWithin, with any trailing separator removed first.
 */
#include "song/library/Drives.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "song/library/DemoSongs.h"

namespace lyravo::song::library {
namespace fs = std::filesystem;

namespace {

fs::path normalised(const fs::path& p) {
  std::error_code ec;
  // weakly_canonical resolves symlinks in the existing part of the path, so a folder is judged by
  // where it really lies; when it fails, only the lexical form is kept.
  fs::path n = fs::weakly_canonical(p, ec);
  if (ec) n = p.lexically_normal();
  // "a/b/" and "a/b" are the same folder.
  if (n.has_relative_path() && !n.has_filename()) n = n.parent_path();
  return n;
}

// /proc/mounts writes blanks and a few other characters as \ooo.
std::string unescapeMountField(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0) {
      // Three octal digits become one byte: "\040" gives 32, a blank, so "/media/my\040disk" reads
      // "/media/my disk".
      out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isPseudoFileSystem(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "proc",     "sysfs",   "devtmpfs",  "devpts",      "tmpfs",      "cgroup",     "cgroup2",  "securityfs",
      "pstore",   "bpf",     "debugfs",   "tracefs",     "mqueue",     "hugetlbfs",  "configfs", "fusectl",
      "autofs",   "binfmt_misc", "efivarfs", "nsfs",     "rpc_pipefs", "ramfs",      "squashfs", "selinuxfs",
      "overlay",  "fuse.gvfsd-fuse", "fuse.portal", "nfsd", "devfs",   "sockfs",     "pipefs"};
  return pseudo.count(type) != 0;
}

bool isNetworkFileSystem(const std::string& type) {
  static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "virtiofs"};
  return network.count(type) != 0;
}

// Mount points that belong to the operating system rather than to the user.
bool isSystemMountPoint(const fs::path& root, const fs::path& mountPoint) {
  static const char* const system[] = {"proc", "sys", "dev", "boot", "snap", "etc", "usr", "var", "tmp"};
  for (const char* s : system) {
    if (isWithin(mountPoint, root / s)) return true;
  }
  // Everything under /run belongs to the system except /run/media, where removable media may be
  // mounted.
  return isWithin(mountPoint, root / "run") && !isWithin(mountPoint, root / "run" / "media");
}

}  // namespace

DriveEnvironment DriveEnvironment::fromSystem() {
  DriveEnvironment env;
  // HOME is taken only when it is absolute, since a relative value would depend on the working
  // folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    env.homes.emplace_back(home);
    env.demoTarget = demoSongsFolder(home);
  }
  env.homes.emplace_back("/home");
  return env;
}

bool isWithin(const fs::path& inner, const fs::path& outer) {
  fs::path a = inner.lexically_normal();
  fs::path b = outer.lexically_normal();
  if (a.has_relative_path() && !a.has_filename()) a = a.parent_path();
  if (b.has_relative_path() && !b.has_filename()) b = b.parent_path();
  auto ai = a.begin();
  // The paths are compared element by element, not by text prefix, so "/homework" is not within
  // "/home" because "homework" differs from "home". The check is purely lexical and follows no
  // symlinks.
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

std::vector<Drive> listDrives(const DriveEnvironment& env) {
  std::vector<Drive> drives;
  fs::path systemRoot = normalised(env.systemRoot);
  // The system drive is always first, even when the mount table cannot be read; in that case it is
  // the only drive.
  drives.push_back({folderText(systemRoot), systemRoot, true});
  std::ifstream mounts(env.mountsFile);
  std::string line;
  std::set<fs::path> seen{systemRoot};
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device;
    std::string mountPoint;
    std::string type;
    if (!(fields >> device >> mountPoint >> type)) continue;
    fs::path point = fs::path(unescapeMountField(mountPoint)).lexically_normal();
    if (isPseudoFileSystem(type) || isSystemMountPoint(systemRoot, point)) continue;
    // Only mounts of a /dev/ device or of a network file system type count as drives.
    if (device.rfind("/dev/", 0) != 0 && !isNetworkFileSystem(type)) continue;
    std::error_code ec;
    // seen drops a mount point met a second time, as when one folder is mounted twice.
    if (!fs::is_directory(point, ec) || !seen.insert(point).second) continue;
    // Containers bind single files (/etc/hosts...) and the system root
    // itself; only real folders other than the root are drives.
    if (point == "/" || point == systemRoot) continue;
    std::string label = folderText(point);
    if (device.rfind("/dev/", 0) == 0) label += "  [" + fs::path(device).filename().string() + "]";
    drives.push_back({label, point, false});
  }
  return drives;
}

int driveOf(const std::vector<Drive>& drives, const fs::path& folder) {
  int best = 0;
  std::size_t bestDepth = 0;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (!isWithin(folder, drives[i].root)) continue;
    // Depth is the count of path elements: "/" has 1 and "/media/usb" has 3, so a stick mounted
    // there beats the system root. On equal depth the earlier drive stays.
    std::size_t depth = static_cast<std::size_t>(std::distance(drives[i].root.begin(), drives[i].root.end()));
    if (depth > bestDepth) {
      best = static_cast<int>(i);
      bestDepth = depth;
    }
  }
  return best;
}

std::optional<fs::path> allowedFolder(const DriveEnvironment& env, const std::vector<Drive>& drives,
                                      const fs::path& wanted) {
  fs::path folder = normalised(wanted);
  int drive = driveOf(drives, folder);
  // With no drives at all, the folder is treated as being on the system drive, so the home-folder
  // rule still applies.
  bool onSystemDrive = drives.empty() || drives[static_cast<std::size_t>(drive)].system;
  if (!onSystemDrive) return folder;
  for (const auto& home : env.homes) {
    if (isWithin(folder, normalised(home))) return folder;
  }
  for (const auto& home : env.homes) {
    std::error_code ec;
    if (fs::is_directory(home, ec)) return normalised(home);
  }
  return std::nullopt;
}

std::string folderText(const fs::path& folder) {
  std::string text = folder.lexically_normal().string();
  // "/media/usb" becomes "/media/usb/", and "/" stays as it is.
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace lyravo::song::library
