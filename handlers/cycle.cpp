#include "handlers/cycle.h"

#include "core/birthdate.h"
#include "core/taxcode.h"
#include "core/trim_spaces.h"
#include "generator/draws.h"
#include "handlers/fields.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"
#include "ui/widgets/progress_bar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int LoadingTicks = 40;

} // namespace

QString trimSpaces(const QString& text) {
    return fromU16(trimSpaces(u16view(text)));
}

bool writeTaxCode(frmMain& form) {
    const auto nascita = ReadDate(u16view(form.txtDataNascita->text()));
    if (!nascita)
        return false;
    const QString cognome = form.txtCognome->text();
    const QString nome = form.txtNome->text();
    const QString sesso = form.cboSesso->currentText();
    const QString codice = trimSpaces(form.txtCodice->text());
    form.txtCodiceFiscale->setText(fromU16(
        CalcoloCodFis(u16view(cognome), u16view(nome), *nascita, u16view(sesso), u16view(codice))));
    return true;
}

void cmdElabora_Click(frmMain& form) {
    form.txtComune->setReadOnly(false);
    form.carica->setVisible(true);
    // Enabling a running timer changes nothing; QTimer::start would restart its interval.
    if (!form.Timer2->isActive())
        form.Timer2->start();

    const PoolDraw nome = drawGivenName(form.Rnd);
    form.scelta = nome.scelta;
    form.txtNome->setText(fromU16(nome.text));
    const PoolDraw cognome = drawSurname(form.Rnd);
    form.scelta = cognome.scelta;
    form.txtCognome->setText(fromU16(cognome.text));

    fallo(form);
    comunone(form);
    form.cboSesso->setCurrentText(QStringLiteral("M"));
    cellulare(form);

    if (!writeTaxCode(form))
        MsgBox(QStringLiteral("La data di nascita non e' valida."), MsgStyle::OkOnly);
}

void Timer2_Timer(frmMain& form) {
    if (form.barra->value() != LoadingTicks)
        form.barra->setValue(form.barra->value() + 1);
    // Full, the bar waits for letters still on their way: locking the box and taking the focus
    // from it now would leave the birthplace half typed.
    if (form.barra->value() != LoadingTicks || form.SendKeys.pending() > 0)
        return;
    form.carica->setVisible(false);
    form.barra->setValue(0);
    form.Timer2->stop();
    form.txtComune->setReadOnly(true);
    form.txtNome->setFocus(Qt::OtherFocusReason);
    // The press has come to rest: its lookups' snapshot of the directory goes, and a writer may
    // commit.
    form.Comuni.endReadTransaction();
}

void Timer1_Timer(frmMain& form) {
    // A directory in which nothing can be found would otherwise regenerate for ever. Either way
    // the tick has nothing to do until residente captures the marker again and restarts it.
    if (!form.appoggio.contains(MissMarker, Qt::CaseSensitive) ||
        form.watchdogRunsInARow >= MaxWatchdogRunsInARow) {
        form.Timer1->stop();
        return;
    }
    // The generation under way has letters to type yet: they, not a new person, decide it.
    if (form.SendKeys.pending() > 0)
        return;
    ++form.watchdogRunsInARow;
    cmdElabora_Click(form);
}
