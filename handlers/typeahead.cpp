#include "handlers/typeahead.h"

#include "handlers/cycle.h"
#include "handlers/fields.h"
#include "ui/fore_color.h"
#include "ui/frmMain.h"
#include "ui/limited_line_edit.h"
#include "ui/qt_text.h"

#include <QTimer>

#include <optional>

namespace {

const QString MissMarker = QStringLiteral("cocco");

// Case-blind only for A to Z, as the directory's index orders names.
QString upperAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

std::optional<QString> readField(const frmMain& form, std::u16string_view name)
{
    auto value = form.Comuni.field(name);
    if (!value)
        return std::nullopt;
    return fromU16(value.value());
}

enum class Lookup { Blank, Found, Missed, Failed };

// The lookup proper. Stops where the directory fails, leaving the rest undone.
Lookup lookUp(frmMain& form)
{
    int colour = ColorBlack;
    const QString typed = trimSpaces(form.txtComune->text());
    if (typed.isEmpty()) {
        form.txtComune->Tag.clear();
        return Lookup::Blank;
    }

    if (!form.Comuni.seek(u">=", u16view(typed)))
        return Lookup::Failed;
    bool hit = false;
    if (!form.Comuni.eof() && !form.Comuni.noMatch()) {
        const auto name = readField(form, u"COMU_DESCR");
        if (!name)
            return Lookup::Failed;
        hit = upperAscii(name->left(typed.size())) == upperAscii(typed);
        if (hit && form.txtComune->Tag.size() < typed.size()) {
            form.txtComune->setText(*name);
            const int start = int(typed.size());
            form.txtComune->setSelection(start, int(form.txtComune->text().size()) - start);
            const auto provincia = readField(form, u"COMU_PROV");
            if (!provincia)
                return Lookup::Failed;
            form.txtProvincia->setText(*provincia);
            const auto codice = readField(form, u"COMU_COD");
            if (!codice)
                return Lookup::Failed;
            form.txtCodice->setText(*codice);
            // The tax code follows the birthplace just completed.
            writeTaxCode(form);
        }
    }
    // A text that sorts after every name is no birthplace either: it counts as a miss.
    if (hit) {
        form.watchdogRunsInARow = 0;
    } else {
        // With more letters waiting than one generation leaves, each miss would queue more
        // than it consumes: a damaged directory could then regenerate without end.
        if (ForeColor(form.txtComune) == ColorBlack && form.SendKeys.pending() <= 1)
            cmdElabora_Click(form);
        form.txtProvincia->setText(MissMarker);
        form.txtCodice->setText(MissMarker);
        // The marker reaches the tax code, and through it the watchdog.
        writeTaxCode(form);
        form.txtComune->setFocus(Qt::OtherFocusReason);
        colour = ColorDarkRed;
    }

    if (ForeColor(form.txtComune) != colour)
        setForeColor(form.txtComune, colour);
    form.txtComune->Tag = typed;
    residente(form);
    return hit ? Lookup::Found : Lookup::Missed;
}

// A key released while no generation runs is a press of its own, already at rest.
void endReadIfAtRest(frmMain& form)
{
    if (!form.Timer2->isActive() && form.SendKeys.pending() == 0)
        form.Comuni.endReadTransaction();
}

} // namespace

void txtComune_KeyUp(frmMain& form, int /*KeyCode*/, int /*Shift*/)
{
    const Lookup outcome = lookUp(form);
    endReadIfAtRest(form);
    if (outcome != Lookup::Failed) {
        form.lookupFailuresInARow = 0;
        return;
    }
    // Retrying with new letters helps only while the directory is there, and only a few times.
    ++form.lookupFailuresInARow;
    if (!form.Db.isOpen() || !form.Comuni.isOpen())
        return;
    if (form.lookupFailuresInARow > MaxLookupFailuresInARow)
        return;
    comunone(form);
}
