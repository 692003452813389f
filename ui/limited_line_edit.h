#pragma once

#include "ui/text_box.h"

// A line edit whose user input (typing, paste, drop, middle-click) stops at a number of
// characters, while text set from code is kept whole. QLineEdit::setMaxLength would also cut
// setText, which must never happen here.
class LimitedLineEdit : public TextBox {
public:
    explicit LimitedLineEdit(int typedLimit, QWidget* parent = nullptr);

    int typedLimit() const { return m_limit; }

    // Free-form text that only the owner reads and writes.
    QString Tag;

    // Inserts as much of the text at the caret as the limit allows.
    void insertLimited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int room() const;

    int m_limit;
};
