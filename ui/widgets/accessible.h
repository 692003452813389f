#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QString>

// What assistive technology reads of a widget that offers one interface beyond
// QAccessibleWidget's own (text, value ...): Qt finds it through interface_cast.
template <typename Interface, QAccessible::InterfaceType Type>
class AccessibleWidgetWith : public QAccessibleWidget, public Interface {
public:
    AccessibleWidgetWith(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == Type)
            return static_cast<Interface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

// Qt asks the factories before it makes an interface of its own, once for each class from the
// object's own up. This one is installed at the first call; later calls change nothing, so each
// widget may call it from its constructor, before assistive technology first asks for it.
template <QAccessible::InterfaceFactory Factory> void installAccessibleFactory() {
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}

// Objects of class Widget read as Accessible.
template <typename Widget, typename Accessible>
QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String(Widget::staticMetaObject.className()))
        return new Accessible(static_cast<Widget*>(object));
    return nullptr;
}

template <typename Widget, typename Accessible> void useAccessible() {
    installAccessibleFactory<accessibleFor<Widget, Accessible>>();
}
