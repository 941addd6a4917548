// Growth of costs with the size of their input, for bench/growth.sh (not a
// test: it prints, it never fails on a figure). Each measurement runs at a
// size and at twice that size in one process and prints both times and
// their ratio: about 2 is linear, about 4 quadratic.
//   growth_bench expand N              expanding a text of N "$NEWLINE$" references
//                                       (the result of a settings query of N values)
//   growth_bench page FOLDER SMALL BIG registering, preparing and showing the
//                                       dialog pages SMALL and BIG of FOLDER
//   growth_bench xml SMALL BIG          reading the XML files SMALL and BIG (the second
//                                       twice the first) and every element's attribute
//                                       "name", as "Get XML File Settings" reads a file
//   growth_bench ini N FOLDER           "Edit INI File" adding a key to a file whose one
//                                       value is N characters long, and to one of N
//                                       lines whose ends take turns (CR LF, LF, CR)
#include "dialogs/PageDisplay.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/IniFile.h"
#include "xml/XmlDom.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <exception>
#include <functional>
#include <string>

using namespace kf;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(const std::function<void()>& work) {
    Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const wchar_t* what, long long size, double small, double big) {
    std::wprintf(L"%ls: %lld -> %.3f s, %lld -> %.3f s, ratio %.2f\n", what, size, small, 2 * size, big,
                 small > 0 ? big / small : 0.0);
}

double ExpandNewlines(long long count) {
    TVariableManager store(false, true);
    store.SetItem(L"NEWLINE", L"\r\n");
    std::wstring text;
    for (long long i = 0; i < count; ++i) text += L"value" + std::to_wstring(i % 1000) + L"$NEWLINE$";
    size_t length = 0;
    double took = Seconds([&] { length = store.Expand(text).size(); });
    if (length != text.size() - static_cast<size_t>(count) * 7) std::wprintf(L"wrong expansion\n");
    return took;
}

double ShowPage(const std::wstring& name, const std::wstring& formFile) {
    return Seconds([&] {
        RegisterDialogPage(name, formFile);
        PrepareDialogPage(name);
        std::wstring action;
        ShowDialogPage(name, action, false);
        HideDialogPage(name);
    });
}

// Loads File and collects the "name" attribute of the document element's
// children; returns the seconds taken and sets Values to how many it read.
double ReadXmlSettings(const std::wstring& file, size_t& values) {
    return Seconds([&] {
        xml::XmlDocument document = xml::NewXmlDocument();
        if (!document->loadFromFile(file)) std::wprintf(L"%ls: %ls\n", file.c_str(), document->lastParseError().message.c_str());
        values = 0;
        if (const xml::XmlElement root = document->documentElement())
            for (xml::TXMLNode* child = root->FirstChildNode(); child; child = child->NextNode())
                if (child->nodeType() == xml::ELEMENT_NODE &&
                    !static_cast<xml::TXMLElement*>(child)->getAttribute(L"name").empty())
                    ++values;
    });
}

// Writes Bytes as File, then adds a key to it as "Edit INI File" does.
double AddIniKey(const std::wstring& file, const std::string& bytes) {
    std::ofstream(std::filesystem::path(file), std::ios::binary) << bytes;
    DWORD error = 0;
    const double took = Seconds([&] { error = WriteIniValue(file, L"s", L"added", L"v"); });
    if (error) std::wprintf(L"%ls: error %lu\n", file.c_str(), error);
    return took;
}

std::string LongValue(long long size) { return "[s]\r\nk=" + std::string(size, 'x') + "\r\n"; }

std::string MixedLines(long long count) {
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    std::string bytes = "[s]\r\n";
    for (long long i = 0; i < count; ++i) bytes += "k" + std::to_string(i) + "=v" + ends[i % 3];
    return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"expand" && argc == 3) {
        const long long count = std::wcstoll(argv[2], nullptr, 10);
        ExpandNewlines(count / 10);  // warm
        Report(L"expanding $NEWLINE$ references", count, ExpandNewlines(count), ExpandNewlines(2 * count));
        return 0;
    }
    if (mode == L"page" && argc == 5) try {
        InitDialogRuntime(argv[2]);
        const double small = ShowPage(L"small", argv[3]);
        const double big = ShowPage(L"big", argv[4]);
        FreeDialogRuntime();
        std::wprintf(L"page of labels (the second twice the first): %.3f s, %.3f s, ratio %.2f\n", small, big,
                     small > 0 ? big / small : 0.0);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "page of labels: %s\n", error.what());
        return 1;
    }
    if (mode == L"xml" && argc == 4) {
        size_t small = 0, big = 0;
        const double smallTime = ReadXmlSettings(argv[2], small), bigTime = ReadXmlSettings(argv[3], big);
        std::wprintf(L"XML file read (elements %zu and %zu): %.3f s, %.3f s, ratio %.2f\n", small, big, smallTime,
                     bigTime, smallTime > 0 ? bigTime / smallTime : 0.0);
        return 0;
    }
    if (mode == L"ini" && argc == 4) {
        const long long size = std::wcstoll(argv[2], nullptr, 10);
        const std::wstring file = std::wstring(argv[3]) + L"\\growth.ini";
        AddIniKey(file, LongValue(size / 10));  // warm
        Report(L"INI key added after a long value", size, AddIniKey(file, LongValue(size)),
               AddIniKey(file, LongValue(2 * size)));
        Report(L"INI key added to lines of mixed ends", size / 16, AddIniKey(file, MixedLines(size / 16)),
               AddIniKey(file, MixedLines(size / 8)));
        return 0;
    }
    std::fwprintf(stderr, L"usage: growth_bench expand N | page FOLDER SMALL.dfm BIG.dfm | xml SMALL.xml BIG.xml"
                          L" | ini N FOLDER\n");
    return 2;
}
