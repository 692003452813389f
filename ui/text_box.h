#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QLineEdit>

// The window's text box. Two things set it apart from a plain QLineEdit:
// - a text that code writes shows from its start, where QLineEdit leaves the caret at the end and
//   so shows the tail of a text longer than the box; a selection that code sets is kept as set,
//   with the caret at its start, so that the start stays in view too;
// - a locked (read-only) box that has the focus shows a blinking caret, which QLineEdit draws only
//   in an editable box.
// Code writes through setText and setSelection below, which hide QLineEdit's own: the window holds
// its boxes as TextBox pointers for that reason. What the user does (typing, clicking, selecting)
// goes through QLineEdit and moves the caret as in any line edit.
class TextBox : public QLineEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setSelection(int start, int length);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void scrollHome();
    QRect textArea() const;
    bool textFits() const;

    bool ownsCaret() const;
    void restartCaret();
    void stopCaret();
    QRectF caretRect() const;
    void captureUnderCaret();

    // The last paint left the view scrolled away from the start, as far as can be told.
    bool m_mayBeScrolled = false;

    QBasicTimer m_blink;
    bool m_caretOn = false;
    // Where the caret was drawn last, the pixels it covers within the text area, and those pixels
    // without it (null until the first blink after a paint takes them).
    QRectF m_caret;
    QRect m_caretColumn;
    QImage m_underCaret;
    bool m_capturing = false;
};
