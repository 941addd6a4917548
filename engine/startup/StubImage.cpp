#include "engine/startup/StubImage.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace kf {
namespace {

constexpr size_t kCopyChunk = 1 << 16;

std::wstring FileErrorText(std::wstring_view verb, const std::wstring& path) {
    return L"Cannot " + std::wstring(verb) + L" file \"" + path + L"\"";
}

std::ifstream OpenForReading(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) throw EEngineError(FileErrorText(L"open", path));
    return in;
}

uint64_t StreamSize(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    return size;
}

// Copies Count bytes (all that remain when Count is -1) from In to Write.
template <typename Write>
void CopyStream(std::ifstream& in, Write write, uint64_t count, const std::wstring& source) {
    std::vector<char> buffer(kCopyChunk);
    while (count > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        in.read(buffer.data(), static_cast<std::streamsize>(want));
        std::streamsize got = in.gcount();
        if (got <= 0) break;
        write(std::string_view(buffer.data(), static_cast<size_t>(got)));
        count -= static_cast<uint64_t>(got);
    }
    if (in.bad()) throw EEngineError(FileErrorText(L"read", source));
}

// Writes Target through Fill; a failure removes the partial file.
template <typename Fill>
void WriteWhole(const std::wstring& target, Fill fill) {
    std::filesystem::path targetPath(target);
    try {
        std::ofstream out(targetPath, std::ios::binary | std::ios::trunc);
        if (!out) throw EEngineError(FileErrorText(L"create", target));
        fill(out);
        out.close();
        if (!out) throw EEngineError(FileErrorText(L"write", target));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(targetPath, ignored);
        throw;
    }
}

}  // namespace

uint32_t GetStubSize(HMODULE module) {
    // Modules mapped as data or image resource carry flags in the low bits.
    auto base = reinterpret_cast<const BYTE*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t(3));
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The section table follows the optional header, whose size differs
    // between PE32 (224 bytes) and PE32+ (240 bytes).
    auto section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        reinterpret_cast<const BYTE*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
    uint32_t end = 0;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        end = std::max<uint32_t>(end, section->PointerToRawData + section->SizeOfRawData);
    }
    return end;
}

bool CopyFileTail(const std::wstring& source, const std::wstring& target, HMODULE module, uint32_t size) {
    std::ifstream in = OpenForReading(source);
    uint64_t stubSize = size != 0 ? size : GetStubSize(module);
    uint64_t fileSize = StreamSize(in);
    if (fileSize <= stubSize) return false;
    in.seekg(static_cast<std::streamoff>(stubSize));
    WriteWhole(target, [&](std::ofstream& out) {
        CopyStream(in, [&](std::string_view bytes) { out.write(bytes.data(), std::streamsize(bytes.size())); },
                   fileSize - stubSize, source);
    });
    return true;
}

// The joined file is made under a name no file holds: a file of the
// user's beside the script is never written over.
bool AttachEngineStub(const std::wstring& file) {
    const std::wstring original = file + L".nox";
    std::wstring joined;
    UniqueHandle out;
    try {
        const std::wstring self = CommandLineParam(0);
        std::ifstream stub = OpenForReading(self);
        std::ifstream script = OpenForReading(file);
        out = CreateTemporaryBeside(file, joined);
        const auto write = [&](std::string_view bytes) { WriteThroughNewFile(out, joined, bytes); };
        CopyStream(stub, write, GetStubSize(GetModuleHandleW(nullptr)), self);
        CopyStream(script, write, UINT64_MAX, file);
    } catch (const EEngineError&) {
        if (out) DeleteOpenFile(out.Get());
        return false;
    }
    out.Reset();
    // An existing ".nox" may be the user's file left by an earlier run that
    // never ended: it is never replaced.
    if (!MoveFileW(file.c_str(), original.c_str())) {
        DeleteFileW(joined.c_str());
        return false;
    }
    if (!MoveFileW(joined.c_str(), file.c_str())) {
        MoveFileW(original.c_str(), file.c_str());
        DeleteFileW(joined.c_str());
        return false;
    }
    return true;
}

}  // namespace kf
