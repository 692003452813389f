#include "window_fixture.h"

#include "window/startup.h"
#include "core/version.h"
#include "fixture_files.h"
#include "ui/fonts.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/screen_fit.h"
#include "ui/text_box.h"
#include "ui/widgets/progress_bar.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using WindowAction = std::function<void(frmMain&)>;
Q_DECLARE_METATYPE(WindowAction)

namespace {

// Settings of the control table's last column.
enum Setting {
    Plain = 0,
    Locked = 1,
    Disabled = 2,
    Hidden = 4,
    DefaultButton = 8,
};

QColor colorOf(int rgb24) {
    return QColor(rgb24 & 0xFF, (rgb24 >> 8) & 0xFF, (rgb24 >> 16) & 0xFF);
}

int rgb24(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QString describeFont(const QFont& font) {
    return QStringLiteral("%1 %2px weight %3%4%5%6")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.weight())
        .arg(font.italic() ? " italic" : "")
        .arg(font.underline() ? " underlined" : "")
        .arg(font.strikeOut() ? " struck" : "");
}

// The colour painted at the middle of the right half: away from the frame and from any caret.
int paintedGround(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return rgb24(image.pixelColor(image.width() * 3 / 4, image.height() / 2));
}

QString letters(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(u'a' + i % 26);
    }
    return text;
}

QString digits(int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(u'0' + i % 10);
    }
    return text;
}

// A drag that enters the box and drops there, as the mouse would deliver it.
void dropText(QWidget* target, const QString& text) {
    QMimeData dragged;
    dragged.setText(text);
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QWidget* control(frmMain& form, const QString& name) {
    return form.findChild<QWidget*>(name);
}

// The first character is in view: painting decides how far a line edit scrolls, and the box's
// left edge then maps to the start of the text.
bool showsStart(QLineEdit& box) {
    (void)box.grab();
    return box.cursorPositionAt(QPoint(0, box.height() / 2)) == 0;
}

bool overflows(const QLineEdit& box) {
    return box.fontMetrics().horizontalAdvance(box.text()) > box.width();
}

void sendKey(QWidget* target, QEvent::Type type, bool autoRepeat) {
    QKeyEvent key(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), autoRepeat);
    QApplication::sendEvent(target, &key);
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void controls_data();
    void controls();
    void windowAsBuilt();
    void frameFitsTheScreen_data();
    void frameFitsTheScreen();
    void hiddenCodeBoxLiesOutside();

    void tabOrder();

    void keys_data();
    void keys();

    void lockedBoxes_data();
    void lockedBoxes();
    void lockedList();
    void comuneLimit_data();
    void comuneLimit();

    void changesEnableGenera_data();
    void changesEnableGenera();
    void dateColourOnLeaving_data();
    void dateColourOnLeaving();
    void dateColourOnEveryLeaving();

    void assistiveTechnologyReads_data();
    void assistiveTechnologyReads();

    void completionShowsItsStart();
    void heldKeyIsOneKeyUp();

    void timers();
    void loadingBar();

    void messageBoxSeam_data();
    void messageBoxSeam();
    void messageBoxShown_data();
    void messageBoxShown();
};

void TestWindow::cleanup() {
    setMessageBoxAnswerer(nullptr);
}

