#pragma once
// Whether the setup runs inside Microsoft Virtual PC or VMware. Each test
// talks to the hypervisor's guest interface, which faults everywhere else;
// the fault is absorbed and means "no".
namespace kf {

bool IsRunningInVirtualPC();
// 1 inside VMware, else 0.
int IsRunningInVMware();

}  // namespace kf
