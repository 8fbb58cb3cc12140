#pragma once

#include <QString>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::test {

// While it lives, the calling thread is held to files' mode bits also when it
// runs as root (whose capabilities would otherwise read and write anything),
// so a file can be made unreadable or a folder read-only for real.
class ModeBitsApply {
public:
    ModeBitsApply() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ModeBitsApply() {
        if (lowered_)
            syscall(SYS_capset, &header_, saved_);
    }
    ModeBitsApply(const ModeBitsApply&) = delete;
    ModeBitsApply& operator=(const ModeBitsApply&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

inline bool setMode(const QString& path, mode_t mode) {
    return ::chmod(path.toLocal8Bit().constData(), mode) == 0;
}

} // namespace qm::test
