#pragma once

namespace testsupport {

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0, then released).
// Prefer letting a server bind port 0 itself and asking it for the port; use this only where a
// port must be known before the server starts.
int freeTcpPort();
int freeUdpPort();

}  // namespace testsupport
