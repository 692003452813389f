#include "ui/fore_color.h"

#include "ui/widgets/color.h"

#include <QPalette>
#include <QWidget>

int ForeColor(const QWidget* control)
{
    const QColor c = control->palette().color(QPalette::Text);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

void setForeColor(QWidget* control, int color)
{
    QPalette palette = control->palette();
    const QColor c = colorFromRgb24(color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, c);
        palette.setColor(group, QPalette::WindowText, c);
        palette.setColor(group, QPalette::ButtonText, c);
    }
    control->setPalette(palette);
}

void setBackColor(QWidget* control, int color)
{
    QPalette palette = control->palette();
    const QColor c = colorFromRgb24(color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, c);
        palette.setColor(group, QPalette::Window, c);
        palette.setColor(group, QPalette::Button, c);
    }
    control->setPalette(palette);
}

void setGroundColor(QWidget* control, int color)
{
    QPalette palette = control->palette();
    const QColor c = colorFromRgb24(color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, c);
    control->setPalette(palette);
}
