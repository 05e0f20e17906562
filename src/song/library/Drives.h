#pragma once
// The drives a musician may pick songs from, and the rule that keeps the
// folder choice inside the user's own folders on the system drive (the rest
// of the system drive holds the operating system, not songs).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lyravo::song::library {

struct Drive {
  std::string label;           // what the drive list shows
  std::filesystem::path root;  // its root folder
  bool system = false;         // the drive of the operating system
};

// Where the drives come from. The defaults describe this machine; tests give
// a temporary folder as system root and their own mount table.
struct DriveEnvironment {
  std::filesystem::path systemRoot = "/";
  // Folders of the system drive under which folders may be opened, in the
  // order in which they are offered instead of a refused folder.
  std::vector<std::filesystem::path> homes;
  std::filesystem::path mountsFile = "/proc/mounts";
  // Demo songs shipped with the program (empty: the "songs" folder of the
  // program folder) and the folder of the user's own they are copied to at
  // the first opening (nothing is copied when empty).
  std::filesystem::path demoSource;
  std::filesystem::path demoTarget;

  // The user's home, then /home; the demo songs go to the user's home.
  static DriveEnvironment fromSystem();
};

// The system drive first, then every mounted extra drive (USB sticks, other
// disks, network shares); pseudo file systems and system mounts are left out.
std::vector<Drive> listDrives(const DriveEnvironment& env);

// Index of the drive that holds `folder` (the deepest drive root above it);
// 0, the system drive, when none is deeper.
int driveOf(const std::vector<Drive>& drives, const std::filesystem::path& folder);

// True when `inner` is `outer` or lies below it.
bool isWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

// The folder that may be opened when `wanted` is asked for: `wanted` itself
// off the system drive or under a home folder, otherwise the first home
// folder that exists; nothing when there is none (the caller says so).
std::optional<std::filesystem::path> allowedFolder(const DriveEnvironment& env, const std::vector<Drive>& drives,
                                                   const std::filesystem::path& wanted);

// A folder path in the form the program keeps: absolute, normalised, ending
// with '/'.
std::string folderText(const std::filesystem::path& folder);

}  // namespace lyravo::song::library
