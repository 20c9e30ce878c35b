#pragma once

namespace test_support {

// A TCP port of the loopback address that nothing listened on a moment ago (0 if none was found).
int FreeLoopbackPort();

}  // namespace test_support
