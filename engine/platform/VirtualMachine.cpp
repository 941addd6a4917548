#include "engine/platform/VirtualMachine.h"

#include <windows.h>

#include <cstring>
#include <type_traits>

namespace kf {

namespace {

enum class TProbe { None, VirtualPC, VMware };

// The probe this thread is running; the handler absorbs only its fault.
static_assert(std::is_trivially_destructible_v<TProbe>);
thread_local TProbe runningProbe = TProbe::None;

constexpr unsigned char kVirtualPCCall[] = {0x0F, 0x3F, 0x07, 0x0B};
constexpr unsigned char kInPort = 0xED;  // in eax, dx
constexpr unsigned kVMwareMagic = 0x564D5868;  // "VMXh"

#if defined(__x86_64__)
#define KF_IP(context) (context)->Rip
#define KF_BX(context) (context)->Rbx
#else
#define KF_IP(context) (context)->Eip
#define KF_BX(context) (context)->Ebx
#endif

// Resumes after the faulting instruction of this thread's probe; any other
// exception goes on to the handlers after this one. For Virtual PC, EBX then
// reads FFFFFFFF.
LONG CALLBACK AbsorbProbeFault(EXCEPTION_POINTERS* info) {
    DWORD code = info->ExceptionRecord->ExceptionCode;
    if (runningProbe == TProbe::None || (code != EXCEPTION_ILLEGAL_INSTRUCTION && code != EXCEPTION_PRIV_INSTRUCTION))
        return EXCEPTION_CONTINUE_SEARCH;
    const auto* at = static_cast<const unsigned char*>(info->ExceptionRecord->ExceptionAddress);
    CONTEXT* context = info->ContextRecord;
    if (runningProbe == TProbe::VirtualPC && std::memcmp(at, kVirtualPCCall, sizeof kVirtualPCCall) == 0) {
        KF_BX(context) = 0xFFFFFFFF;
        KF_IP(context) += sizeof kVirtualPCCall;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (runningProbe == TProbe::VMware && *at == kInPort) {
        KF_IP(context) += 1;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// Runs Probe with the handler installed for its duration only.
template <typename Fn>
unsigned RunProbe(TProbe kind, Fn probe) {
    PVOID handler = AddVectoredExceptionHandler(1, AbsorbProbeFault);
    runningProbe = kind;
    unsigned result = probe();
    runningProbe = TProbe::None;
    RemoveVectoredExceptionHandler(handler);
    return result;
}

}  // namespace

bool IsRunningInVirtualPC() {
    unsigned ebx = RunProbe(TProbe::VirtualPC, [] {
        unsigned eax = 1, ebx = 0;
        asm volatile(".byte 0x0F, 0x3F, 0x07, 0x0B" : "+a"(eax), "+b"(ebx) : : "memory");
        return ebx;
    });
    return ebx == 0;
}

int IsRunningInVMware() {
    unsigned ebx = RunProbe(TProbe::VMware, [] {
        unsigned eax = kVMwareMagic, ebx = 0, ecx = 10, edx = 0x5658;  // command 10: version; port "VX"
        asm volatile("inl %%dx, %%eax" : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx) : : "memory");
        return ebx;
    });
    return ebx == kVMwareMagic ? 1 : 0;
}

}  // namespace kf
