#pragma once

#include "ui/message_box.h"

#include <QList>
#include <QTemporaryDir>

#include <optional>

class frmMain;

// Every message box the program asks for, answered without showing anything.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = MsgAnswer::Ok);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void setAnswer(int answer) { answer_ = answer; }
    // While set, each call also notes whether this window was on screen when the box came up.
    void watchWindow(const frmMain* form) { form_ = form; }

    const QList<MessageBoxCall>& calls() const { return calls_; }
    const QList<bool>& windowVisibleAtCall() const { return windowVisible_; }

private:
    int answer_;
    const frmMain* form_ = nullptr;
    QList<MessageBoxCall> calls_;
    QList<bool> windowVisible_;
};

// A program folder in a temporary directory, holding a small good directory file.
class ProgramFolder {
public:
    ProgramFolder();
    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString directoryFile() const { return dir_.filePath(QStringLiteral("Comuni.mdb")); }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// Shows the window and waits until it is the active one, so that focus and shortcuts work.
bool showActive(frmMain& form);