void TestWindow::controls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("look");
    QTest::addColumn<int>("settings");
    QTest::addColumn<QString>("parentName");

    const auto add = [](const char* name, const char* kind, const char* caption, QRect twips,
                        const char* look, int settings, const char* parent = "frmMain") {
        QTest::newRow(name) << kind << caption << twips << look << settings << parent;
    };
    add("txtCognome", "text box", "", {1800, 2520, 3255, 285}, "box", Locked);
    add("txtNome", "text box", "", {1800, 2880, 3255, 285}, "box", Locked);
    add("txtDataNascita", "text box", "", {1800, 3240, 1455, 285}, "box", Locked);
    add("cboSesso", "list", "", {1800, 3600, 1455, 360}, "box", Locked);
    add("txtComune", "limited text box", "", {1800, 3960, 2655, 285}, "box", Plain);
    add("cmdElabora", "button", "&Genera", {1320, 5640, 1335, 375}, "button font",
        Disabled | DefaultButton);
    add("cmdExit", "button", "E&sci", {2760, 5640, 1335, 375}, "window font", Plain);
    add("lblTitolo", "label", "Cognome:", {960, 2565, 735, 180}, "label", Plain);
    add("Label1", "label", "Nome/i:", {1005, 2925, 645, 180}, "label", Plain);
    add("Label2", "label", "Data di nascita:", {240, 3255, 1455, 180}, "label", Plain);
    add("Label3", "label", "Sesso:", {1140, 3720, 555, 180}, "label", Plain);
    add("Label4", "label", "Comune di nascita:", {60, 3975, 1635, 180}, "label", Plain);
    add("txtCodiceFiscale", "text box", "", {1800, 5040, 3255, 285}, "box", Locked);
    add("Label5", "label", "Codice fiscale:", {360, 5040, 1365, 180}, "label", Plain);
    add("txtProvincia", "text box", "", {4560, 3960, 495, 285}, "box", Locked);
    add("txtCodice", "text box", "", {5640, 1680, 975, 285}, "box", Disabled);
    add("txtcell", "text box", "", {1800, 4320, 3255, 285}, "box", Locked);
    add("Label6", "label", "Cellulare:", {795, 4365, 915, 180}, "label", Plain);
    add("txthome", "text box", "", {1800, 4680, 3255, 285}, "box", Locked);
    add("Label7", "label", "Residente in:", {570, 4725, 1185, 180}, "label", Plain);
    add("Label8", "fixed label", "Larvanto v " LARVANTO_VERSION, {480, 6120, 4455, 375}, "credits",
        Plain);
    add("carica", "frame", "LOADING...", {0, 2280, 5175, 3255}, "frame", Hidden);
    add("barra", "progress bar", "", {120, 1320, 4935, 615}, "", Plain, "carica");
    add("Image1", "picture", "", {120, 0, 4995, 2325}, "", Plain);
}

// The window as its constructor leaves it, before any load.
void TestWindow::controls() {
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, look);
    QFETCH(int, settings);
    QFETCH(QString, parentName);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QWidget* widget = control(form, name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), parentName);

    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    if (kind == u"label") {
        // The caption's size follows the text; its right edge stays where the layout puts it.
        const auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(widget->x() + widget->width(), (twips.x() + twips.width()) / 15);
        QCOMPARE(widget->y(), pixels.y());
        QVERIFY2(widget->sizeHint().width() <= widget->width(),
                 qPrintable(QStringLiteral("text needs %1 px, has %2")
                                .arg(widget->sizeHint().width())
                                .arg(widget->width())));
        QVERIFY(widget->sizeHint().height() <= widget->height());
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    } else {
        QCOMPARE(widget->geometry(), pixels);
    }

    if (kind == u"text box" || kind == u"limited text box") {
        const auto* box = qobject_cast<QLineEdit*>(widget);
        QVERIFY(box);
        // Code writes every box; only the window's own box class shows such a text from its start.
        QVERIFY(qobject_cast<const TextBox*>(box));
        QCOMPARE(kind == u"limited text box", dynamic_cast<const LimitedLineEdit*>(box) != nullptr);
        QCOMPARE(box->isReadOnly(), (settings & Locked) != 0);
        QCOMPARE(box->text(), QString());
    } else if (kind == u"list") {
        const auto* list = dynamic_cast<const LockedComboBox*>(widget);
        QVERIFY(list);
        QVERIFY(!list->isEditable());
        QCOMPARE(list->isLocked(), (settings & Locked) != 0);
        QCOMPARE(list->count(), 0);
    } else if (kind == u"button") {
        const auto* button = qobject_cast<QPushButton*>(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->isDefault(), (settings & DefaultButton) != 0);
    } else if (kind == u"label") {
        // Checked with its geometry above.
    } else if (kind == u"fixed label") {
        const auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    } else if (kind == u"frame") {
        const auto* frame = qobject_cast<QGroupBox*>(widget);
        QVERIFY(frame);
        QCOMPARE(frame->title(), caption);
    } else if (kind == u"progress bar") {
        QVERIFY(qobject_cast<ProgressBar*>(widget));
    } else if (kind == u"picture") {
        const auto* picture = qobject_cast<QLabel*>(widget);
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().size(), pixels.size());
    } else {
        QFAIL("unknown kind");
    }

    QCOMPARE(widget->isEnabled(), (settings & Disabled) == 0);
    QCOMPARE(widget->isHidden(), (settings & Hidden) != 0);

    const QPalette palette = widget->palette();
    if (look == u"box") {
        QCOMPARE(describeFont(widget->font()), describeFont(boxFont()));
        QCOMPARE(widget->font().weight(), QFont::Normal);
        QCOMPARE(rgb24(palette.color(QPalette::Active, QPalette::Text)), ColorBlack);
        QCOMPARE(ForeColor(widget), ColorBlack);
        QCOMPARE(rgb24(palette.color(QPalette::Active, QPalette::Base)), ColorGreen);
        const QColor painted = colorOf(paintedGround(widget));
        QVERIFY2(painted == colorOf(ColorGreen),
                 qPrintable(QStringLiteral("the field is painted %1, not %2")
                                .arg(painted.name(), colorOf(ColorGreen).name())));
    } else if (look == u"label" || look == u"credits") {
        const QFont expected = look == u"label" ? labelFont() : windowFont();
        QCOMPARE(describeFont(widget->font()), describeFont(expected));
        QCOMPARE(widget->font().bold(), look == u"label");
        QCOMPARE(rgb24(palette.color(QPalette::Active, QPalette::WindowText)), ColorWhite);
        QVERIFY(!widget->autoFillBackground());
    } else if (look == u"button font") {
        QCOMPARE(describeFont(widget->font()), describeFont(buttonFont()));
        QVERIFY(widget->font().bold());
    } else if (look == u"window font") {
        QCOMPARE(describeFont(widget->font()), describeFont(windowFont()));
        QVERIFY(!widget->font().bold());
    } else if (look == u"frame") {
        QCOMPARE(describeFont(widget->font()), describeFont(windowFont()));
        QVERIFY(widget->autoFillBackground());
        QCOMPARE(rgb24(palette.color(QPalette::Active, QPalette::Window)), ColorBlack);
        QCOMPARE(rgb24(palette.color(QPalette::Active, QPalette::WindowText)), ColorWhite);
    }
}

