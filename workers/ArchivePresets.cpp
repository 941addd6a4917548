#include "workers/ArchivePresets.h"

#include "engine/core/Text.h"

#include <windows.h>

namespace kf {

namespace {

struct Preset {
    std::wstring_view Name;
    std::wstring_view Method;
};

constexpr std::wstring_view kLargest =
    L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=26 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 -m2fb=64 "
    L"-m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ";

constexpr Preset kPresets[] = {
    {L"0", L"-ms=off -mhc=off -m0=None -m0=Copy "},
    {L"1", L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 "},
    {L"2", L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=bt4 -m1fb=64 "},
    {L"3", L"-ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 -m2mf=bt4 "
           L"-m2fb=64 -m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 "},
    {L"4", kLargest}, {L"5", kLargest}, {L"6", kLargest}, {L"7", kLargest}, {L"8", kLargest},
};

// Dictionaries of a gigabyte or 64 MiB and more: two threads at most.
constexpr std::wstring_view kLargeDictionaries[] = {L"-m1d=26", L"-md1536m", L"-md1024m", L"-m1d=30", L"-m1d=29"};

std::wstring_view MethodOf(std::wstring_view preset)
{
    for (const Preset& known : kPresets)
        if (known.Name == preset)
            return known.Method;
    return kLargest;
}

std::wstring ThreadSwitch(std::wstring_view method, unsigned processors)
{
    if (processors <= 1)
        return L"-mmt=off ";
    for (std::wstring_view large : kLargeDictionaries)
        if (method.find(large) != std::wstring_view::npos)
            return L"-mmt=2 ";
    if (method.find(L"-m1d=25") != std::wstring_view::npos && processors >= 3)
        return L"-mmt=3 ";
    return L"-mmt=" + IntToText(processors) + L" ";
}

// The order in which a switch text is compared with the presets.
constexpr SwitchPreset kRecognised[] = {{4, true}, {4, false}, {3, true}, {3, false}, {2, true},
                                        {2, false}, {5, true}, {5, false}, {6, true}, {6, false}};

}  // namespace

unsigned ProcessorCount()
{
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

std::wstring ArchiveCompressionSwitches(std::wstring_view preset, bool headerEncryption, unsigned processors)
{
    const std::wstring_view method = MethodOf(preset);
    return L"-ssw " + std::wstring(headerEncryption ? L"-mhe=on " : L"-mhe=off ") +
           ThreadSwitch(method, processors) + std::wstring(method);
}

std::wstring ArchiveCompressionSwitches(std::wstring_view preset, bool headerEncryption)
{
    return ArchiveCompressionSwitches(preset, headerEncryption, ProcessorCount());
}

SwitchPreset FindSwitchPreset(std::wstring_view switches, unsigned processors)
{
    for (const SwitchPreset& candidate : kRecognised)
        if (SameText(switches, ArchiveCompressionSwitches(IntToText(candidate.Level), candidate.HeaderEncryption,
                                                          processors)))
            return candidate;
    return {};
}

}  // namespace kf
