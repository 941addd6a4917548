#include "engine/core/CommandLine.h"

#include <windows.h>

namespace kf {

namespace {

bool IsSeparator(wchar_t c) { return c >= 1 && c <= L' '; }

// Skips separators and empty quote pairs; Pos ends at the next argument.
void SkipToArgument(std::wstring_view line, size_t& pos) {
    while (true) {
        while (pos < line.size() && IsSeparator(line[pos])) ++pos;
        if (line.substr(pos, 2) != L"\"\"") return;
        pos += 2;
    }
}

std::wstring ReadArgument(std::wstring_view line, size_t& pos) {
    std::wstring argument;
    while (pos < line.size() && line[pos] > L' ') {
        if (line[pos] != L'"') {
            argument += line[pos++];
            continue;
        }
        size_t close = line.find(L'"', pos + 1);
        size_t end = close == std::wstring_view::npos ? line.size() : close;
        argument.append(line.substr(pos + 1, end - pos - 1));
        pos = close == std::wstring_view::npos ? end : close + 1;
    }
    return argument;
}

// Where the value of an argument begins, after its name and the first "="
// or ":"; npos for an argument without one.
size_t ValueStart(const std::wstring& argument) {
    const size_t separator = argument.find_first_of(L"=:");
    return separator == std::wstring::npos ? separator : separator + 1;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> arguments;
    size_t pos = 0;
    for (SkipToArgument(commandLine, pos); pos < commandLine.size() && commandLine[pos] != L'\0';
         SkipToArgument(commandLine, pos))
        arguments.push_back(ReadArgument(commandLine, pos));
    return arguments;
}

std::wstring ReplaceArguments(std::wstring_view commandLine,
                              const std::function<std::wstring(std::wstring_view, const std::wstring&)>& replace) {
    std::wstring replaced;
    size_t pos = 0;
    while (pos < commandLine.size()) {
        const size_t separators = pos;
        SkipToArgument(commandLine, pos);
        replaced += commandLine.substr(separators, pos - separators);
        if (pos >= commandLine.size() || commandLine[pos] == L'\0') break;
        const size_t start = pos;
        const std::wstring argument = ReadArgument(commandLine, pos);
        replaced += replace(commandLine.substr(start, pos - start), argument);
    }
    return replaced + std::wstring(commandLine.substr(pos));
}

std::wstring ReplaceValueArguments(std::wstring_view commandLine,
                                   const std::function<std::wstring(std::wstring_view, const std::wstring&)>& replace) {
    return ReplaceArguments(commandLine, [&](std::wstring_view raw, const std::wstring& argument) {
        return ValueStart(argument) == std::wstring::npos ? std::wstring(raw) : replace(raw, argument);
    });
}

std::vector<std::pair<std::wstring, std::wstring>> ValueArguments(std::wstring_view commandLine) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (const std::wstring& argument : SplitCommandLine(commandLine))
        if (const size_t start = ValueStart(argument); start != std::wstring::npos)
            pairs.emplace_back(argument.substr(0, start - 1), argument.substr(start));
    return pairs;
}

std::wstring MaskedCommandLine(std::wstring_view commandLine) {
    return ReplaceValueArguments(commandLine, [](std::wstring_view, const std::wstring& argument) {
        return argument.substr(0, ValueStart(argument)) + std::wstring(kMaskedValue);
    });
}

std::wstring CommandLineParam(size_t index) {
    if (index == 0) {
        std::wstring path(32768, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
        return path;
    }
    std::vector<std::wstring> arguments = SplitCommandLine(GetCommandLineW());
    return index < arguments.size() ? arguments[index] : std::wstring();
}

}  // namespace kf