void TestWindow::windowAsBuilt() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QCOMPARE(form.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(form.programFolder())), folder.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("Larvanto v. " LARVANTO_VERSION));
    QCOMPARE(form.minimumSize(), QSize(345, 425));
    QCOMPARE(form.maximumSize(), QSize(345, 425));

    const Qt::WindowFlags flags = form.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    const QIcon icon = form.windowIcon();
    QVERIFY(!icon.isNull());
    for (const int side : {16, 32, 48}) {
        QVERIFY2(icon.availableSizes().contains(QSize(side, side)),
                 qPrintable(QString::number(side)));
    }

    QVERIFY(showActive(form));
    QCOMPARE(form.size(), QSize(345, 425));
    QCOMPARE(form.focusWidget(), form.txtCognome);
    const QPoint centre = form.screen()->availableGeometry().center();
    QVERIFY2((form.frameGeometry().center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window centre (%1, %2), screen centre (%3, %4)")
                            .arg(form.frameGeometry().center().x())
                            .arg(form.frameGeometry().center().y())
                            .arg(centre.x())
                            .arg(centre.y())));

    QCOMPARE(rgb24(form.palette().color(QPalette::Active, QPalette::Window)), ColorBlack);
    const QImage image = form.grab().toImage();
    QCOMPARE(rgb24(image.pixelColor(2, 2)), ColorBlack);
    QCOMPARE(rgb24(image.pixelColor(343, 420)), ColorBlack);
}

void TestWindow::frameFitsTheScreen_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");

    // 1024 x 768 less icewm's task bar; the window with icewm's frame, at 1x and 2x (Qt's pixels).
    QTest::newRow("fits: centred") << QRect(0, 0, 1024, 742) << QSize(355, 454) << QPoint(334, 144);
    QTest::newRow("task bar above: centred in what is left")
        << QRect(0, 30, 1024, 738) << QSize(355, 454) << QPoint(334, 172);
    QTest::newRow("second screen to the right")
        << QRect(1024, 0, 800, 600) << QSize(355, 454) << QPoint(1246, 73);
    QTest::newRow("taller than the area: at its top, centred across")
        << QRect(0, 0, 512, 371) << QSize(351, 440) << QPoint(80, 0);
    QTest::newRow("larger both ways: at its top-left")
        << QRect(10, 20, 300, 300) << QSize(351, 440) << QPoint(10, 20);
    QTest::newRow("exactly as large") << QRect(0, 0, 355, 454) << QSize(355, 454) << QPoint(0, 0);
}

void TestWindow::frameFitsTheScreen() {
    QFETCH(QRect, area);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);

    const QPoint placed = placeFrame(area, frame);
    QCOMPARE(placed, topLeft);
    // Whatever fits lies wholly inside the area.
    const QRect onScreen(placed, frame);
    if (frame.width() <= area.width())
        QVERIFY(onScreen.left() >= area.left() && onScreen.right() <= area.right());
    if (frame.height() <= area.height())
        QVERIFY(onScreen.top() >= area.top() && onScreen.bottom() <= area.bottom());
}

void TestWindow::hiddenCodeBoxLiesOutside() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QVERIFY(!form.txtCodice->isEnabled());
    QVERIFY(form.txtCodice->x() >= form.width());
    QVERIFY(!form.rect().intersects(form.txtCodice->geometry()));
    // It still holds a text set by code.
    form.txtCodice->setText(QStringLiteral("H501"));
    QCOMPARE(form.txtCodice->text(), QStringLiteral("H501"));
}

