#pragma once

// Memory that runs out, for real: the process's address space limited (as `ulimit -v` does)
// to what it uses now plus a margin, for the life of the object; the old limit comes back
// after. The address sanitizer reserves terabytes of address space, so under it no limit is
// set and Works() says so.

#include <fstream>
#include <string>
#include <sys/resource.h>

namespace memorylimit {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif
#else
inline constexpr bool Sanitized = false;
#endif

// The bytes of address space the process holds now (VmSize).
inline long long AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        long long kilobytes = 0;
        if (key == "VmSize:" && status >> kilobytes)
            return kilobytes * 1024;
    }
    return 0;
}

class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(long long margin_bytes) {
        getrlimit(RLIMIT_AS, &FSaved);
        if (Sanitized)
            return;
        rlimit limited = FSaved;
        limited.rlim_cur = rlim_t(AddressSpaceInUse() + margin_bytes);
        FSet = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &FSaved); }
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

    bool Works() const { return FSet; }

private:
    rlimit FSaved{};
    bool FSet = false;
};

} // namespace memorylimit
