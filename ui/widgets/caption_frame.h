#pragma once

#include <QGroupBox>

// A frame drawn as a classic group frame: an etched border whose top line runs through the middle
// of the caption, and the caption on it a few pixels in from the left edge, on the frame's ground.
// (Qt's own styles put the caption above the line, flush left.)
class CaptionFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit CaptionFrame(const QString& title, QWidget* parent = nullptr);

    // Where the caption and the top line lie, in the frame's coordinates.
    QRect captionRect() const;
    int topLineY() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
