// The paths removed when SIGINT, SIGTERM or SIGHUP ends the program. The handler may only call
// what is safe in a signal handler: the paths wait in fixed slots as encoded bytes, are removed
// with unlink/rmdir, and the signal is raised again with its default action.
#include "signal_cleanup.h"

#include <QFile>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#include <signal.h>
#include <unistd.h>

namespace io {

namespace {

struct Slot {
    std::atomic<bool> used{false};
    char path[4096] = {};
};

std::array<Slot, 64> g_slots;
std::mutex g_mutex; // registration only; the handler reads the slots without it

extern "C" void removeAndResignal(int sig)
{
    for (Slot& s : g_slots) {
        if (!s.used.load(std::memory_order_acquire))
            continue;
        if (::unlink(s.path) != 0)
            ::rmdir(s.path);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

void removeOnSignal(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof(Slot::path)))
        return;
    const std::lock_guard lock(g_mutex);
    for (Slot& s : g_slots) {
        if (s.used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(s.path, bytes.constData(), size_t(bytes.size()) + 1);
        s.used.store(true, std::memory_order_release);
        return;
    }
    // every slot taken (64 outputs at once): this one is left to the next run's clearing
}

void forgetOnSignal(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const std::lock_guard lock(g_mutex);
    for (Slot& s : g_slots) {
        if (s.used.load(std::memory_order_relaxed) && bytes == s.path) {
            s.used.store(false, std::memory_order_release);
            return;
        }
    }
}

void installSignalCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old { };
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
                continue;
            struct sigaction sa { };
            sa.sa_handler = removeAndResignal;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

} // namespace io
