#pragma once
// The compiled script: what the authoring tool appends to the engine
// executable, read once at start-up into the lists below and the engine's
// CompiledScriptValues.
//
// Format: UTF-8 (a leading byte-order mark is skipped), lines ended by
// CR LF (a bare LF is accepted too), 15 sections in a fixed order. A
// section is made of single lines and lists; a list is any number of lines
// closed by a line that is exactly "$". Sections 1, 2, 4, 7, 12 and 14 hold
// one entry per script line, aligned by position. Whatever follows
// section 15 (padding, a code signature) is never read.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/TextList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// A compiled script that is truncated or does not follow the format.
class EScriptFormatError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// The per-script lists, one entry per script line except the parameter
// store, which holds for each key with parameters the key line followed by
// parameter 1, 2, ... (hashed: the last occurrence of a key wins).
struct ScriptLists {
    TTextList CommandNames;
    TTextList ParameterKeys;
    TTextList ParameterStore{true};
    TTextList LineFlags;       // "C" for a commented-out line
    TTextList WebMediaBlocks;  // block folder with trailing backslash, or empty
};

// Reads the copied script file. Raises EScriptFormatError on a truncated
// or malformed script, EEngineError when the file cannot be read; in both
// cases Lists and Values are left as they were.
void ReadCompiledScript(const std::wstring& path, ScriptLists& lists, CompiledScriptValues& values);
// The same on the file's bytes.
void ParseCompiledScript(std::string_view bytes, ScriptLists& lists, CompiledScriptValues& values);
// The bytes of the compiled script that File holds from Offset on (the
// setup's own file, after its stub), up to the end of its last section:
// read a chunk at a time, so that whatever follows, however large, is
// neither read nor held. A script that ends short or breaks the format
// gives the bytes up to where it does, which ParseCompiledScript refuses
// with its error. EEngineError when the file cannot be read, or when the
// script has not ended within 256 MB.
std::string ReadAppendedScript(const std::wstring& path, uint64_t offset);

}  // namespace kf
