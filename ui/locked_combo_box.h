#pragma once

#include <QComboBox>

// A drop-down list that can be locked: it keeps the focus and shows its item, but the user
// cannot open it or change the selection. Code can still change it.
// Assistive technology reads it by its accessible name, with its entry as the value; Qt on Linux
// would name a list after its current entry.
class LockedComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit LockedComboBox(QWidget* parent = nullptr);

    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }

    void showPopup() override;

protected:
    // Painted flat, as the boxes beside it are: a field in the palette's base colour with the
    // current text and a drop-down arrow, where the style would draw a shaded button.
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_locked = false;
};