void TestWindow::tabOrder() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    Form_Load(form);
    QVERIFY(showActive(form));
    QCOMPARE(QApplication::focusWidget(), form.txtCognome);

    // Labels, the frame and the disabled txtCodice take no focus.
    const QStringList order = {"txtCognome",   "txtNome",    "txtDataNascita", "cboSesso",
                               "txtComune",    "cmdElabora", "cmdExit",        "txtCodiceFiscale",
                               "txtProvincia", "txtcell",    "txthome",        "txtCognome"};
    QStringList forward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(forward, order);

    QStringList backward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << QApplication::focusWidget()->objectName();
    }
    QStringList reversed(order.rbegin(), order.rend());
    QCOMPARE(backward, reversed);
}

void TestWindow::keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("pressed");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    for (const char* box : {"txtCognome", "txtNome", "txtDataNascita", "cboSesso", "txtComune",
                            "txtCodiceFiscale", "txtProvincia", "txtcell", "txthome"}) {
        QTest::addRow("Enter in %s", box) << box << int(Qt::Key_Return) << none << "cmdElabora";
    }
    QTest::newRow("keypad Enter in txtNome")
        << "txtNome" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
        << "cmdElabora";
    QTest::newRow("Enter on Genera") << "cmdElabora" << int(Qt::Key_Return) << none << "cmdElabora";
    QTest::newRow("Enter on Esci") << "cmdExit" << int(Qt::Key_Return) << none << "cmdExit";
    QTest::newRow("Esc in txtNome") << "txtNome" << int(Qt::Key_Escape) << none << "cmdExit";
    QTest::newRow("Esc in cboSesso") << "cboSesso" << int(Qt::Key_Escape) << none << "cmdExit";
    QTest::newRow("Esc on Genera") << "cmdElabora" << int(Qt::Key_Escape) << none << "cmdExit";
    QTest::newRow("Alt+G in txtNome")
        << "txtNome" << int(Qt::Key_G) << Qt::KeyboardModifiers(Qt::AltModifier) << "cmdElabora";
    QTest::newRow("Alt+G on Esci")
        << "cmdExit" << int(Qt::Key_G) << Qt::KeyboardModifiers(Qt::AltModifier) << "cmdElabora";
    QTest::newRow("Alt+S in txtNome")
        << "txtNome" << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::AltModifier) << "cmdExit";
    QTest::newRow("Alt+S in cboSesso")
        << "cboSesso" << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::AltModifier) << "cmdExit";
}

// Only the window's own handlers are wired: the buttons' clicks are counted, nothing more runs.
void TestWindow::keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, pressed);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    MessageBoxRecorder boxes;
    frmMain form(folder.path());
    Form_Load(form);
    QVERIFY(form.cmdElabora->isEnabled());
    QVERIFY(showActive(form));

    QSignalSpy genera(form.cmdElabora, &QPushButton::clicked);
    QSignalSpy esci(form.cmdExit, &QPushButton::clicked);
    QWidget* target = control(form, focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key(key), modifiers);

    QSignalSpy& expected = pressed == u"cmdElabora" ? genera : esci;
    QSignalSpy& other = pressed == u"cmdElabora" ? esci : genera;
    QTRY_COMPARE(expected.count(), 1);
    QCOMPARE(other.count(), 0);
    QCOMPARE(boxes.calls().size(), 0);
}

void TestWindow::lockedBoxes_data() {
    QTest::addColumn<QString>("name");
    for (const char* box : {"txtCognome", "txtNome", "txtDataNascita", "txtComune",
                            "txtCodiceFiscale", "txtProvincia", "txtcell", "txthome"}) {
        QTest::newRow(box) << box;
    }
}

// A locked box keeps its text against every kind of editing, and still selects and copies.
void TestWindow::lockedBoxes() {
    QFETCH(QString, name);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    Form_Load(form);
    QVERIFY(showActive(form));

    auto* box = form.findChild<QLineEdit*>(name);
    QVERIFY(box);
    const QString kept = QStringLiteral("Rocca di Papa");
    box->setText(kept);
    box->setFocus(Qt::MouseFocusReason);
    QApplication::clipboard()->setText(QStringLiteral("incollato"));

    QTest::keyClicks(box, QStringLiteral("xyz"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    dropText(box, QStringLiteral("trascinato"));
    QCOMPARE(box->text(), kept);

    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(box->cursorPosition(), kept.size());
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(box->cursorPosition(), 0);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->selectedText(), kept);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kept);

    // Code still writes it.
    box->setText(QStringLiteral("Roma"));
    QCOMPARE(box->text(), QStringLiteral("Roma"));
}

