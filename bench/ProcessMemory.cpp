#include "ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int64_t kBytesPerKiB = 1024;

// A "Name:   1234 kB" line of /proc/self/status.
int64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) != 0)
            continue;
        std::istringstream value(line.substr(field.size() + 1));
        int64_t kib = -1;
        value >> kib;
        return kib < 0 ? -1 : kib * kBytesPerKiB;
    }
    return -1;
}

} // namespace

int64_t ResidentBytes() {
    return StatusBytes("VmRSS");
}

int64_t PeakResidentBytes() {
    return StatusBytes("VmHWM");
}

bool ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5"; // 5: reset the peak resident set size
    clearRefs.flush();
    return bool(clearRefs);
}
