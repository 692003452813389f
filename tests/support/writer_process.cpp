#include "writer_process.h"

#include <QDeadlineTimer>

WriterProcess::~WriterProcess() {
    if (process_.state() != QProcess::NotRunning)
        crash();
}

bool WriterProcess::start(const QString& path) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(LARVANTO_DIRECTORY_WRITER), {path});
    return process_.waitForStarted(10000);
}

QString WriterProcess::run(const QString& sql, int timeoutMs) {
    send(sql);
    return answer(timeoutMs);
}

void WriterProcess::send(const QString& sql) {
    process_.write(sql.toUtf8() + '\n');
    process_.waitForBytesWritten(10000);
}

QString WriterProcess::answer(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime())))
            return QStringLiteral("no answer");
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

void WriterProcess::quit() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(10000))
        crash();
}

void WriterProcess::crash() {
    process_.kill();
    process_.waitForFinished(10000);
}
