// The errors of failed calls on COM and .NET objects, from the error
// information a fake object leaves for the thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/platform/ClrException.h"

namespace kf {
namespace {

constexpr IID kClrExceptionInterface = {0xB36B5C63, 0x42EF, 0x38BC, {0xA0, 0x7E, 0x0B, 0x34, 0xC9, 0x8F, 0x16, 0x4A}};

// Error information that may also be a .NET exception object (_Exception,
// reached through its automation interface) with a message and an inner
// exception.
class TFakeError : public IErrorInfo, public IDispatch {
public:
    std::wstring Description, Source;
    bool Clr = false;
    std::wstring Message;
    TFakeError* Inner = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IErrorInfo)
            *object = static_cast<IErrorInfo*>(this);
        else if (Clr && (id == kClrExceptionInterface || id == IID_IDispatch))
            *object = static_cast<IDispatch*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        return S_OK;
    }
    // Lives on the test's stack.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override { return *guid = GUID_NULL, S_OK; }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* text) override { return *text = SysAllocString(Source.c_str()), S_OK; }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* text) override {
        return *text = SysAllocString(Description.c_str()), S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* text) override { return *text = SysAllocString(L"kf.hlp"), S_OK; }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override { return *context = 7, S_OK; }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override {
        const std::wstring name = names[0];
        if (name == L"Message") return *id = 1, S_OK;
        if (name == L"InnerException") return *id = 2, S_OK;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override {
        VariantInit(result);
        if (id == 1) {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocString(Message.c_str());
        } else if (Inner) {
            result->vt = VT_DISPATCH;
            result->pdispVal = static_cast<IDispatch*>(Inner);
        }
        return S_OK;
    }
};

struct TRaised {
    std::wstring Kind, Message;
    HRESULT Code = S_OK;
};

TRaised Raise(TFakeError* info, HRESULT result) {
    SetErrorInfo(0, info);
    try {
        OleCheck(result);
    } catch (const EClrException& error) {
        return {L"clr", error.Message(), error.ErrorCode()};
    } catch (const EOleException& error) {
        return {L"ole " + error.Source() + L" " + error.HelpFile(), error.Message(), error.ErrorCode()};
    } catch (const EOleSysError& error) {
        return {L"system", error.Message(), error.ErrorCode()};
    }
    return {};
}

TEST(ClrException, TheErrorCarriesTheObjectsOwnText) {
    constexpr HRESULT kFailed = E_FAIL, kInvocation = static_cast<HRESULT>(0x80131604),
                      kUnloaded = static_cast<HRESULT>(0x80131014);
    TFakeError inner;
    inner.Clr = true;
    inner.Message = L"The file is locked.";
    const struct {
        const wchar_t* Name;
        bool Info, Clr, WithInner;
        HRESULT Code;
        TRaised Expected;
    } cases[] = {
        {L"no error information", false, false, false, kFailed, {L"system", L"", kFailed}},
        {L"a description", true, false, false, kFailed, {L"ole KfObject kf.hlp", L"It failed.", kFailed}},
        {L".NET exception", true, true, false, kFailed, {L"clr", L"Outer message.", kFailed}},
        {L"invocation: the inner message",
         true,
         true,
         true,
         kInvocation,
         {L"clr", L"The file is locked.", kInvocation}},
        {L"invocation without an inner one", true, true, false, kInvocation, {L"clr", L"Outer message.", kInvocation}},
        {L"an unloaded domain", true, true, false, kUnloaded, {L"ole KfObject kf.hlp", L"It failed.", kUnloaded}},
    };
    for (const auto& c : cases) {
        TFakeError error;
        error.Description = L"It failed.";
        error.Source = L"KfObject";
        error.Clr = c.Clr;
        error.Message = L"Outer message.";
        error.Inner = c.WithInner ? &inner : nullptr;
        TRaised raised = Raise(c.Info ? &error : nullptr, c.Code);
        EXPECT_EQ(raised.Kind, c.Expected.Kind) << c.Name;
        // Without error information the system's text stands.
        EXPECT_EQ(raised.Message, c.Info ? c.Expected.Message : SystemErrorText(unsigned(c.Code))) << c.Name;
        EXPECT_EQ(raised.Code, c.Expected.Code) << c.Name;
    }
}

}  // namespace
}  // namespace kf
