#include "ui/limited_line_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

// Pasted text lands on one line, as QLineEdit itself does with it.
QString singleLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}

} // namespace

LimitedLineEdit::LimitedLineEdit(int typedLimit, QWidget* parent)
    : TextBox(parent), m_limit(typedLimit) {}

int LimitedLineEdit::room() const {
    const int kept = int(text().size()) - int(selectedText().size());
    return std::max(0, m_limit - kept);
}

void LimitedLineEdit::insertLimited(const QString& text) {
    if (isReadOnly())
        return;
    insert(singleLine(text).left(room()));
}

void LimitedLineEdit::keyPressEvent(QKeyEvent* event) {
    // Whatever QLineEdit would insert counts: surrogate pairs and format characters such as the
    // zero-width joiner too, not only what QChar calls printable.
    const QString typed = event->text();
    const auto modifiers =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool insertsText = modifiers == Qt::NoModifier && !typed.isEmpty() &&
                             typed.at(0).category() != QChar::Other_Control;
    if (insertsText) {
        // Typed here directly: QLineEdit would first try the key against every editing key
        // binding, which costs more than the insertion itself.
        if (isReadOnly()) {
            event->ignore();
            return;
        }
        if (typed.size() <= room())
            insert(typed);
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste) {
        insertLimited(QApplication::clipboard()->text(QClipboard::Clipboard));
        event->accept();
        return;
    }
    TextBox::keyPressEvent(event);
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard Paste entry would bypass the limit: route it through insertLimited. Qt names
    // the entry only by its (translated) caption.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(pasteCaption)) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                insertLimited(QApplication::clipboard()->text(QClipboard::Clipboard));
            });
        }
    }
    menu->popup(event->globalPos());
}

void LimitedLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            setCursorPosition(cursorPositionAt(event->position().toPoint()));
            insertLimited(QApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    TextBox::mouseReleaseEvent(event);
}

void LimitedLineEdit::dropEvent(QDropEvent* event) {
    if (isReadOnly() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    deselect();
    insertLimited(event->mimeData()->text());
    event->acceptProposedAction();
}

void LimitedLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && event->commitString().size() > room() &&
        !isReadOnly()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(event->commitString().left(room()), event->replacementStart(),
                            event->replacementLength());
        TextBox::inputMethodEvent(&cut);
        return;
    }
    TextBox::inputMethodEvent(event);
}
