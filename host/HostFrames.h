#pragma once

namespace servers::rt {
class RealtimeServer;
}  // namespace servers::rt

namespace host {

// What was sent before game time moves on is answered: the web replies are in (handed out at the
// next frame), the realtime connection's reachability test has its answer, and the realtime
// server (stepped here, on the caller's thread) has read what reached it and sent its answers.
// Called between frames, this makes a run on the manual clock replay from its seed.
void settleFrame(servers::rt::RealtimeServer& realtime);

}  // namespace host
