#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QWidget>

// A progress bar with its colours as 24-bit values (red in the low byte) and its maximum as text.
// The value is kept as set, even past either end; only the painting clamps it to [0, max].
class ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString max READ max WRITE setMax)
    Q_PROPERTY(int barcolor READ barcolor WRITE setBarcolor)
    Q_PROPERTY(int valuecolor READ valuecolor WRITE setValuecolor)
    Q_PROPERTY(int backcolor READ backcolor WRITE setBackcolor)
    Q_PROPERTY(QFont valuefont READ valuefont WRITE setValuefont)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // The bar is full at this number; text that is no positive whole number leaves it empty.
    QString max() const { return max_; }
    void setMax(const QString& max);

    int barcolor() const { return barcolor_; }
    void setBarcolor(int rgb24);
    int valuecolor() const { return valuecolor_; }
    void setValuecolor(int rgb24);
    int backcolor() const { return backcolor_; }
    void setBackcolor(int rgb24);
    QFont valuefont() const { return valuefont_; }
    void setValuefont(const QFont& font);

    int value() const { return value_; }
    void setValue(int value);

    // The number max holds, 0 when it holds no positive whole number; and the value as painted,
    // within [0, that number]. Assistive technology reads these.
    int fullValue() const;
    int shownValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The filled share of the bar, in [0, 1].
    double fraction() const;
    // Where painting changes when the value moves from one value to another.
    QRegion changedBetween(int from, int to) const;
    QRect trough() const;
    int filledWidth(int value) const;
    QRect percentageRect() const;
    const QStaticText& percentageText(int percent);
    void scheduleRepaint();
    void repaintChange();

    QString max_ = QStringLiteral("100");
    int barcolor_ = 0;
    int valuecolor_ = 0xFF0000;
    int backcolor_ = 0xFFFFFF;
    QFont valuefont_;
    int value_ = 0;

    // The value the last repaint was asked for, when, and the repaint waiting for its turn.
    int requestedValue_ = 0;
    QElapsedTimer sinceRepaint_;
    QBasicTimer repaintDue_;

    // Laid out once: the bar repaints its percentage at every tick.
    mutable QRect percentageRect_;
    QHash<int, QStaticText> percentageTexts_;
};
