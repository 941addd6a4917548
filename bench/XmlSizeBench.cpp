// Reading and querying a large XML file, for bench/xml_size.sh (not a test:
// it prints, it never fails on a figure). One measurement a run, so that
// the process's peak memory is the measurement's own:
//   xml_size_bench settings FILE PATH ATTRIBUTE   "Get XML File Settings" run as a script line
//   xml_size_bench xpath FILE XPATH               "Evaluate XPath Query" (kind 1) run as a script line
//   xml_size_bench edit FILE PATH                 "Edit XML File" setting the text of the element
//                                                 at PATH, which it creates (so that the whole
//                                                 file is laid out again), on a copy of the file
//   xml_size_bench peer FILE XPATH                Wine's MSXML (libxml2 inside) loading the file and
//                                                 selecting the nodes, the peer
// Prints the seconds taken, the working set it added at its peak (MB) and
// the length of the result.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/ScriptInterpreter.h"

#include <windows.h>
#include <msxml2.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace kf;
using Clock = std::chrono::steady_clock;

namespace {

ScriptLists OneLine(const std::wstring& command, const std::vector<std::wstring>& parameters) {
    ScriptLists lists;
    const std::wstring key = L"{4B465343-0000-0000-0001-000000000001}";
    lists.CommandNames.Add(command);
    lists.ParameterKeys.Add(key);
    lists.LineFlags.Add(L"");
    lists.WebMediaBlocks.Add(L"");
    Engine().Script.SourceRefs.Add(L"bench*0");
    Engine().Script.IncludeRefs.Add(L"0*0");
    lists.ParameterStore.Add(key);
    for (const std::wstring& parameter : parameters) lists.ParameterStore.Add(parameter);
    return lists;
}

long long RunLine(const std::wstring& command, const std::vector<std::wstring>& parameters) {
    ScriptLists lists = OneLine(command, parameters);
    ListSet store{&lists.ParameterStore};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Engine().SupportDir = temp;
    SetSilent(true);
    ExecuteScript(lists, store, std::wstring(temp) + L"bench.msi", {L"", L"", L"", temp});
    return static_cast<long long>(GetScriptVariable(L"R").size());
}

// The nodes MSXML selects; -1 when it cannot load the file.
long long RunPeer(const std::wstring& file, const std::wstring& query) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    long found = -1;
    IXMLDOMDocument* document = nullptr;
    CLSID msxml;
    if (SUCCEEDED(CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &msxml)) &&
        SUCCEEDED(CoCreateInstance(msxml, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                   reinterpret_cast<void**>(&document)))) {
        document->put_async(VARIANT_FALSE);
        VARIANT name;
        VariantInit(&name);
        name.vt = VT_BSTR;
        name.bstrVal = SysAllocString(file.c_str());
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->load(name, &loaded);
        VariantClear(&name);
        IXMLDOMNodeList* nodes = nullptr;
        BSTR expression = SysAllocString(query.c_str());
        if (loaded && SUCCEEDED(document->selectNodes(expression, &nodes)) && nodes) {
            nodes->get_length(&found);
            nodes->Release();
        }
        SysFreeString(expression);
        document->Release();
    }
    CoUninitialize();
    return found;
}

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (!((mode == L"settings" && argc == 5) || ((mode == L"xpath" || mode == L"edit" || mode == L"peer") && argc == 4))) {
        std::fwprintf(stderr, L"usage: xml_size_bench settings FILE PATH ATTRIBUTE | xpath FILE XPATH | edit FILE PATH | "
                              L"peer FILE XPATH\n");
        return 2;
    }
    const std::wstring copy = std::wstring(argv[2]) + L".edited";
    if (mode == L"edit" && !CopyFileW(argv[2], copy.c_str(), FALSE)) return 1;
    const size_t before = Memory().WorkingSetSize;
    const Clock::time_point start = Clock::now();
    long long result = 0;
    if (mode == L"settings")
        result = RunLine(L"Get XML File Settings", {L"R", argv[2], argv[3], argv[4]});
    else if (mode == L"xpath")
        result = RunLine(L"Evaluate XPath Query", {argv[2], argv[3], L"R", L"1"});
    else if (mode == L"edit")
        RunLine(L"Edit XML File", {copy, L"utf-8", L"2", argv[3], L"v", L"", L"0", L"FALSE", L"FALSE", L"FALSE"});
    else
        result = RunPeer(argv[2], argv[3]);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const size_t peak = Memory().PeakWorkingSetSize;
    std::wprintf(L"%.3f %.1f %lld\n", seconds, peak > before ? (peak - before) / 1048576.0 : 0.0, result);
    return 0;
}