void TestWindow::lockedList() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    Form_Load(form);
    QVERIFY(showActive(form));

    LockedComboBox* list = form.cboSesso;
    // A second entry, so that a key or the wheel would have somewhere to go.
    list->addItem(QStringLiteral("F"));
    QCOMPARE(list->currentText(), QStringLiteral("M"));
    QSignalSpy changes(list, &QComboBox::currentIndexChanged);
    list->setFocus(Qt::TabFocusReason);

    const auto tryToChange = [list] {
        for (const Qt::Key key :
             {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_F, Qt::Key_Space, Qt::Key_F4}) {
            QTest::keyClick(list, key);
        }
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        const QPointF middle = QRectF(list->rect()).center();
        QWheelEvent wheel(middle, list->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        QTest::mouseClick(list, Qt::LeftButton);
    };
    tryToChange();
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(list->currentText(), QStringLiteral("M"));
    QCOMPARE(changes.count(), 0);
    QVERIFY(!list->view()->isVisible());
    QCOMPARE(QApplication::focusWidget(), list);

    // The same input does move a list that is not locked, so the checks above can fail.
    list->setLocked(false);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 1);

    list->setLocked(true);
    list->setCurrentIndex(0);
    QCOMPARE(list->currentText(), QStringLiteral("M"));
}

void TestWindow::comuneLimit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");

    constexpr int selectAll = -1;
    constexpr int atEnd = -2;
    const QString long60 = digits(60);

    QTest::newRow("typing 45 letters keeps the first 40")
        << "" << atEnd << "type" << letters(45) << letters(40);
    QTest::newRow("typing 3 letters after 39 keeps one") << digits(39) << atEnd << "type"
                                                         << "xyz" << digits(39) + "x";
    QTest::newRow("typing over a selection of 40 replaces it") << digits(40) << selectAll << "type"
                                                               << "ab"
                                                               << "ab";
    QTest::newRow("typing in the middle of 40 adds nothing") << digits(40) << 20 << "type"
                                                             << "x" << digits(40);
    QTest::newRow("paste of 60 keeps the first 40")
        << "" << atEnd << "paste" << long60 << long60.left(40);
    QTest::newRow("paste of 60 after 30 keeps 10")
        << digits(30) << atEnd << "paste" << letters(60) << digits(30) + letters(10);
    QTest::newRow("paste of 60 in the middle of 4 keeps 36")
        << "ABCD" << 2 << "paste" << letters(60) << "AB" + letters(36) + "CD";
    QTest::newRow("paste of 60 over a selection keeps 40")
        << digits(12) << selectAll << "paste" << letters(60) << letters(40);
    QTest::newRow("Shift+Insert paste of 60 keeps the first 40")
        << "" << atEnd << "paste with Shift+Insert" << long60 << long60.left(40);
    QTest::newRow("input method commit of 60 after 30 keeps 10")
        << digits(30) << atEnd << "commit" << letters(60) << digits(30) + letters(10);
    QTest::newRow("drop of 60 keeps the first 40")
        << "" << atEnd << "drop" << long60 << long60.left(40);
    QTest::newRow("60 set by code are kept whole") << long60 << atEnd << "none"
                                                   << "" << long60;
    QTest::newRow("typing after 60 set by code adds nothing") << long60 << atEnd << "type"
                                                              << "x" << long60;
    QTest::newRow("paste after 60 set by code adds nothing") << long60 << atEnd << "paste"
                                                             << "x" << long60;
    QTest::newRow("Backspace after 60 set by code removes one") << long60 << atEnd << "backspace"
                                                                << "" << long60.left(59);
    QTest::newRow("Backspace after 41 set by code then typing adds nothing")
        << digits(41) << atEnd << "backspace then type"
        << "xy" << digits(40);
    QTest::newRow("Backspace twice after 41 set by code then typing adds one")
        << digits(41) << atEnd << "backspace twice then type"
        << "xy" << digits(39) + "x";
}

