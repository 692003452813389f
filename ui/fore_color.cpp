#include "ui/fore_color.h"

#include "ui/widgets/color.h"

#include <QPalette>
#include <QWidget>

#include <initializer_list>

namespace {

// The same colour in every state, so a locked or inactive control looks like an active one.
void paint(QWidget* control, std::initializer_list<QPalette::ColorRole> roles, int color) {
    QPalette palette = control->palette();
    const QColor c = colorFromRgb24(color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : roles)
            palette.setColor(group, role, c);
    }
    control->setPalette(palette);
}

} // namespace

int ForeColor(const QWidget* control) {
    const QColor c = control->palette().color(QPalette::Text);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void setForeColor(QWidget* control, int color) {
    paint(control, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, color);
}

void setBackColor(QWidget* control, int color) {
    paint(control, {QPalette::Base, QPalette::Window, QPalette::Button}, color);
}

void setGroundColor(QWidget* control, int color) {
    paint(control, {QPalette::Window}, color);
}
