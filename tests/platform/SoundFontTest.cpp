/*
 * Checks how soundfont files are picked from a folder, and how loading falls back when the
 * preferred one is damaged. The second test needs a real soundfont installed and skips otherwise.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "platform/midi/fluidsynth/FluidSynthCommon.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "support/TempFolder.h"

using namespace lyravo::midi;
using lyravo::test::TempFolder;
namespace fs = std::filesystem;

namespace {
// Writes n filler bytes; only the size matters for ordering, and the content is never a valid
// soundfont.
void writeBytes(const std::string& path, std::size_t n) { std::ofstream(path, std::ios::binary) << std::string(n, 'x'); }
}  // namespace

TEST(SoundFont, DefaultFirstThenTheFullestOthersAndOnlySoundFonts) {
  TempFolder dir;
  writeBytes(dir.file("small.sf2"), 10);
  writeBytes(dir.file("big.SF2"), 1000);
  writeBytes(dir.file("default-GM.sf2"), 1);
  writeBytes(dir.file("notes.txt"), 5000);
  fs::create_directory(dir.file("folder.sf2"));
  // The default-GM file comes first whatever its size, then the rest largest first; the extension
  // check ignores case, while a .txt file and a folder named .sf2 are left out.
  EXPECT_EQ(soundFontCandidates(dir.path().string()),
            (std::vector<std::string>{dir.file("default-GM.sf2"), dir.file("big.SF2"), dir.file("small.sf2")}));
  EXPECT_TRUE(soundFontCandidates(dir.file("no-such-folder")).empty());
  EXPECT_EQ(findSoundFont(dir.file("no-such-folder")), "");
}

// A damaged default soundfont must not leave the synthesizer without sounds.
TEST(SoundFont, BrokenDefaultFallsBackToTheNextThatLoads) {
  const std::string real = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!fs::exists(real)) GTEST_SKIP() << real << " is not installed";
  TempFolder dir;
  writeBytes(dir.file("default-GM.sf2"), 4096);  // not a soundfont at all
  fs::create_symlink(real, dir.file("TimGM6mb.sf2"));
  // FluidSynth needs the settings to outlive the synth, hence the deletion order at the end;
  // EXPECT rather than ASSERT keeps that cleanup reachable.
  fluid_settings_t* settings = fluid::newSettings(true);
  fluid_synth_t* synth = new_fluid_synth(settings);
  std::string why;
  EXPECT_EQ(fluid::loadSoundFont(synth, "", why, dir.path().string()), dir.file("TimGM6mb.sf2")) << why;

  TempFolder empty;
  // With no soundfont at all, the result is empty and the reason names the package to install.
  EXPECT_EQ(fluid::loadSoundFont(synth, "", why, empty.path().string()), "");
  EXPECT_NE(why.find("fluid-soundfont-gm"), std::string::npos) << why;
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
}
