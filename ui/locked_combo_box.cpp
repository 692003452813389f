#include "ui/locked_combo_box.h"

#include <QKeyEvent>

void LockedComboBox::showPopup()
{
    if (!m_locked)
        QComboBox::showPopup();
}

void LockedComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!m_locked) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Navigation and the dialog's keys (Enter, Esc) pass on; whatever would select goes nowhere.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        event->accept();
    }
}

void LockedComboBox::wheelEvent(QWheelEvent* event)
{
    if (m_locked)
        event->accept();
    else
        QComboBox::wheelEvent(event);
}

void LockedComboBox::mousePressEvent(QMouseEvent* event)
{
    if (m_locked) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}
