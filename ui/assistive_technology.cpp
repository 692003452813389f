#include "ui/assistive_technology.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char HiddenProperty[] = "larvantoHiddenFromAssistiveTechnology";

class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        state.focusable = false;
        state.focused = false;
        return state;
    }
};

QAccessibleInterface* hiddenAccessible(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(HiddenProperty).toBool())
        return new HiddenAccessible(widget);
    return nullptr;
}

} // namespace

void hideFromAssistiveTechnology(QWidget* widget) {
    static const bool installed = (QAccessible::installFactory(hiddenAccessible), true);
    (void)installed;
    widget->setProperty(HiddenProperty, true);
    widget->setFocusPolicy(Qt::NoFocus);
}
