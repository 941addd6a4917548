#pragma once
// Sounds the script asks for. PlaySoundW is reached through a small
// interface so that tests see what would play without a sound device; the
// default is the real call.
#include <windows.h>

namespace kf {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // PlaySoundW without a module, argument for argument (Sound may be null).
    virtual BOOL Play(const wchar_t* sound, DWORD flags) = 0;
};

BOOL PlaySystemSound(const wchar_t* sound, DWORD flags);

// Replaces the player (null restores the real call); returns the previous one.
ISoundPlayer* SetSoundPlayer(ISoundPlayer* player);

}  // namespace kf
