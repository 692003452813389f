#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxAnswerer& answerer() {
    static MessageBoxAnswerer instance;
    return instance;
}

int showBox(const MessageBoxCall& call) {
    const bool yesNo = (call.style & 0x0F) == MsgStyle::YesNo;
    const bool question = (call.style & 0x70) == MsgStyle::Question;

    QMessageBox box(question ? QMessageBox::Question : QMessageBox::NoIcon, call.title, call.text,
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MsgBox"));
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return MsgAnswer::Yes;
    if (answer == QMessageBox::No)
        return MsgAnswer::No;
    // Closing a Yes/No box from its title bar counts as No.
    return yesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

} // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    const MessageBoxCall call{
        prompt, title.isEmpty() ? QString::fromUtf16(ApplicationTitle) : title, style};
    if (answerer())
        return answerer()(call);
    return showBox(call);
}

void setMessageBoxAnswerer(MessageBoxAnswerer next) {
    answerer() = std::move(next);
}
