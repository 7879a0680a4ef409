#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A private Xvfb server for the life of the object. When it is up, DISPLAY
// names it and Qt is pointed at its xcb platform; when it cannot be started,
// `failure` says why and the environment is left alone.
class XvfbServer {
public:
    XvfbServer() {
        int ready[2];
        if (pipe(ready) != 0) {
            failure = QStringLiteral("pipe() failed");
            return;
        }
        pid = fork();
        if (pid == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const QByteArray fd = QByteArray::number(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (pid < 0) {
            close(ready[0]);
            failure = QStringLiteral("fork() failed");
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        QByteArray number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.isEmpty()) {
            waitpid(pid, nullptr, 0);
            pid = -1;
            failure = QStringLiteral("no X server could be started (is Xvfb installed?)");
            return;
        }
        setenv("DISPLAY", (":" + number).constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~XvfbServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    QString failure;

private:
    pid_t pid = -1;
};
