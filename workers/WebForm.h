#pragma once
// One URL downloaded into one file, on the thread of the web media download:
// through the system's URL moniker while the system has one, otherwise
// through the engine's HTTP client, resuming a partial file by byte range.
// The HTTP client belongs to the web form, which the downloading thread
// creates: its socket's messages arrive on that thread, so a download needs
// no help from the main thread.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kf {

struct TProxySettings {
    std::wstring Server, Port, User, Password;
};

// Progress of a running download: Percent (0 to 100) and a text; false
// stops the download.
using TDownloadProgress = std::function<bool(int32_t percent, const std::wstring& text)>;

// True until the system turns out to have no URL moniker; then every later
// download of the process goes through the HTTP client.
extern std::atomic<bool> UseMonikerDownload;

class TzovWebForm;
// The form of the calling thread's downloads; Free releases it.
void CreateWebForm();
void FreeWebForm();
// The window woken with a null message after each progress report.
void SetDownloadNotifyWindow(HWND window);

// Url into FileName. With Resume a partial file of more than 2048 bytes is
// continued from 2048 bytes before its end when it is the start of the same
// version of the document at the same address (its part record, kept
// beside it, still matches) and no longer than the document; otherwise the
// file starts over. A resume that fails before its answer keeps the whole
// part. True only for a complete document: a 200 answer, or a
// 206 answer for the rest asked for that names the version asked for,
// whose length matches what the server announced, in no content coding.
// No other answer's body enters the file, and an answer refused after its
// first bytes takes them back out. Needs the web form.
bool DownloadUrlToFile(const std::wstring& url, const std::wstring& fileName, const TProxySettings& proxy,
                       bool resume, TDownloadProgress progress);
// Why the last DownloadUrlToFile brought no document, in words for the
// trace ("the server answered 404 Not Found"); empty after a success.
const std::wstring& LastDownloadFailure();
// Why the system cannot vouch for the document the last DownloadUrlToFile
// brought as whole, so that only a check of its content can take it (the
// system's moniker may report complete a body that named no length and
// was cut before its end); empty when it can, or after a failure.
const std::wstring& LastDownloadDoubt();

// What a download may take at the most, whatever its server announces:
// bytes in its file and seconds in all, on every road; the seconds the
// HTTP client's download may receive nothing before it has stalled; and
// the redirects the moniker follows (the HTTP client's download follows
// five a request, as its form sets).
struct TDownloadLimits {
    int64_t Bytes;
    uint32_t Seconds;
    uint32_t QuietSeconds;
    uint32_t Redirects;
};
TDownloadLimits& DownloadLimits();

// The progress text: the count grouped by thousands, "bytes received" and,
// with a known total, the percentage.
std::wstring DownloadProgressText(int64_t received, bool totalKnown, int32_t percent);

}  // namespace kf
