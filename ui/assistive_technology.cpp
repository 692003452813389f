#include "ui/assistive_technology.h"

#include "ui/widgets/accessible.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

constexpr char HiddenProperty[] = "larvantoHiddenFromAssistiveTechnology";

// A box with its text and caret, nothing on screen and nothing to act on.
class HiddenBoxAccessible
    : public AccessibleWidgetWith<QAccessibleTextInterface, QAccessible::TextInterface> {
public:
    explicit HiddenBoxAccessible(QLineEdit* box)
        : AccessibleWidgetWith(box, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        state.focusable = false;
        state.focused = false;
        return state;
    }

    QString text(int startOffset, int endOffset) const override {
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* hiddenBoxAccessible(const QString& /*className*/, QObject* object) {
    auto* box = qobject_cast<QLineEdit*>(object);
    if (box && box->property(HiddenProperty).toBool())
        return new HiddenBoxAccessible(box);
    return nullptr;
}

} // namespace

void hideFromAssistiveTechnology(QLineEdit* box) {
    installAccessibleFactory<hiddenBoxAccessible>();
    box->setProperty(HiddenProperty, true);
    box->setFocusPolicy(Qt::NoFocus);
}
