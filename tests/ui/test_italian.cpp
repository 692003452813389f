#include "window_fixture.h"

#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/message_box.h"
#include "ui/qt_italian.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The captions of the context menu that a right click in the box opens, without their shortcuts.
QStringList contextMenuOf(QWidget* box, QMenu** menu = nullptr) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &click);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList captions;
    if (!popup)
        return captions;
    for (const QAction* action : popup->actions()) {
        if (!action->isSeparator())
            captions << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    if (menu)
        *menu = popup;
    else
        popup->close();
    return captions;
}

} // namespace

// Runs under LANG=C like every test: the window is Italian whatever the machine's locale.
class TestItalian : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void contextMenus_data();
    void contextMenus();
    void translatedPasteKeepsTheLimit();
};

void TestItalian::initTestCase() {
    QVERIFY2(loadQtItalian(*qApp), "qtbase_it.qm is not among Qt's translations");
}

void TestItalian::messageBoxButtons_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("style 0") << 0 << QStringList{"OK"};
    QTest::newRow("style 36") << 36 << QStringList{"&Sì", "&No"};
}

// The real box, read from inside its own loop.
void TestItalian::messageBoxButtons() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);

    setMessageBoxAnswerer(nullptr);
    QStringList shown;
    QTimer::singleShot(0, qApp, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* button : box->buttons())
            shown << button->text();
        box->buttons().constLast()->click();
    });
    MsgBox(QStringLiteral("Uscire dal programma?"), style);
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
}

void TestItalian::contextMenus_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("a locked box") << "txtCognome" << true
                                  << QStringList{"&Copia", "Seleziona tutto"};
    QTest::newRow("the unlocked birthplace box")
        << "txtComune" << false << QStringList{"Ann&ulla", "&Rifai",  "&Taglia",        "&Copia",
                                               "&Incolla", "Elimina", "Seleziona tutto"};
}

void TestItalian::contextMenus() {
    QFETCH(QString, box);
    QFETCH(bool, locked);
    QFETCH(QStringList, captions);

    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    auto* target = form.findChild<QLineEdit*>(box);
    QVERIFY(target);
    QCOMPARE(target->isReadOnly(), locked);
    target->setText(QStringLiteral("Roma"));
    QCOMPARE(contextMenuOf(target), captions);
}

// The Paste entry goes through the birthplace box's limit of typed characters, found by its caption
// in whatever language Qt speaks.
void TestItalian::translatedPasteKeepsTheLimit() {
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    frmMain form(folder.path());
    QVERIFY(showActive(form));
    QApplication::clipboard()->setText(QString(60, QLatin1Char('x')));

    QMenu* menu = nullptr;
    QVERIFY(contextMenuOf(form.txtComune, &menu).contains(QStringLiteral("&Incolla")));
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(QStringLiteral("&Incolla")))
            action->trigger();
    }
    menu->close();
    QCOMPARE(form.txtComune->text(), QString(40, QLatin1Char('x')));
}

QTEST_MAIN(TestItalian)
#include "test_italian.moc"
