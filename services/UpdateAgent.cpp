#include "services/UpdateAgent.h"

#include "engine/platform/Bstr.h"
#include "engine/platform/OleError.h"

// The agent's class identifier is defined here; no import library has it.
#include <initguid.h>
#include <wrl/client.h>
#include <wuapi.h>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

void CollectTitles(IUpdateCollection& updates, std::vector<std::wstring>& titles) {
    LONG count = 0;
    OleCheck(updates.get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUpdate> update;
        OleCheck(updates.get_Item(i, &update));
        TBstr title;
        OleCheck(update->get_Title(title.Receive()));
        titles.push_back(title.Text());
    }
}

class TWindowsUpdateAgent : public IUpdateAgent {
public:
    TUpdateSearch Search(const std::wstring& criteria, std::optional<bool> online) override {
        TUpdateSearch search;
        try {
            ComPtr<IUpdateSession> session;
            OleCheck(CoCreateInstance(CLSID_UpdateSession, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID_PPV_ARGS(&session)));
            ComPtr<IUpdateSearcher> searcher;
            OleCheck(session->CreateUpdateSearcher(&searcher));
            if (online) OleCheck(searcher->put_Online(*online ? VARIANT_TRUE : VARIANT_FALSE));
            ComPtr<ISearchResult> result;
            OleCheck(searcher->Search(TBstr(criteria).Get(), &result));
            ComPtr<IUpdateCollection> updates;
            OleCheck(result->get_Updates(&updates));
            CollectTitles(*updates.Get(), search.Titles);
        } catch (const EEngineError& error) {
            search.Error = error.Message();
        }
        return search;
    }
};

IUpdateAgent*& CurrentAgent() {
    static TWindowsUpdateAgent real;
    static IUpdateAgent* current = &real;
    return current;
}

std::wstring SoftwareCriteria(bool installed) {
    return std::wstring(L"IsInstalled = ") + (installed ? L"1" : L"0") + L" and Type='Software'";
}

}  // namespace

IUpdateAgent& UpdateAgent() { return *CurrentAgent(); }

void SetUpdateAgent(IUpdateAgent* agent) {
    static IUpdateAgent* const real = CurrentAgent();
    CurrentAgent() = agent ? agent : real;
}

TUpdateState IsUpdateInstalled(const std::wstring& text, std::wstring& error) {
    TUpdateSearch search = UpdateAgent().Search(SoftwareCriteria(true), false);
    for (const std::wstring& title : search.Titles)
        if (title.find(text) != std::wstring::npos) return TUpdateState::Installed;
    error = search.Error;
    return error.empty() ? TUpdateState::NotInstalled : TUpdateState::SearchFailed;
}

TUpdateSearch ListAvailableUpdates() { return UpdateAgent().Search(SoftwareCriteria(false), std::nullopt); }

}  // namespace kf
