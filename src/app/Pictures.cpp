/*
 * Builds a list of numbered picture files found in a folder, then picks, loads and captions one of
 * them in Image1 and Frame1. buildPictureList reads the file names, and nextPicture takes the
 * smallest number above the stored one, wrapping to the smallest overall when none is above.
 * AfficherPoule loads the choice at most once, guarded by pouleState. s.app.pictureNumber links
 * the calls: AfficherPoule writes it, while nextPicture and Photo's caption read it.
 */
#include "app/Pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "app/Folders.h"
#include "app/Lyrics.h"
#include "app/Session.h"

namespace lyravo::app {

namespace {

constexpr std::string_view kPrefix = "RedUdado";
// Numbers at or above 200 are dropped while scanning.
constexpr int kNumberLimit = 200;

std::string lower(std::string t) {
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t;
}

// The number of a picture name the way Val() reads it: leading digits after
// the prefix, 0 when there are none. -1 when the name is no picture.
int pictureNumberOf(const std::string& name, std::string_view extension) {
  // A name with nothing between the prefix and the extension is rejected. Both the prefix and the
  // extension match in any letter case.
  if (name.size() <= kPrefix.size() + extension.size()) return -1;
  if (lower(name.substr(0, kPrefix.size())) != lower(std::string(kPrefix))) return -1;
  if (lower(name.substr(name.size() - extension.size())) != extension) return -1;
  std::string middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - extension.size());
  long n = 0;
  // Reading stops at the first non-digit. For example, the prefix followed by 12b.bmp gives 12,
  // and the prefix followed by .x.jpg gives 0. The loop also stops once n passes a million, so n
  // cannot overflow; such values then fail the caller's limit.
  for (char c : middle) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 1000000) break;
  }
  return static_cast<int>(n);
}

// The caption message depends on the tens of the picture number. Three of the decades alternate
// with message 276 as the flag flips. Number 0 and numbers of 100 or more give 0, which means an
// empty caption.
int photoCaptionMessage(int number, bool flag) {
  if (number >= 1 && number <= 9) return 272;
  if (number >= 10 && number <= 19) return flag ? 276 : 273;
  if (number >= 20 && number <= 29) return 274;
  if (number >= 30 && number <= 39) return flag ? 276 : 275;
  if (number >= 40 && number <= 49) return 385;
  if (number >= 50 && number <= 59) return flag ? 276 : 386;
  if (number >= 60 && number <= 99) return 387;
  return 0;
}

}  // namespace

PicturePanel buildPictureList(const std::string& folder) {
  std::vector<int> bmp, jpg;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    int n = pictureNumberOf(name, ".bmp");
    if (n >= 0 && n < kNumberLimit) bmp.push_back(n);
    n = pictureNumberOf(name, ".jpg");
    if (n >= 0 && n < kNumberLimit) jpg.push_back(n);
  }
  std::sort(bmp.begin(), bmp.end());
  std::sort(jpg.begin(), jpg.end());
  PicturePanel p;
  for (int n : bmp) {
    if (static_cast<int>(p.numbers.size()) < kPictureCapacity) p.numbers.push_back(n);
  }
  for (int n : jpg) {
    if (static_cast<int>(p.numbers.size()) >= kPictureCapacity) break;
    // Positions count from 1, and 0 means there is no .jpg. For example, bmp {3,5} and jpg {1}
    // give numbers {3,5,1} with position 3.
    if (p.firstJpgPosition == 0) p.firstJpgPosition = static_cast<int>(p.numbers.size()) + 1;
    p.numbers.push_back(n);
  }
  return p;
}

PictureChoice nextPicture(const PicturePanel& list, int current) {
  const std::size_t firstJpg =
      list.firstJpgPosition == 0 ? list.numbers.size() : static_cast<std::size_t>(list.firstJpgPosition - 1);
  bool haveAbove = false, haveAny = false;
  PictureChoice above, smallest;
  // Ordered by number, then .bmp before .jpg.
  auto better = [](const PictureChoice& a, const PictureChoice& b) {
    return a.number != b.number ? a.number < b.number : (!a.jpg && b.jpg);
  };
  // A single pass keeps both the best entry overall and the best entry above current. With numbers
  // {3,5,1} and current 5, nothing is above, so the choice wraps to 1 as a .jpg.
  for (std::size_t i = 0; i < list.numbers.size(); ++i) {
    PictureChoice c{list.numbers[i], i >= firstJpg};
    if (!haveAny || better(c, smallest)) smallest = c, haveAny = true;
    if (c.number > current && (!haveAbove || better(c, above))) above = c, haveAbove = true;
  }
  return haveAbove ? above : smallest;
}

std::string picturePath(const std::string& folder, const PictureChoice& choice) {
  // The folder is joined as given, with no separator added before the prefix.
  return folder + std::string(kPrefix) + std::to_string(choice.number) + (choice.jpg ? ".jpg" : ".bmp");
}

void AfficherPoule(Session& s) {
  PicturePanel& p = s.shell.pictures;
  // A pouleState of 1 means the picture is already loaded. A state of 2 clears the image on every
  // call, and only the neutral or performance screen resets the state to 0, so that a later call
  // loads a picture again.
  if (p.pouleState == 1) return;
  if (p.pouleState == 2) {
    const int state = s.screen.screenState;
    if (state == screen::kNothing || state == screen::kPerformance) p.pouleState = 0;
    if (!p.numbers.empty()) s.view().clearPicture("Image1");
    return;
  }
  p.pouleState = 1;
  if (p.numbers.empty()) return;
  PictureChoice choice = nextPicture(p, s.app.pictureNumber);
  // The number is stored before the load, so the next choice starts above it even when the file
  // fails to load.
  s.app.pictureNumber = choice.number;
  s.view().setText("Frame1", s.messages(272));
  // A missing or unreadable file leaves the picture as it was.
  s.view().loadPicture("Image1", picturePath(pictureFolder(s.app.programFolder), choice));
}

void Photo(Session& s) {
  PicturePanel& p = s.shell.pictures;
  // The flag flips on every call, so the caption of a picture numbered 12 alternates between
  // message 276 and message 273.
  p.captionFlag = !p.captionFlag;
  View& v = s.view();
  v.setVisible("Image1", true);
  v.setEnabled("Image1", true);
  int message = photoCaptionMessage(s.app.pictureNumber, p.captionFlag);
  v.setText("Frame1", message == 0 ? std::string() : s.messages(message));
  v.setForeColor("Frame1", kColorButtonText);
  // A song with words shows them where the photo was.
  showLyrics(s);
}

}  // namespace lyravo::app
