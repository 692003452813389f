#pragma once

#include <QString>

#include <functional>

// Message boxes with the classic style codes: buttons + icon, answers as numbers.
namespace MsgStyle {
constexpr int OkOnly = 0;
constexpr int YesNo = 4;
constexpr int Question = 32;
} // namespace MsgStyle

namespace MsgAnswer {
constexpr int Ok = 1;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgAnswer

// The title every box shows when the caller passes none.
inline constexpr char16_t ApplicationTitle[] = u"Larvanto";

// Shows a modal box and returns the answer's code. An empty title means the application title.
int MsgBox(const QString& prompt, int style = MsgStyle::OkOnly, const QString& title = QString());

struct MessageBoxCall {
    QString text;
    QString title;
    int style = 0;
};

// Seam for tests: while set, MsgBox shows nothing and returns what the answerer says.
using MessageBoxAnswerer = std::function<int(const MessageBoxCall&)>;
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);
