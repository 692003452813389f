#include "ui/text_box.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

const QString LongText = QStringLiteral("Peschiera del Garda - Via Del Pinguino 21");

// Like the window's boxes: 217 px wide, far narrower than the long text.
void setUpBox(QLineEdit& box) {
    box.setGeometry(20, 20, 217, 19);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    box.setFont(font);
}

// What the box shows, as painted now. Painting is also when QLineEdit decides how far to scroll.
QImage painted(QLineEdit& box) {
    return box.grab().toImage();
}

// The first character is in view: the box's left edge maps to the start of the text.
bool showsStart(QLineEdit& box) {
    (void)painted(box);
    return box.cursorPositionAt(QPoint(0, box.height() / 2)) == 0;
}

// The text is wider than the box, so that showing the start means something.
bool overflows(const QLineEdit& box) {
    return box.fontMetrics().horizontalAdvance(box.text()) > box.width();
}

// The columns in which two paintings of the same box differ, as a rectangle.
QRect difference(const QImage& a, const QImage& b) {
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

} // namespace

class TestTextBox : public QObject {
    Q_OBJECT

private slots:
    void codeWritesShowTheStart_data();
    void codeWritesShowTheStart();
    void codeSelectionKeepsItsCharacters_data();
    void codeSelectionKeepsItsCharacters();
    void userMovesTheCaretAsUsual();

    void lockedBoxDrawsTheCaretAsAnEditableOne();
    void lockedCaretBlinks();
    void blinksLeaveThePictureWhole();
    void noCaretWithoutFocus();
};

void TestTextBox::codeWritesShowTheStart_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("userScrolledToEnd");

    QTest::newRow("into an empty box") << QString() << false;
    QTest::newRow("over a short text") << QStringLiteral("Roma") << false;
    QTest::newRow("the same text again") << LongText << false;
    QTest::newRow("after the user scrolled to the end") << LongText << true;
    QTest::newRow("a shorter long text after the user scrolled") << LongText + LongText << true;
}

void TestTextBox::codeWritesShowTheStart() {
    QFETCH(QString, before);
    QFETCH(bool, userScrolledToEnd);

    QWidget window;
    TextBox box(&window);
    setUpBox(box);
    box.setReadOnly(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    box.setText(before);
    if (userScrolledToEnd) {
        box.setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&box, Qt::Key_End);
        QVERIFY(!showsStart(box));
        box.clearFocus();
    }
    (void)painted(box);

    box.setText(LongText);
    QCOMPARE(box.text(), LongText);
    QVERIFY(overflows(box));
    QVERIFY(showsStart(box));
    QCOMPARE(box.cursorPosition(), 0);
}

void TestTextBox::codeSelectionKeepsItsCharacters_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("caret");

    // The completion of a birthplace: the typed letters, then the rest selected.
    QTest::newRow("the tail after two letters") << 2 << int(LongText.size()) - 2 << 2;
    QTest::newRow("all of it") << 0 << int(LongText.size()) << 0;
    // An empty selection is a caret placed by code: it stays where code puts it.
    QTest::newRow("none, at the end") << int(LongText.size()) << 0 << int(LongText.size());
}

void TestTextBox::codeSelectionKeepsItsCharacters() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, caret);

    QWidget window;
    TextBox box(&window);
    setUpBox(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    box.setText(LongText);
    box.setSelection(start, length);
    QCOMPARE(box.hasSelectedText() ? box.selectionStart() : box.cursorPosition(), start);
    QCOMPARE(box.selectedText(), LongText.mid(start, length));
    QCOMPARE(box.cursorPosition(), caret);
    QCOMPARE(showsStart(box), caret == start && start < 5);

    // The next typed letter replaces the selection, as after any completion.
    if (length > 0) {
        box.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&box, Qt::Key_X);
        QCOMPARE(box.text(), LongText.left(start) + QStringLiteral("x"));
    }
}

