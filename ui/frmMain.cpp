#include "ui/frmMain.h"

#include "core/birthdate.h"
#include "core/version.h"
#include "ui/assistive_technology.h"
#include "ui/fonts.h"
#include "ui/fore_color.h"
#include "ui/limited_line_edit.h"
#include "ui/locked_combo_box.h"
#include "ui/qt_text.h"
#include "ui/screen_fit.h"
#include "ui/taskbar.h"
#include "ui/twips.h"
#include "ui/widgets/caption_frame.h"
#include "ui/widgets/progress_bar.h"
#include "ui/window_frame.h"
#include "ui/x11.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int ComuneTypedLimit = 40;
// How long after the first show the window manager's frame may still change the placement, ms.
constexpr int FrameSettleTime = 2000;

void styleBox(QWidget* box) {
    box->setFont(boxFont());
    box->setAutoFillBackground(true);
    setBackColor(box, ColorGreen);
    setForeColor(box, ColorBlack);
}

// A white caption on the black window. Its size follows the text; the right edge stays where the
// layout puts it, so the captions line up against the boxes whatever the face's widths.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(labelFont());
    setForeColor(label, ColorWhite);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QSize size = label->sizeHint();
    const int right = px(left + width);
    label->setGeometry(right - size.width(), px(top), size.width(), size.height());
    return label;
}

template <typename Box>
Box* makeBox(Box* box, const char* name, const QRect& geometry, const QString& accessibleName) {
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    box->setAccessibleName(accessibleName);
    styleBox(box);
    return box;
}

TextBox* makeLockedBox(QWidget* parent, const char* name, const QRect& geometry,
                       const QString& accessibleName) {
    auto* box = makeBox(new TextBox(parent), name, geometry, accessibleName);
    box->setReadOnly(true);
    return box;
}

} // namespace

frmMain::frmMain(std::string programFolder, QWidget* parent)
    : QDialog(parent), Rnd(RandomSource::fromSystem()), SendKeys(this),
      m_programFolder(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Larvanto v. " LARVANTO_VERSION));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(5175), px(6375));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/larvanto.ico")));
    setFont(windowFont());
    setAutoFillBackground(true);
    setGroundColor(this, ColorBlack);
    setSizeGripEnabled(false);

    buildControls();
    setTabOrder();
    wireOwnHandlers();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->start();
}

frmMain::frmMain(const QString& programFolder, QWidget* parent)
    : frmMain(QFile::encodeName(programFolder).toStdString(), parent) {}

frmMain::~frmMain() = default;

