#include "ui/keystroke_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

const QEvent::Type KeystrokeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class KeystrokeEvent : public QEvent {
public:
    KeystrokeEvent(QChar c, unsigned gen, QWidget* to)
        : QEvent(KeystrokeEventType), character(c), generation(gen), target(to) {}
    QChar character;
    unsigned generation;
    QPointer<QWidget> target;
};

int keyCodeFor(QChar c) {
    const QChar upper = c.toUpper();
    if ((upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9') || upper == u' ')
        return upper.unicode();
    return Qt::Key_unknown;
}

} // namespace

KeystrokeQueue::KeystrokeQueue(QWidget* window) : QObject(window) {}

void KeystrokeQueue::send(const QString& text, QWidget* target) {
    for (const QChar c : text) {
        ++m_pending;
        QCoreApplication::postEvent(this, new KeystrokeEvent(c, m_generation, target));
    }
}

void KeystrokeQueue::clear() {
    ++m_generation;
    m_pending = 0;
}

void KeystrokeQueue::customEvent(QEvent* event) {
    if (event->type() != KeystrokeEventType)
        return;
    const auto* keystroke = static_cast<KeystrokeEvent*>(event);
    if (keystroke->generation != m_generation)
        return;
    --m_pending;
    if (QWidget* target = keystroke->target.data())
        type(keystroke->character, target);
}

void KeystrokeQueue::type(QChar character, QWidget* target) {
    const int key = keyCodeFor(character);
    const QString text(character);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // Qt tries a key press sent from code against every shortcut first; a plain character is
    // none, so the try is cut short (eventFilter below).
    target->installEventFilter(this);
    QCoreApplication::sendEvent(target, &press);
    target->removeEventFilter(this);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

bool KeystrokeQueue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
