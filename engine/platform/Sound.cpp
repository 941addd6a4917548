#include "engine/platform/Sound.h"

#include <mmsystem.h>

namespace kf {

namespace {

class TSystemSoundPlayer : public ISoundPlayer {
public:
    BOOL Play(const wchar_t* sound, DWORD flags) override { return PlaySoundW(sound, nullptr, flags); }
};

TSystemSoundPlayer systemPlayer;
ISoundPlayer* currentPlayer = &systemPlayer;

}  // namespace

BOOL PlaySystemSound(const wchar_t* sound, DWORD flags) { return currentPlayer->Play(sound, flags); }

ISoundPlayer* SetSoundPlayer(ISoundPlayer* player) {
    ISoundPlayer* previous = currentPlayer;
    currentPlayer = player ? player : &systemPlayer;
    return previous;
}

}  // namespace kf
