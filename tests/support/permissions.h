#pragma once
// Root passes over permission bits; tests that need a refusal give up that right on the
// calling thread, as a standard user has none.

#include <QtGlobal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zarvo::test {

enum class Override { Off, On, OffForGood };

// Switches the thread's right to pass over permission bits. Off keeps it in the permitted set,
// so that On can bring it back; OffForGood removes it altogether.
inline bool setPermissionOverride(Override mode)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        const quint32 bit = 1u << (cap % 32);
        auto &set = data[cap / 32];
        if (mode == Override::On) {
            set.effective |= set.permitted & bit;
            continue;
        }
        set.effective &= ~bit;
        if (mode == Override::OffForGood) {
            set.permitted &= ~bit;
            set.inheritable &= ~bit;
        }
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace zarvo::test
