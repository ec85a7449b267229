#pragma once
// Keeps the sound libraries' own messages off the console. On a machine
// without a sound card ALSA prints a dozen "ALSA lib ..." lines to stderr
// while SDL looks for a device; the game says it plays silently in one line of
// its own instead. Their messages go to the debug log (--log-level debug).
namespace pb {

// Call before SDL opens its audio subsystem; later calls do nothing. Where
// there is no ALSA library this does nothing.
void quiet_sound_library_messages();

}  // namespace pb
