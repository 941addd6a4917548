// The one place where the interface identifiers of 7-Zip's headers are
// defined (its console front end, left out of the library, did this).
#include "CPP/Common/MyInitGuid.h"

#include "archive/SevenZip.h"
