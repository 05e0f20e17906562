#pragma once
// The small file choice window (frmOpenSaveLRV): a drive list, a folder list
// and a list of the files of the open folder that match a pattern, with a
// confirm and a cancel button. The caller fills the request, the window
// shows this model, and ResultatOpenSave splits the path chosen. The drives
// and folders follow the rules of the song library: the system drive and
// every mounted extra drive; on the system drive only the home folders.
//
//   OpenSaveChoice choice(env, {caption, label, "Ouvrir", "*.wav", songFolder, ""});
//   view.showFileChoice(choice);              // modal
//   OpenSaveResult r = ResultatOpenSave(choice.chosenPath);
#include <filesystem>
#include <string>
#include <vector>

#include "song/library/Drives.h"
#include "song/library/FolderList.h"

namespace lyravo::song::library {

// Set by the caller before the window is shown.
struct OpenSaveRequest {
  std::string caption;         // dialogCaption
  std::string label;           // dialogLabel: the help at the top
  std::string confirmCaption;  // dialogConfirmCaption
  std::string pattern;         // dialogPattern, e.g. "*.wav"
  std::string startFolder;     // dialogStartFolder
  std::string proposedName;    // dialogProposedName: selected when present
};

// True when the file name matches the pattern: "*" any run of characters,
// "?" one character, letters compared without regard to case (a recording
// named "Solo.WAV" is a ".wav" file).
bool matchesPattern(const std::string& name, const std::string& pattern);

class OpenSaveChoice {
 public:
  OpenSaveChoice(DriveEnvironment env, OpenSaveRequest request);

  const OpenSaveRequest& request() const { return request_; }
  // The proposed name as the name box shows it (its folder part dropped).
  const std::string& proposedName() const { return proposed_; }

  // The drive list.
  const std::vector<Drive>& drives() const { return drives_; }
  int driveIndex() const { return drive_; }
  // Change of the drive list: its root is shown. False when it cannot be
  // read, the list then stays on the drive of the folder shown.
  bool selectDrive(int index);

  // The folder list.
  const FolderList& folders() const { return folders_; }
  // Opens a line of the folder list (a double click, the Right arrow). False
  // when that folder may not or cannot be opened: the previous one stays.
  bool openFolder(int line);
  // The Right arrow on the selected line: opens it, except the folder
  // already open when it is not the list's last line.
  bool rightArrow(int line);

  // The file list: the files of the open folder that match the pattern.
  const std::vector<std::string>& files() const { return files_; }
  int fileIndex() const { return file_; }
  void selectFile(int index);

  // Confirm (the button, or a double click in the file list) and Cancel.
  void confirm();
  void cancel();
  // Set by confirm and cancel.
  bool confirmed() const { return confirmed_; }
  bool closed() const { return closed_; }
  // Folder + file name chosen; empty when cancelled.
  const std::string& chosenPath() const { return chosenPath_; }
  // Folder part of chosenPath, ending with '/'.
  const std::string& chosenFolder() const { return chosenFolder_; }

 private:
  bool showFolder(const std::filesystem::path& folder);
  void listFiles(bool byFirstDot);

  DriveEnvironment env_;
  OpenSaveRequest request_;
  std::string proposed_;
  std::vector<Drive> drives_;
  int drive_ = 0;
  FolderList folders_;
  std::vector<std::string> files_;
  int file_ = -1;
  bool confirmed_ = false;
  bool closed_ = false;
  std::string chosenPath_;
  std::string chosenFolder_;
};

// ResultatOpenSave ("result of open/save"): the path chosen split into its
// folder (ending with '/') and the file's name up to its first ".". An
// empty path (cancelled) gives nothing.
struct OpenSaveResult {
  bool chosen = false;
  std::string folder;    // chosenFolder, audioFolder
  std::string fileName;  // audioFileName
};
OpenSaveResult ResultatOpenSave(const std::string& chosenPath);

}  // namespace lyravo::song::library
