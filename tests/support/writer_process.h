#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// Another process with the directory file open for writing (tests/support/directory_writer): it
// runs SQL when told, and either quits, rolling back what it has not committed, or is killed, as
// a crash leaves it: a hot journal, or a -wal nobody checkpointed.
class WriterProcess {
public:
    WriterProcess() = default;
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool start(const QString& path);
    // Runs the SQL and waits for its answer: "ok" or "error CODE MESSAGE"; "no answer" when none
    // comes within the timeout.
    QString run(const QString& sql, int timeoutMs = 10000);
    // Sends the SQL without waiting; answer() then reads its answer.
    void send(const QString& sql);
    QString answer(int timeoutMs = 10000);

    void quit();
    void crash();

private:
    QProcess process_;
};
