// The JavaScript half of the osascript stand-in: runs a program's run(argv) in a JavaScript engine
// whose one global of ours is a stub Application("Safari") over Chromium. The program reaches no file
// and no process: only the stub does, in the state folder that TANDREL_STANDIN_STATE names.
#include "SafariHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.mid(0, 3) != QStringList { u"-l"_s, u"JavaScript"_s, u"-"_s }) {
        std::fputs("execution error: The stand-in runs only \"-l JavaScript -\". (-2741)\n", stderr);
        return 1;
    }
    const QString folder = qEnvironmentVariable("TANDREL_STANDIN_STATE");
    // Runs may overlap: each holds the state folder's lock from its first read to its last write.
    const int lock = ::open(QFile::encodeName(folder + u"/state.lock"_s).constData(), O_CREAT | O_RDWR, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        std::fputs("execution error: The stand-in's state folder cannot be locked.\n", stderr);
        return 1;
    }

    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const QString program = QString::fromUtf8(input.readAll());

    SafariHost host(folder);
    host.log(u"run"_s);
    // As an interpreter that quotes the program in its error: 1000 characters of it from the last
    // place that holds the option's text, more than the runner shows of an error.
    if (const QJSValue echoed = host.option(u"echo-program"_s); !echoed.isUndefined()) {
        const qsizetype from = std::max<qsizetype>(0, program.lastIndexOf(echoed.toString()));
        std::fprintf(stderr, "execution error: %s\n", program.mid(from, 1000).toUtf8().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    QJSEngine engine;
    QJSEngine::setObjectOwnership(&host, QJSEngine::CppOwnership);
    QFile stubFile(u":/standin/SafariStub.js"_s);
    stubFile.open(QIODevice::ReadOnly);
    const QJSValue stub = engine.evaluate(QString::fromUtf8(stubFile.readAll()), u"SafariStub.js"_s);
    engine.globalObject().setProperty(u"Application"_s, stub.call({ engine.newQObject(&host) }));

    QJSValue result = engine.evaluate(program, u"program"_s);
    if (!result.isError()) {
        const QStringList argvList = arguments.mid(3);
        QJSValue argvArray = engine.newArray(uint(argvList.size()));
        for (int i = 0; i < argvList.size(); ++i)
            argvArray.setProperty(quint32(i), argvList[i]);
        result = engine.globalObject().property(u"run"_s).call({ argvArray });
    }
    int status = 0;
    if (result.isError()) {
        std::fprintf(stderr, "execution error: %s\n", result.property(u"message"_s).toString().toUtf8().constData());
        status = 1;
    } else if (!result.isUndefined()) {
        std::fprintf(stdout, "%s\n", result.toString().toUtf8().constData());
    }
    // A stand-in of a test: the engine's teardown is no part of what it checks.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
