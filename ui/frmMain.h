#pragma once

#include "directory/municipality_store.h"
#include "directory/place_lives.h"
#include "generator/random_source.h"
#include "ui/keystroke_queue.h"
#include "ui/text_box.h"

#include <QDialog>
#include <QMargins>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class LimitedLineEdit;
class LockedComboBox;
class ProgressBar;

// The program's one window: its controls, the state that every handler shares, and the small
// handlers that keep "&Genera" enabled and colour the birth date. It knows nothing of the other
// handlers; start-up wires them to the events below.
class frmMain : public QDialog {
    Q_OBJECT

public:
    // The folder that holds the program file (the directory file lies there), as the raw bytes
    // the file system gave: a folder name need not be UTF-8.
    explicit frmMain(std::string programFolder, QWidget* parent = nullptr);
    explicit frmMain(const QString& programFolder, QWidget* parent = nullptr);
    ~frmMain() override;

    const std::string& programFolder() const { return m_programFolder; }

    // Controls, by their own names. The boxes are TextBoxes, so that code writes show from the
    // start.
    TextBox* txtCognome;
    TextBox* txtNome;
    TextBox* txtDataNascita;
    LockedComboBox* cboSesso;
    LimitedLineEdit* txtComune;
    QPushButton* cmdElabora;
    QPushButton* cmdExit;
    QLabel* lblTitolo;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TextBox* txtCodiceFiscale;
    QLabel* Label5;
    TextBox* txtProvincia;
    TextBox* txtCodice;
    TextBox* txtcell;
    QLabel* Label6;
    TextBox* txthome;
    QLabel* Label7;
    QLabel* lblProvincia; // never shown: names txtProvincia for assistive technology
    QLabel* Label8;
    QGroupBox* carica;
    ProgressBar* barra;
    QLabel* Image1;
    QTimer* Timer1;
    QTimer* Timer2;

    // The directory, as far as start-up managed to open it; closed objects stand for none.
    larvanto::MunicipalityStore Db;
    larvanto::MunicipalityCursor Comuni;
    // The days on which each birthplace existed, when the directory holds them.
    std::optional<larvanto::PlaceLives> placeLives;

    // Shared by the handlers; each is written only by the procedures that own it.
    std::int16_t scelta = 0;
    std::int16_t giorno = 0;
    std::int16_t mese = 0;
    std::int16_t anno = 0;
    std::int16_t sceltaLettera1 = 0;
    std::int16_t sceltaLettera2 = 0;
    std::int16_t sceltaLettera3 = 0;
    std::int16_t numero = 0;
    std::int16_t cifra = 0;
    std::int16_t conta = 0;
    QString lettera1;
    QString lettera2;
    QString lettera3;
    QString appoggio;
    QString nomeVia;

    // Failed birthplace lookups since the last birthplace completed or the last press.
    int lookupFailuresInARow = 0;
    // Generations the watchdog started since the last birthplace completed or the last press.
    int watchdogRunsInARow = 0;
    // Generations misses started, on the same terms.
    int missRunsInARow = 0;

    // The platform's random source and keystroke injection, as this window uses them.
    RandomSource Rnd;
    KeystrokeQueue SendKeys;

    // Close request: set Cancel non-zero to keep the window open.
    std::function<void(std::int16_t& Cancel, int UnloadMode)> QueryUnload;

    // Ends the program at once: no close request, no further handler, no queued key.
    void endProgram();
    bool isEnding() const { return m_ending; }

signals:
    void txtComune_KeyUp(int KeyCode, int Shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void setTabOrder();
    void wireOwnHandlers();
    QMargins expectedFrame();
    void placeOnScreen(const QMargins& frame);

    void enableElabora();
    void txtDataNascita_LostFocus();

    std::string m_programFolder;
    bool m_ending = false;
    bool m_shownOnce = false;
    // From the first show until the window manager's frame is known, and the frame expected.
    bool m_placing = false;
    QMargins m_expectedFrame;
};
