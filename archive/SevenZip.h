#pragma once
// The parts of 7-Zip's code base that the library builds on (its UI/Common
// layer without the console front end). Common.h comes first, as in every
// 7-Zip source file.
#include "CPP/Common/Common.h"

#include "CPP/7zip/Archive/IArchive.h"
#include "CPP/7zip/IPassword.h"
#include "CPP/7zip/UI/Common/ArchiveCommandLine.h"
#include "CPP/7zip/UI/Common/ArchiveExtractCallback.h"
#include "CPP/7zip/UI/Common/ArchiveOpenCallback.h"
#include "CPP/7zip/UI/Common/ExtractingFilePath.h"
#include "CPP/7zip/UI/Common/IFileExtractCallback.h"
#include "CPP/7zip/UI/Common/LoadCodecs.h"
#include "CPP/7zip/UI/Common/OpenArchive.h"
#include "CPP/7zip/UI/Common/Update.h"
#include "CPP/Common/NewHandler.h"
#include "CPP/Windows/FileDir.h"
#include "CPP/Windows/FileName.h"
#include "CPP/Windows/PropVariant.h"
#include "CPP/Windows/PropVariantConv.h"
