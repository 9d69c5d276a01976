/*
 * Turns SIGTERM and SIGINT into a quit of the event loop: the handler writes the signal's number
 * as one byte into a socket pair, and a notifier on the other end wakes the event loop, which
 * restores the default action, calls EngineCore::cancelAll() and exits.
 */
#include "VideoEditSignals.h"

#include "engine/core/EngineCore.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends stay -1 until the socket pair is made; a read end at 0 or above makes a second setup
// call return early.
int g_pipe[2] = {-1, -1};

// Only what is safe inside a signal handler: hand the number to the event loop.
void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

void handle(int number)
{
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal resume rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

void quitCleanlyOnSignals()
{
    auto* app = QCoreApplication::instance();
    if (!app || g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        unsigned char number = 0;
        if (::read(g_pipe[0], &number, 1) != 1)
            return;
        std::signal(number, SIG_DFL);   // a second one ends the program at once
        EngineCore::cancelAll();
        // SIGINT (2) exits with 130.
        QCoreApplication::exit(128 + number);
    });
    handle(SIGTERM);
    handle(SIGINT);
}
