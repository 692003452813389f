#include "suites.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runColorTests(argc, argv);
    failures += runProgressBarTests(argc, argv);
    failures += runPictureTests(argc, argv);
    failures += runCaptionFrameTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
