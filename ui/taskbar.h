#pragma once

class QWidget;

// Asks the window manager to show no task-bar button for the window. Call it after the native
// window exists and before it is first mapped. Does nothing off X11.
void keepOffTaskBar(QWidget* window);