// txtComune as built is not locked; it takes at most 40 characters from the user.
void TestWindow::comuneLimit() {
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QString, after);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    LimitedLineEdit* box = form.txtComune;
    QVERIFY(!box->isReadOnly());

    box->setText(before);
    QCOMPARE(box->text(), before);
    box->setFocus(Qt::MouseFocusReason);
    if (caret == -1) {
        box->selectAll();
    } else if (caret == -2) {
        box->setCursorPosition(int(before.size()));
    } else {
        box->setCursorPosition(caret);
    }

    if (action == u"type") {
        QTest::keyClicks(box, input);
    } else if (action == u"paste") {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (action == u"paste with Shift+Insert") {
        QApplication::clipboard()->setText(input);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (action == u"commit") {
        QInputMethodEvent commit;
        commit.setCommitString(input);
        QApplication::sendEvent(box, &commit);
    } else if (action == u"drop") {
        dropText(box, input);
    } else if (action == u"backspace") {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (action == u"backspace then type") {
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, input);
    } else if (action == u"backspace twice then type") {
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, input);
    } else {
        QCOMPARE(action, QStringLiteral("none"));
    }
    QCOMPARE(box->text(), after);
}

void TestWindow::changesEnableGenera_data() {
    QTest::addColumn<WindowAction>("change");
    QTest::addColumn<bool>("enables");

    const auto withTwoEntries = [](frmMain& form) {
        form.cboSesso->addItem(QStringLiteral("M"));
        form.cboSesso->addItem(QStringLiteral("F"));
        form.cmdElabora->setEnabled(false);
    };
    QTest::newRow("txtNome set by code")
        << WindowAction([](frmMain& form) { form.txtNome->setText(QStringLiteral("Mario")); })
        << true;
    QTest::newRow("txtDataNascita set by code") << WindowAction([](frmMain& form) {
        form.txtDataNascita->setText(QStringLiteral("5/3/1977"));
    }) << true;
    QTest::newRow("txtComune set by code")
        << WindowAction([](frmMain& form) { form.txtComune->setText(QStringLiteral("Roma")); })
        << true;
    QTest::newRow("txtComune typed")
        << WindowAction([](frmMain& form) { QTest::keyClick(form.txtComune, Qt::Key_R); }) << true;
    QTest::newRow("txtComune emptied by code") << WindowAction([](frmMain& form) {
        form.txtComune->setText(QStringLiteral("Roma"));
        form.cmdElabora->setEnabled(false);
        form.txtComune->clear();
    }) << true;
    QTest::newRow("cboSesso ListIndex set by code")
        << WindowAction([withTwoEntries](frmMain& form) {
               withTwoEntries(form);
               form.cboSesso->setCurrentIndex(1);
           })
        << true;
    QTest::newRow("cboSesso Text set by code") << WindowAction([withTwoEntries](frmMain& form) {
        withTwoEntries(form);
        form.cboSesso->setCurrentText(QStringLiteral("F"));
    }) << true;
    QTest::newRow("txtCognome set by code leaves it disabled")
        << WindowAction([](frmMain& form) { form.txtCognome->setText(QStringLiteral("Rossi")); })
        << false;
    QTest::newRow("txtCodiceFiscale set by code leaves it disabled")
        << WindowAction([](frmMain& form) {
               form.txtCodiceFiscale->setText(QStringLiteral("RSSMRA77C05H501X"));
           })
        << false;
}

// Checked as soon as the change returns: the handler runs before the setting statement goes on.
void TestWindow::changesEnableGenera() {
    QFETCH(WindowAction, change);
    QFETCH(bool, enables);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    form.txtComune->setFocus(Qt::OtherFocusReason);
    QVERIFY(!form.cmdElabora->isEnabled());

    change(form);
    QCOMPARE(form.cmdElabora->isEnabled(), enables);
}

void TestWindow::dateColourOnLeaving_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colour");

    QTest::newRow("empty") << "" << ColorDarkRed;
    QTest::newRow("5/3/1977") << "5/3/1977" << ColorBlack;
    QTest::newRow("29/2/2000") << "29/2/2000" << ColorBlack;
    QTest::newRow("29/2/1900") << "29/2/1900" << ColorDarkRed;
    QTest::newRow("cocco") << "cocco" << ColorDarkRed;
}

void TestWindow::dateColourOnLeaving() {
    QFETCH(QString, text);
    QFETCH(int, colour);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    QCOMPARE(ForeColor(form.txtDataNascita), ColorBlack);

    form.txtDataNascita->setText(text);
    form.txtDataNascita->setFocus(Qt::MouseFocusReason);
    QCOMPARE(ForeColor(form.txtDataNascita), ColorBlack);
    QTest::keyClick(form.txtDataNascita, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.cboSesso);
    QCOMPARE(ForeColor(form.txtDataNascita), colour);
}

