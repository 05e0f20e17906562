/*
 * Starts a single sound server before any test runs and destroys it after the last, through a
 * googletest global environment; soundServer() hands each test that same instance.
 */
#include "SoundServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace lyravo::test {
namespace {

std::unique_ptr<testing::PulseSoundServer>& server() {
  static std::unique_ptr<testing::PulseSoundServer> s;
  return s;
}

class SoundServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    server() = std::make_unique<testing::PulseSoundServer>();
    server()->waitReady();
  }
  void TearDown() override { server().reset(); }
};

// Registered as the program starts, before main() runs the tests.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

}  // namespace

// Dereferences the held pointer, so it may only be called between the environment's SetUp and
// TearDown.
testing::PulseSoundServer& soundServer() { return *server(); }

}  // namespace lyravo::test