void frmMain::buildControls() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(120, 0, 4995, 2325));
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.jpg")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The banner's lettering, for screen readers.
    Image1->setAccessibleName(tr("Larvanto"));

    txtCognome = makeLockedBox(this, "txtCognome", twipsRect(1800, 2520, 3255, 285), tr("Cognome"));
    txtNome = makeLockedBox(this, "txtNome", twipsRect(1800, 2880, 3255, 285), tr("Nome/i"));
    txtDataNascita = makeLockedBox(this, "txtDataNascita", twipsRect(1800, 3240, 1455, 285),
                                   tr("Data di nascita"));

    cboSesso = makeBox(new LockedComboBox(this), "cboSesso", twipsRect(1800, 3600, 1455, 360),
                       tr("Sesso"));
    cboSesso->setEditable(false);
    cboSesso->setLocked(true);

    txtComune = makeBox(new LimitedLineEdit(ComuneTypedLimit, this), "txtComune",
                        twipsRect(1800, 3960, 2655, 285), tr("Comune di nascita"));

    cmdElabora = new QPushButton(tr("&Genera"), this);
    cmdElabora->setObjectName(QStringLiteral("cmdElabora"));
    cmdElabora->setGeometry(twipsRect(1320, 5640, 1335, 375));
    cmdElabora->setFont(buttonFont());
    cmdElabora->setEnabled(false);
    cmdElabora->setDefault(true);

    cmdExit = new QPushButton(tr("E&sci"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(twipsRect(2760, 5640, 1335, 375));
    cmdExit->setFont(windowFont());

    lblTitolo = makeLabel(this, "lblTitolo", tr("Cognome:"), 960, 2565, 735);
    Label1 = makeLabel(this, "Label1", tr("Nome/i:"), 1005, 2925, 645);
    Label2 = makeLabel(this, "Label2", tr("Data di nascita:"), 240, 3255, 1455);
    Label3 = makeLabel(this, "Label3", tr("Sesso:"), 1140, 3720, 555);
    Label4 = makeLabel(this, "Label4", tr("Comune di nascita:"), 60, 3975, 1635);

    txtCodiceFiscale = makeLockedBox(this, "txtCodiceFiscale", twipsRect(1800, 5040, 3255, 285),
                                     tr("Codice fiscale"));
    Label5 = makeLabel(this, "Label5", tr("Codice fiscale:"), 360, 5040, 1365);
    txtProvincia =
        makeLockedBox(this, "txtProvincia", twipsRect(4560, 3960, 495, 285), tr("Provincia"));

    // Beyond the right edge of the client area: never seen, it only holds the cadastral code.
    // Hidden from screen readers before it has a name, which would make them look at it.
    auto* codice = new TextBox(this);
    hideFromAssistiveTechnology(codice);
    txtCodice =
        makeBox(codice, "txtCodice", twipsRect(5640, 1680, 975, 285), tr("Codice catastale"));
    txtCodice->setEnabled(false);

    txtcell = makeLockedBox(this, "txtcell", twipsRect(1800, 4320, 3255, 285), tr("Cellulare"));
    Label6 = makeLabel(this, "Label6", tr("Cellulare:"), 795, 4365, 915);
    txthome = makeLockedBox(this, "txthome", twipsRect(1800, 4680, 3255, 285), tr("Residente in"));
    Label7 = makeLabel(this, "Label7", tr("Residente in:"), 570, 4725, 1185);

    // Screen readers take each box's caption from its label.
    lblTitolo->setBuddy(txtCognome);
    Label1->setBuddy(txtNome);
    Label2->setBuddy(txtDataNascita);
    Label3->setBuddy(cboSesso);
    Label4->setBuddy(txtComune);
    Label5->setBuddy(txtCodiceFiscale);
    Label6->setBuddy(txtcell);
    Label7->setBuddy(txthome);
    // The province box has no caption on screen; screen readers get one from a label never shown.
    lblProvincia = new QLabel(tr("Provincia"), this);
    lblProvincia->setObjectName(QStringLiteral("lblProvincia"));
    lblProvincia->setGeometry(txtProvincia->geometry());
    lblProvincia->hide();
    lblProvincia->setBuddy(txtProvincia);

    Label8 = new QLabel(QStringLiteral("Larvanto v " LARVANTO_VERSION), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(twipsRect(480, 6120, 4455, 375));
    Label8->setFont(windowFont());
    Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setForeColor(Label8, ColorWhite);

    carica = new CaptionFrame(tr("LOADING..."), this);
    carica->setObjectName(QStringLiteral("carica"));
    carica->setGeometry(twipsRect(0, 2280, 5175, 3255));
    carica->setFont(windowFont());
    carica->setAutoFillBackground(true);
    setGroundColor(carica, ColorBlack);
    setForeColor(carica, ColorWhite);
    carica->hide();
    carica->raise();

    barra = new ProgressBar(carica);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setGeometry(twipsRect(120, 1320, 4935, 615));
    barra->setMax(QStringLiteral("40"));
    barra->setBarcolor(ColorBlack);
    barra->setValuecolor(ColorLightBlue);
    barra->setBackcolor(ColorGreen);
    barra->setValuefont(windowFont());
    barra->setValue(0);

    Timer2 = new QTimer(carica);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1);
    Timer2->setTimerType(Qt::PreciseTimer);
}

void frmMain::setTabOrder() {
    const QWidget* order[] = {txtCognome,   txtNome,    txtDataNascita, cboSesso,
                              txtComune,    cmdElabora, cmdExit,        txtCodiceFiscale,
                              txtProvincia, txtCodice,  txtcell,        txthome};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
    for (QLabel* label : findChildren<QLabel*>())
        label->setFocusPolicy(Qt::NoFocus);
    carica->setFocusPolicy(Qt::NoFocus);
}

void frmMain::wireOwnHandlers() {
    connect(txtNome, &QLineEdit::textChanged, this, &frmMain::enableElabora);
    connect(txtDataNascita, &QLineEdit::textChanged, this, &frmMain::enableElabora);
    connect(txtComune, &QLineEdit::textChanged, this, &frmMain::enableElabora);
    connect(cboSesso, &QComboBox::currentTextChanged, this, &frmMain::enableElabora);
    connect(cboSesso, &QComboBox::currentIndexChanged, this, &frmMain::enableElabora);
    txtDataNascita->installEventFilter(this);
    txtComune->installEventFilter(this);
}

void frmMain::enableElabora() {
    cmdElabora->setEnabled(true);
}

void frmMain::txtDataNascita_LostFocus() {
    setForeColor(txtDataNascita,
                 IsDate(u16view(txtDataNascita->text())) ? ColorBlack : ColorDarkRed);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDataNascita && event->type() == QEvent::FocusOut) {
        // Switching to another window, or a message box opening, is no loss of focus here.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtDataNascita_LostFocus();
    } else if (watched == txtComune && event->type() == QEvent::KeyRelease && !m_ending) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats press and release; only the physical release is a KeyUp.
        if (key->isAutoRepeat())
            return QDialog::eventFilter(watched, event);
        const auto mods = key->modifiers();
        const int shift = (mods & Qt::ShiftModifier ? 1 : 0) |
                          (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
        emit txtComune_KeyUp(key->key(), shift);
    }
    return QDialog::eventFilter(watched, event);
}