void TestWindow::dateColourOnEveryLeaving() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    QLineEdit* date = form.txtDataNascita;
    const auto enterAndLeave = [&form, date] {
        date->setFocus(Qt::MouseFocusReason);
        form.txtNome->setFocus(Qt::MouseFocusReason);
    };

    enterAndLeave();
    QCOMPARE(ForeColor(date), ColorDarkRed);
    // A date written while the box is elsewhere keeps the colour until the next loss of focus.
    date->setText(QStringLiteral("5/3/1977"));
    QCOMPARE(ForeColor(date), ColorDarkRed);
    enterAndLeave();
    QCOMPARE(ForeColor(date), ColorBlack);

    // The colour is set on every loss, also when the text has not changed.
    setForeColor(date, ColorDarkRed);
    enterAndLeave();
    QCOMPARE(ForeColor(date), ColorBlack);
    enterAndLeave();
    QCOMPARE(ForeColor(date), ColorBlack);

    date->setText(QStringLiteral("cocco"));
    date->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.txtNome);
    QCOMPARE(ForeColor(date), ColorDarkRed);
}

void TestWindow::assistiveTechnologyReads_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("perceivable");

    QTest::newRow("cboSesso") << "cboSesso" << int(QAccessible::ComboBox) << "Sesso"
                              << "M"
                              << "Sesso:" << true;
    QTest::newRow("txtProvincia") << "txtProvincia" << int(QAccessible::EditableText) << "Provincia"
                                  << "PD"
                                  << "Provincia" << true;
    QTest::newRow("Image1") << "Image1" << int(QAccessible::Graphic) << "Larvanto"
                            << ""
                            << "" << true;
    QTest::newRow("txtCodice") << "txtCodice" << int(QAccessible::EditableText)
                               << "Codice catastale"
                               << ""
                               << "" << false;
}

// What a screen reader is told about the controls whose platform defaults mislead it.
void TestWindow::assistiveTechnologyReads() {
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(bool, perceivable);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    MessageBoxRecorder boxes;
    frmMain form(folder.path());
    Form_Load(form);
    form.txtProvincia->setText(QStringLiteral("PD"));
    form.txtCodice->setText(QStringLiteral("A001"));
    QVERIFY(showActive(form));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control(form, object));
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    if (!value.isEmpty()) {
        const QAccessibleTextInterface* text = accessible->textInterface();
        const QString read =
            text ? text->text(0, text->characterCount()) : accessible->text(QAccessible::Value);
        QCOMPARE(read, value);
    }
    QStringList labels;
    for (const auto& relation : accessible->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    QCOMPARE(labels.join(u'|'), label);
    const QAccessible::State state = accessible->state();
    QCOMPARE(!state.invisible, perceivable);
    QCOMPARE(bool(state.focusable), perceivable && role != int(QAccessible::Graphic));
}

// The completion and the address it leads to are wider than their boxes; both show their start,
// and the completion keeps its selection.
void TestWindow::completionShowsItsStart() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("San Valentino in Abruzzo Citeriore");
    QVERIFY(makeDatabase(
        folder.filePath(QStringLiteral("Comuni.mdb")),
        {"CREATE TABLE Comuni (COMU_DESCR TEXT, COMU_PROV TEXT, COMU_COD TEXT)",
         "INSERT INTO Comuni VALUES ('San Valentino in Abruzzo Citeriore', 'PE', 'I376')",
         "CREATE INDEX COMUNI2L ON Comuni(COMU_DESCR COLLATE NOCASE)"}));
    MessageBoxRecorder boxes;
    frmMain form(folder.path());
    startProgram(form);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(boxes.calls().size(), 0);
    form.Timer1->stop();

    // As while a generation types its two letters: the box unlocked, with the focus.
    LimitedLineEdit* comune = form.txtComune;
    comune->setReadOnly(false);
    comune->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(comune, QStringLiteral("sa"));
    QCOMPARE(comune->text(), name);
    QCOMPARE(comune->selectionStart(), 2);
    QCOMPARE(comune->selectedText(), name.mid(2));
    QVERIFY(overflows(*comune));
    QVERIFY(showsStart(*comune));
    QVERIFY(form.txthome->text().startsWith(name + QStringLiteral(" - Via ")));
    QVERIFY(overflows(*form.txthome));
    QVERIFY(showsStart(*form.txthome));

    // The user looks at the end of the name, then types the two letters again.
    QTest::keyClick(comune, Qt::Key_End);
    QVERIFY(!showsStart(*comune));
    QTest::keyClick(comune, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(comune, QStringLiteral("sa"));
    QCOMPARE(comune->selectedText(), name.mid(2));
    QVERIFY(showsStart(*comune));
}

