#pragma once
// The engine's own user-interface texts: 105 messages with English defaults,
// replaceable from a language file, addressed by the line of a language
// block that carries them. Also the wizard title that captions the engine's
// message boxes and the process-wide worker-busy flag.
//
// The table is written on the main thread only while no worker of a command
// runs; workers only read it, so it takes no lock.
#include <atomic>
#include <string>
#include <string_view>

namespace kf {

// Lines of a language block (1-based) whose texts the engine shows.
enum MessageLine : int {
    kMsgSetupResourceNotFound = 2,
    kMsgSetupResourceDecompressionFailure = 3,
    kMsgRuntimeErrorInInstall = 5,
    kMsgBytes = 6,
    kMsgKB = 7,
    kMsgMB = 8,
    kMsgUnableToCopyInstallationData = 12,
    kMsgDownloadingWebMedia = 13,
    kMsgUnableToDownloadInstallationData = 14,
    kMsgExtractingWebMedia = 15,
    kMsgUnableToExtractInstallationData = 16,
    kMsgLocateOriginalSources = 17,
    kMsgOriginalSourcesNotFound = 18,
    kMsgGeneralSetupFailure = 19,
    kMsgRuntimeErrorInSetupScript = 20,
    kMsgPercentComplete = 21,
    kMsgBytesReceived = 22,
    kMsgStartupCaption = 23,
    kMsgStartupText = 24,
    kMsgRetryDownloadCaption = 25,
    kMsgRetryDownloadQuestion = 26,
    kMsgProxyInformation = 27,
    kMsgProxyServer = 28,
    kMsgProxyPort = 29,
    kMsgRetryDownloadNoHint = 30,
    kMsgYes = 31,
    kMsgNo = 32,
    kMsgRetryExtractionCaption = 33,
    kMsgRetryExtractionQuestion = 34,
    kMsgDownloadFreshCopy = 35,
    kMsgExtractAgain = 36,
    kMsgRetryExtractionCancelHint = 37,
    kMsgOK = 38,
    kMsgCancel = 39,
    kMsgConfirmCancel = 40,
    kMsgProxyUser = 41,
    kMsgProxyPassword = 42,
    kMsgFatalError = 43,
    kMsgError = 44,
    kMsgWarning = 45,
    kMsgFilesInUse = 47,
    kMsgOutOfDiskSpace = 48,
    kMsgDownloadFailedCheckConnection = 49,
    kMsgWouldYouLikeTo = 50,
    kMsgResumeDownload = 51,
    kMsgDownloadNewCopy = 52,
    kMsgResumeCancelHint = 53,
    // Names of the download status codes 0 to 33: line kMsgDownloadStatus0 + code.
    kMsgDownloadStatus0 = 54,
    kMsgSelectLanguageCaption = 89,
    kMsgSelectLanguagePrompt = 90,
    kMsgUnableToPlayFlash = 112,
    kMsgComponentInstalledLocal = 113,
    kMsgComponentEntireFeatureLocal = 114,
    kMsgComponentUnavailable = 115,
    kMsgSetupCancelled = 116,
    kMsgTryAgain = 117,
    kMsgUnableToCreateShortcut = 118,
    kMsgOldFileDate = 119,
    kMsgOldFileVersion = 120,
    kMsgNewFileDate = 121,
    kMsgNewFileVersion = 122,
    kMsgOverwriteCaption = 123,
    kMsgOverwriteQuestion = 124,
    kMsgUnknownDate = 125,
    kMsgNoVersionInformation = 126,
};

inline constexpr int kMessageBlockLines = 126;
inline constexpr int kDownloadStatusCount = 34;

class TMessageTable {
public:
    TMessageTable();  // English defaults

    // The current text of a block line; empty for lines 91 to 111 and for
    // numbers outside the block.
    const std::wstring& Text(int line) const;

    // Replaces texts from a language file: the first block, then the block
    // named SelectedLanguage (compared without letter case) when the file has
    // one. Lines missing because the file ended keep their current text.
    // Raises EEngineError when the file cannot be read or is not a language
    // file (not UTF-8 text, or too large); the table is then unchanged.
    void Load(const std::wstring& fileName, std::wstring_view selectedLanguage);

private:
    std::wstring texts_[kMessageBlockLines + 1];
};

// The process-wide table.
TMessageTable& Messages();
std::wstring MessageText(int line);
std::wstring_view DefaultMessageText(int line);

// Loads a language file for the language the language mode selects
// (SetLanguageChoice).
void LoadMessageTable(const std::wstring& fileName);

// Copied by the command loop before every command from "TITLE" and
// "VRYNLOGO" (no-logo when it reads "TRUE" in any letter case).
void SetTitleState(std::wstring_view title, std::wstring_view noLogo);
std::wstring GetWizardTitle();
std::wstring GetWizardTitleSuffix();

// Set while a blocking worker or a web media acquisition runs.
extern std::atomic<bool> WorkerBusy;

}  // namespace kf