void frmMain::showEvent(QShowEvent* event) {
    if (!m_shownOnce) {
        m_shownOnce = true;
        keepOffTaskBar(this);
        releaseHeldKeysOnce();
        // Centred by the frame the window manager adds, which it can tell before the window is
        // mapped. Placed then, the position is the window's first: a window manager may refuse a
        // later move of a window taller than the screen, or carry it out its own way.
        m_expectedFrame = expectedFrame();
        m_placing = true;
        placeOnScreen(m_expectedFrame);
        // A frame that never comes must not make a later move by the user snap back.
        QTimer::singleShot(FrameSettleTime, this, [this] { m_placing = false; });
        // A window that no window manager activates has no focus of its own yet.
        txtCognome->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void frmMain::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Otherwise the frame comes with the move that puts the mapped window into it, or later: the
    // window is placed again once it is there, if it differs from the one expected.
    if (!m_placing || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    m_placing = false;
    if (frame != m_expectedFrame)
        placeOnScreen(frame);
}

QMargins frmMain::expectedFrame() {
    const auto extents = frameExtentsBeforeMapping(this);
    if (!extents)
        return {};
    // The window manager counts device pixels; the window's geometry is in Qt's own, which round
    // a fraction as Qt does.
    const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : 1.0;
    return QMargins(qRound(extents->left() / ratio), qRound(extents->top() / ratio),
                    qRound(extents->right() / ratio), qRound(extents->bottom() / ratio));
}

void frmMain::placeOnScreen(const QMargins& frame) {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QPoint topLeft = placeFrame(screen->availableGeometry(), size().grownBy(frame));
    // By the client area's position, which window managers take as it stands (static gravity);
    // a frame position they may read their own way.
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), size()));
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    std::int16_t cancel = 0;
    if (QueryUnload)
        QueryUnload(cancel, 0);
    if (cancel != 0) {
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

void frmMain::reject() {
    // Esc, and anything else that would dismiss the dialog, works as a click on "E&sci".
    if (!m_ending && cmdExit->isEnabled())
        cmdExit->click();
}

void frmMain::endProgram() {
    m_ending = true;
    Timer1->stop();
    Timer2->stop();
    SendKeys.clear();
    hide();
    QCoreApplication::exit(0);
}