// Holding a key sends presses and releases marked as repeats, then the physical release.
void TestWindow::heldKeyIsOneKeyUp() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    QSignalSpy keyUps(&form, &frmMain::txtComune_KeyUp);
    form.txtComune->setFocus(Qt::OtherFocusReason);

    sendKey(form.txtComune, QEvent::KeyPress, false);
    for (int i = 0; i < 5; ++i) {
        sendKey(form.txtComune, QEvent::KeyRelease, true);
        sendKey(form.txtComune, QEvent::KeyPress, true);
    }
    QCOMPARE(keyUps.count(), 0);
    sendKey(form.txtComune, QEvent::KeyRelease, false);
    QCOMPARE(keyUps.count(), 1);
    QCOMPARE(keyUps.at(0).at(0).toInt(), int(Qt::Key_A));
    // The repeated presses still type, as in any box.
    QCOMPARE(form.txtComune->text(), QStringLiteral("aaaaaa"));
}

void TestWindow::timers() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());

    auto* watchdog = form.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(watchdog);
    QVERIFY(watchdog->isActive());
    QCOMPARE(watchdog->interval(), 10);
    QVERIFY(!watchdog->isSingleShot());

    auto* loading = form.findChild<QTimer*>(QStringLiteral("Timer2"));
    QVERIFY(loading);
    QCOMPARE(loading->parent(), form.carica);
    QVERIFY(!loading->isActive());
    QCOMPARE(loading->interval(), 1);
    QCOMPARE(loading->timerType(), Qt::PreciseTimer);
    QVERIFY(!loading->isSingleShot());

    QSignalSpy ticks(watchdog, &QTimer::timeout);
    QVERIFY(ticks.wait());
}

void TestWindow::loadingBar() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());

    auto* bar = form.findChild<ProgressBar*>(QStringLiteral("barra"));
    QVERIFY(bar);
    QCOMPARE(bar->max(), QStringLiteral("40"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->barcolor(), 0);
    QCOMPARE(bar->valuecolor(), 16744576);
    QCOMPARE(bar->backcolor(), 65280);
    QCOMPARE(describeFont(bar->valuefont()), describeFont(windowFont()));
}

void TestWindow::messageBoxSeam_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("no title, OK") << QString() << 0 << MsgAnswer::Ok << "Larvanto";
    QTest::newRow("no title, question, No") << QString() << 36 << MsgAnswer::No << "Larvanto";
    QTest::newRow("own title, question, Yes") << "Uscita." << 36 << MsgAnswer::Yes << "Uscita.";
    QTest::newRow("own title, OK") << "Ke famo!?!?!" << 0 << MsgAnswer::Ok << "Ke famo!?!?!";
}

void TestWindow::messageBoxSeam() {
    QFETCH(QString, title);
    QFETCH(int, style);
    QFETCH(int, answer);
    QFETCH(QString, shownTitle);

    MessageBoxRecorder boxes(answer);
    const QString prompt = QStringLiteral("Sicuri?");
    QCOMPARE(MsgBox(prompt, style, title), answer);
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().at(0).text, prompt);
    QCOMPARE(boxes.calls().at(0).title, shownTitle);
    QCOMPARE(boxes.calls().at(0).style, style);
}

void TestWindow::messageBoxShown_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("answer");

    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("style 0, OK") << 0 << "ok" << int(QMessageBox::Ok) << int(QMessageBox::NoIcon)
                                 << MsgAnswer::Ok;
    QTest::newRow("style 36, Yes")
        << 36 << "yes" << yesNo << int(QMessageBox::Question) << MsgAnswer::Yes;
    QTest::newRow("style 36, No") << 36 << "no" << yesNo << int(QMessageBox::Question)
                                  << MsgAnswer::No;
    QTest::newRow("style 36, Esc counts as No")
        << 36 << "escape" << yesNo << int(QMessageBox::Question) << MsgAnswer::No;
}

// Without the seam the real modal box comes up; it is read and answered from inside its loop.
void TestWindow::messageBoxShown() {
    QFETCH(int, style);
    QFETCH(QString, press);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, answer);

    setMessageBoxAnswerer(nullptr);
    QString shownText;
    QString shownTitle;
    int shownButtons = -1;
    int shownIcon = -1;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // Not the box expected; close whatever came up so that MsgBox returns.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
            return;
        }
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownButtons = int(box->standardButtons());
        shownIcon = int(box->icon());
        if (press == u"escape") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            const auto button = press == u"ok"    ? QMessageBox::Ok
                                : press == u"yes" ? QMessageBox::Yes
                                                  : QMessageBox::No;
            box->button(button)->click();
        }
    });

    const int result = MsgBox(QStringLiteral("Uscire dal programma?"), style);
    QCOMPARE(shownText, QStringLiteral("Uscire dal programma?"));
    QCOMPARE(shownTitle, QStringLiteral("Larvanto"));
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(result, answer);
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
