#pragma once
// The one sound server of this test program, started before its first test
// (Qt Multimedia keeps the server it found when it was first asked for
// devices, so a server started by a later test would never be heard).
#include "support/PulseSoundServer.h"

namespace lyravo::test {

// The server; ready() says whether it answered.
testing::PulseSoundServer& soundServer();

}  // namespace lyravo::test
