// How late the player hears the sound: what the play's clock is shifted by, so that notes meet the
// judgment line when their music is heard rather than when it is mixed. Set by the program from the
// desktop's settings (or the device's measured latency); 0 until then.
#pragma once

namespace vk {

int audioOffsetMs();
void setAudioOffsetMs(int ms);

} // namespace vk
