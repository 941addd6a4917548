#pragma once
// The errors of the socket layer: the exception every socket operation
// raises, and the English texts of the WinSock error codes that every
// message of the layer is built from.
#include "engine/core/EngineError.h"

#include <string>

namespace kf {

class ESocketException : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// The text of a WinSock code; "Not a WinSock error" for any other code.
std::wstring WinsockErrorText(int code);
// The text followed by " (#code)": the description appended to messages.
std::wstring WinsockErrorWithCode(int code);
// "Winsock - " and the text; proxy codes (20000..20017 SOCKS, 21000..21599
// HTTP tunnel) belong to the proxy layers, which give their own texts.
std::wstring SocketErrorMessage(int code);
// The system's message for a code followed by " (#code)".
std::wstring SysErrorText(unsigned long code);

}  // namespace kf
