#pragma once
// The files the setup placed itself, under its private access list, for
// this run alone: the media it extracted and removes again at the run's
// end. Only such a file may become an installed file by a hard link (which
// is the same file under a second name); a file anyone else may use or
// change (media beside the setup, a cache kept for later runs) is copied.
#include <string>

namespace kf {

void AddPrivateStagingFile(const std::wstring& path);
// True when Path is such a file and was not given away before: a file
// linked into one place is not linked into another, so each such file is
// given away once.
bool TakePrivateStagingFile(const std::wstring& path);
// Forgets them all (a new run, or a test).
void ForgetPrivateStagingFiles();

}  // namespace kf
