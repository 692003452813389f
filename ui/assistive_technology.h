#pragma once

class QLineEdit;

// Keeps a box that no one ever sees away from screen readers: it reads as neither showing nor
// focusable. Its text stays readable, since the box still reports its changes. Call it before
// assistive technology first asks for the box.
void hideFromAssistiveTechnology(QLineEdit* box);
