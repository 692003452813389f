#include "window_fixture.h"

#include "directory_fixture.h"
#include "ui/frmMain.h"

#include <QTest>

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
    setMessageBoxAnswerer([this](const MessageBoxCall& call) {
        calls_.append(call);
        windowVisible_.append(form_ && form_->isVisible());
        return answer_;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    setMessageBoxAnswerer(nullptr);
}

ProgramFolder::ProgramFolder() {
    valid_ = dir_.isValid() && makeDirectoryFixture(DirectoryFixture::Good, directoryFile());
}

bool showActive(frmMain& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}
