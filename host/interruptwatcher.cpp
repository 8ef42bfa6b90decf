/*
 * Catches SIGINT with a handler that only writes to a non-blocking pipe, then emits interrupted
 * from the event loop once the read end is readable.
 */
#include "interruptwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end is global because the static handler has no object; only the latest watcher
// receives interrupts.
volatile sig_atomic_t writeEnd = -1;

} // namespace

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent)
{
    // If no pipe can be made, nothing is watched and SIGINT keeps its earlier handling.
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::drainPipe);

    struct sigaction action = {};
    action.sa_handler = &InterruptWatcher::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

InterruptWatcher::~InterruptWatcher()
{
    if (!isWatching())
        return;
    // The default handler is restored before the pipe closes, so no signal writes to a closed
    // descriptor.
    signal(SIGINT, SIG_DFL);
    writeEnd = -1;
    close(m_pipe[0]);
    close(m_pipe[1]);
}

bool InterruptWatcher::isWatching() const
{
    return m_notifier != nullptr;
}

void InterruptWatcher::handleSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    if (writeEnd >= 0) {
        // A full pipe already holds a pending interrupt.
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

void InterruptWatcher::drainPipe()
{
    char bytes[16];
    // Reading continues until the pipe is empty, so several presses since the last drain emit
    // interrupted once.
    while (read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit interrupted();
}
