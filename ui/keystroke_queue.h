#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// Types text into a control of one window, later: each character is a posted event, so send()
// returns at once and the keys arrive after the running handler returns, in the order they were
// queued, across calls.
class KeystrokeQueue : public QObject {
public:
    explicit KeystrokeQueue(QWidget* window);

    // Each key goes to target, whatever holds the focus when the key comes up; a target that is
    // gone by then gets nothing.
    void send(const QString& text, QWidget* target);

    // Drops every character still waiting.
    void clear();

    int pending() const { return m_pending; }

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void type(QChar character, QWidget* target);

    int m_pending = 0;
    unsigned m_generation = 0;
};
