#include "app/config/program_dir.h"

#include <unistd.h>

#include <vector>

namespace tavik {

std::string programDirectory() {
    // readlink does not say how long the name is; grow the buffer until the name fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        if (static_cast<std::size_t>(n) < buf.size()) {
            const std::string exe(buf.data(), static_cast<std::size_t>(n));
            const std::size_t slash = exe.rfind('/');
            return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace tavik