void TestTextBox::userMovesTheCaretAsUsual() {
    QWidget window;
    TextBox box(&window);
    setUpBox(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box.setFocus(Qt::MouseFocusReason);

    QTest::keyClicks(&box, LongText);
    QCOMPARE(box.cursorPosition(), LongText.size());
    QVERIFY(!showsStart(box));
    QTest::keyClick(&box, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(box.selectedText(), LongText);
    QCOMPARE(box.cursorPosition(), 0);
    QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box.cursorPosition(), LongText.size());
    QVERIFY(!showsStart(box));
}

// The caret of a locked box is the caret Qt draws in an editable one: same place, width, colour.
void TestTextBox::lockedBoxDrawsTheCaretAsAnEditableOne() {
    QWidget window;
    TextBox box(&window);
    setUpBox(box);
    box.setText(QStringLiteral("Roma"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box.setFocus(Qt::OtherFocusReason);
    box.setCursorPosition(2);
    QVERIFY(box.hasFocus());
    const QImage editable = painted(box);

    box.setReadOnly(true);
    box.setCursorPosition(1);
    box.setCursorPosition(2);
    const QImage locked = painted(box);
    QCOMPARE(locked, editable);

    // And there is a caret to compare: once it blinks off, one column of the box changes.
    QTRY_VERIFY_WITH_TIMEOUT(painted(box) != locked, 2000);
    const QRect caret = difference(locked, painted(box));
    QVERIFY2(
        caret.width() == 1 && caret.height() > 8,
        qPrintable(
            QStringLiteral("the caret covers %1x%2 px").arg(caret.width()).arg(caret.height())));
}

void TestTextBox::lockedCaretBlinks() {
    QWidget window;
    TextBox box(&window);
    setUpBox(box);
    box.setText(QStringLiteral("Roma"));
    box.setReadOnly(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box.setFocus(Qt::OtherFocusReason);
    const QImage shown = painted(box);

    QTRY_VERIFY_WITH_TIMEOUT(painted(box) != shown, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(painted(box), shown, 2000);

    // Moving the caret shows it at once, wherever the blink was.
    QTRY_VERIFY_WITH_TIMEOUT(painted(box) != shown, 2000);
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Home);
    QCOMPARE(painted(box), shown);
}

// The blinks repaint only the caret's column, from a copy of what lies under it: the screen then
// shows, at every turn, what a whole paint of the box shows, between the letters too.
void TestTextBox::blinksLeaveThePictureWhole() {
    QWidget window;
    window.resize(260, 60);
    TextBox box(&window);
    setUpBox(box);
    box.setText(QStringLiteral("Ruffano fijj"));
    box.setReadOnly(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box.setFocus(Qt::OtherFocusReason);
    const auto onScreen = [&window] {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnWhole = [&window] {
        return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    for (const int position : {0, 9}) {
        box.setCursorPosition(position);
        QCoreApplication::processEvents();
        QImage before = onScreen();
        QCOMPARE(before, drawnWhole());
        for (int blink = 0; blink < 2; ++blink) {
            QTRY_VERIFY_WITH_TIMEOUT(onScreen() != before, 2000);
            QCoreApplication::processEvents();
            before = onScreen();
            QCOMPARE(before, drawnWhole());
        }
    }
}

// Leaving the box takes the caret with it: it then paints as an editable box without the focus.
void TestTextBox::noCaretWithoutFocus() {
    QWidget window;
    TextBox box(&window);
    TextBox other(&window);
    setUpBox(box);
    other.setGeometry(20, 60, 100, 19);
    box.setText(QStringLiteral("Roma"));
    box.setReadOnly(true);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box.setFocus(Qt::OtherFocusReason);
    const QImage focused = painted(box);

    other.setFocus(Qt::OtherFocusReason);
    const QImage locked = painted(box);
    QVERIFY(locked != focused);
    box.setReadOnly(false);
    QCOMPARE(locked, painted(box));
}

QTEST_MAIN(TestTextBox)
#include "test_text_box.moc"
