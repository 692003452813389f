#include "window/startup.h"

#include "generator/person_maker.h"
#include "handlers/cycle.h"
#include "handlers/typeahead.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

#include <QPushButton>
#include <QTimer>

namespace {

void showOpenFailure(const larvanto::StoreError& error) {
    MsgBox(QStringLiteral("FasMsg: ") + QString::number(error.number) + QLatin1Char(' ') +
               QString::fromStdString(error.description),
           MsgStyle::OkOnly);
}

// Cursor first, then the database, each only as far as it was opened.
void closeDirectory(frmMain& form) {
    form.Comuni.close();
    form.Db.close();
    form.placeLives.reset();
}

} // namespace

void Form_Load(frmMain& form) {
    form.txtComune->setReadOnly(true);
    form.cboSesso->addItem(QStringLiteral("M"));
    // Raises the list's Click at once, which enables "&Genera".
    form.cboSesso->setCurrentIndex(0);

    const std::string path = form.programFolder() + "/Comuni.mdb";
    auto db = larvanto::MunicipalityStore::open(std::string_view(path));
    if (!db) {
        showOpenFailure(db.error());
        return;
    }
    form.Db = std::move(db).value();
    auto cursor = form.Db.openCursor(u"Comuni");
    if (!cursor) {
        showOpenFailure(cursor.error());
        return;
    }
    form.Comuni = std::move(cursor).value();
    if (auto indexed = form.Comuni.setIndex(u"COMUNI2L"); !indexed) {
        showOpenFailure(indexed.error());
        return;
    }
    // The lives of only the places that the letters can reach, found by the seeks the type-ahead
    // will run; a pair whose seek fails here fails again, and says so, when it is typed.
    std::optional<larvanto::StoreError> unreached;
    const BirthplaceTable reached = BirthplaceTable::complete(form.Comuni, unreached);
    form.Comuni.endReadTransaction();
    // Without them (a directory of one's own, or an older one) birthplaces are completed as they
    // always were; with faulty ones too, once the fault has been shown.
    auto lives = larvanto::PlaceLives::read(form.Db, reached.codes());
    // Start-up waits for a writer's lock as every reader of the directory does; the type-ahead's
    // seeks run on the window's thread between keystrokes, where a wait would freeze the window,
    // so they fail at once and the lookup says so.
    form.Db.setLockWait(std::chrono::milliseconds{0});
    if (!lives) {
        showOpenFailure(lives.error());
        return;
    }
    form.placeLives = std::move(lives).value();
}

void Form_QueryUnload(frmMain& form, std::int16_t& Cancel, int /*UnloadMode*/) {
    if (MsgBox(QStringLiteral("Sicuri di voler uscire?"), MsgStyle::YesNo | MsgStyle::Question,
               QStringLiteral("Uscita.")) == MsgAnswer::Yes) {
        closeDirectory(form);
        return;
    }
    Cancel = 1;
}

void cmdExit_Click(frmMain& form) {
    if (MsgBox(QStringLiteral("Uscire dal programma?"), MsgStyle::YesNo | MsgStyle::Question,
               QStringLiteral("Ke famo!?!?!")) != MsgAnswer::Yes)
        return;
    closeDirectory(form);
    form.endProgram();
}

void wireHandlers(frmMain& form) {
    QObject::connect(form.cmdElabora, &QPushButton::clicked, &form, [&form] {
        // A press asks anew: the bounds on what runs by itself start again.
        form.watchdogRunsInARow = 0;
        form.missRunsInARow = 0;
        form.lookupFailuresInARow = 0;
        cmdElabora_Click(form);
    });
    QObject::connect(form.cmdExit, &QPushButton::clicked, &form, [&form] { cmdExit_Click(form); });
    QObject::connect(form.Timer1, &QTimer::timeout, &form, [&form] { Timer1_Timer(form); });
    QObject::connect(form.Timer2, &QTimer::timeout, &form, [&form] { Timer2_Timer(form); });
    QObject::connect(&form, &frmMain::txtComune_KeyUp, &form,
                     [&form](int key, int shift) { txtComune_KeyUp(form, key, shift); });
    form.QueryUnload = [&form](std::int16_t& cancel, int mode) {
        Form_QueryUnload(form, cancel, mode);
    };
}

void startProgram(frmMain& form) {
    wireHandlers(form);
    Form_Load(form);
    form.show();
}
