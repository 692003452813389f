#pragma once

class QWidget;

// Keeps a widget that no one ever sees away from screen readers: it reads as neither showing nor
// focusable. Call it before assistive technology first asks for the widget.
void hideFromAssistiveTechnology(QWidget* widget);
