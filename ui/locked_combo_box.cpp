#include "ui/locked_combo_box.h"

#include "ui/widgets/accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

class LockedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit LockedComboBoxAccessible(LockedComboBox* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(which);
    }

    // The entries, as Qt's own list offers them: its drop-down view.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == list()->view() ? 0 : -1;
    }

private:
    LockedComboBox* list() const { return static_cast<LockedComboBox*>(widget()); }
};

} // namespace

LockedComboBox::LockedComboBox(QWidget* parent) : QComboBox(parent) {
    useAccessible<LockedComboBox, LockedComboBoxAccessible>();
}

void LockedComboBox::showPopup() {
    if (!m_locked)
        QComboBox::showPopup();
}

void LockedComboBox::keyPressEvent(QKeyEvent* event) {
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

void LockedComboBox::wheelEvent(QWheelEvent* event) {
    if (m_locked)
        event->accept();
    else
        QComboBox::wheelEvent(event);
}

void LockedComboBox::mousePressEvent(QMouseEvent* event) {
    if (m_locked) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void LockedComboBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionFrame field;
    field.initFrom(this);
    field.rect = rect();
    field.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &field, this);
    field.midLineWidth = 0;
    field.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &field, &painter, this);

    const int frame = field.lineWidth;
    const int arrowSide = height() - 2 * frame;
    const QRect arrow(width() - frame - arrowSide, frame, arrowSide, arrowSide);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = arrow.adjusted(arrowSide / 4, arrowSide / 4, -arrowSide / 4, -arrowSide / 4);
    arrowOption.palette.setColor(QPalette::ButtonText, palette().color(QPalette::Text));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);

    const QRect textArea = rect().adjusted(frame + 3, frame, -(frame + arrowSide), -frame);
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, currentText());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textArea.adjusted(-2, 2, 0, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
