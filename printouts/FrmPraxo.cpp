#include "printouts/FrmPraxo.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "common/TastiDialogo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "printouts/MainApi2.h"
#include "printouts/Registro.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

FrmPraxo::FrmPraxo() : ui::Form(ui::FormKind::MdiChild)
{
    // It holds a data file's path, nothing of the archive, and its own import reopens the
    // archive under it: never in the way.
    setRole(ui::FormRole::Tool);
    auto etichetta = [](QWidget *genitore, const char *nome) {
        auto *l = new QLabel(genitore);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    auto bottone = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    Label1 = etichetta(this, "Label1");
    TxtPercorso = new QLineEdit(this);
    TxtPercorso->setObjectName(QStringLiteral("TxtPercorso"));
    // The user may type the path as well as choose it. No length limit: a line edit's limit cuts
    // the program's own text too, and a chosen path longer than it would name another file.
    TxtPercorso->installEventFilter(this);
    CmdPercorso = bottone("CmdPercorso");
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    LblUnita = etichetta(Frame1, "LblUnita");
    LblDsUnita = etichetta(Frame1, "LblDsUnita");
    LblTipoDrv = etichetta(Frame1, "LblTipoDrv");
    LblDsTipoDrv = etichetta(Frame1, "LblDsTipoDrv");
    LblLabel = etichetta(Frame1, "LblLabel");
    LblDsLabel = etichetta(Frame1, "LblDsLabel");
    auto *unita = new QGridLayout(Frame1);
    unita->addWidget(LblUnita, 0, 0);
    unita->addWidget(LblDsUnita, 0, 1);
    unita->addWidget(LblTipoDrv, 1, 0);
    unita->addWidget(LblDsTipoDrv, 1, 1);
    unita->addWidget(LblLabel, 2, 0);
    unita->addWidget(LblDsLabel, 2, 1);
    unita->setColumnStretch(1, 1);
    cmdHelp = bottone("cmdHelp");
    cmdHelp->setText(QStringLiteral("?"));
    CmdOk = bottone("CmdOk");
    CmdAnnulla = bottone("CmdAnnulla");

    auto *colonna = new QVBoxLayout(this);
    auto *percorso = new QHBoxLayout;
    percorso->addWidget(Label1);
    percorso->addWidget(TxtPercorso, 1);
    percorso->addWidget(CmdPercorso);
    colonna->addLayout(percorso);
    colonna->addWidget(Frame1);
    auto *riga = new QHBoxLayout;
    riga->addWidget(cmdHelp);
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumWidth(ui::toPixels(6600));

    connect(TxtPercorso, &QLineEdit::textEdited, this, &FrmPraxo::SvuotaUnita);
    connect(CmdPercorso, &QPushButton::clicked, this, &FrmPraxo::CmdPercorso_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmPraxo::CmdOk_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmPraxo::cmdHelp_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmPraxo::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
    CmdFile.InitDir = QDir::homePath();
}

void FrmPraxo::Form_Load()
{
    setCaption(MainApi::Testo(166));
    Label1->setText(MainApi::Testo(470));
    CmdPercorso->setText(MainApi::Testo(821));
    CmdPercorso->setToolTip(QString(CmdPercorso->text()).remove(QLatin1Char('&')));
    Frame1->setTitle(MainApi::Testo(232));
    LblUnita->setText(MainApi::Testo(610));
    LblTipoDrv->setText(MainApi::Testo(592));
    LblLabel->setText(MainApi::Testo(399));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(44));
    // Never lower than its rows need: the unit's three lines keep their whole height, and the
    // window around it grows to match.
    setMinimumHeight(layout()->totalMinimumSize().height());
    if (QWidget *finestra = outerWindow(); finestra != this)
        finestra->resize(finestra->size().expandedTo(finestra->minimumSizeHint()));
}

void FrmPraxo::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
    CmdFile.Flags = ui::cdlOFNFileMustExist;
}

void FrmPraxo::Form_Unload(int &)
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void FrmPraxo::CmdPercorso_Click()
{
    // The dialog starts in the folder of the last data file chosen (the home folder at first),
    // showing the suite's data files; Cancel leaves the path as it was.
    try {
        CmdFile.Filter = QStringLiteral("dati*|dati*|") + MainApi::Testo(705);
        CmdFile.FilterIndex = 1;
        CmdFile.FileName.clear();
        CmdFile.CancelError = true;
        CmdFile.ShowOpen();
        const QString scelto = CmdFile.FileName;
        CmdFile.InitDir = QFileInfo(scelto).absolutePath();
        TxtPercorso->setText(scelto);
        TxtPercorso->setText(MainApi::LeggiInfoUnita(scelto, true).toString());
    } catch (const ui::CancelError &) {
        // Cancel in the file dialog leaves the path as it was.
    } catch (const std::exception &e) {
        Errori::Registra(lcStampe(), e, QStringLiteral("choosing the data file"));
    }
}

bool FrmPraxo::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Only Tab and Shift+Tab leave the box to examine it: a click on OK examines it there, and a
    // click on Browse or Close has no use for it.
    if (oggetto == TxtPercorso && evento->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(evento)->reason();
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason)
            QTimer::singleShot(0, this, [this] { TxtPercorso_LostFocus(); });
    }
    return ui::Form::eventFilter(oggetto, evento);
}

void FrmPraxo::TxtPercorso_LostFocus()
{
    // The unit labels filled are those of the main window's active child: this window, unless
    // the user went elsewhere meanwhile (OK examines the path then).
    ui::MdiForm *principale = ui::Forms::mainForm();
    if (!isLoaded() || TxtPercorso->text().trimmed().isEmpty() || !principale ||
        principale->ActiveForm() != this)
        return;
    EsaminaPercorso();
}

void FrmPraxo::SvuotaUnita()
{
    LblDsUnita->clear();
    LblDsTipoDrv->clear();
    LblDsLabel->clear();
}

// The path in the box examined as Browse examines the file it picks: its unit fills the unit
// data and what the import stores (the unit, and the data file's folder within it, the root of
// the print files' paths). A text that names no data file is refused, saying why, with the unit
// data empty and the path in the box selected to be mended.
bool FrmPraxo::EsaminaPercorso()
{
    const QString percorso = TxtPercorso->text().trimmed();
    SvuotaUnita();
    QString motivo;
    if (!QDir::isAbsolutePath(percorso)) {
        motivo = MainApi::Testo(692);
    } else if (QFileInfo(percorso).isDir()) {
        motivo = MainApi::Testo(693);
    } else if (const int codice = MainApi::ControllaFile(percorso, false); codice == 3) {
        motivo = MainApi::Testo(468); // its folder does not exist
    } else if (codice != 0) {
        motivo = MainApi::TestoControlloFile(codice);
        if (motivo.isEmpty())
            motivo = MainApi::Testo(702).arg(codice);
    }
    QString esaminato;
    if (!motivo.isEmpty())
        ui::MsgBox(motivo + QLatin1Char('\n') + percorso + QStringLiteral("\n\n") +
                       MainApi::Testo(698),
                   ui::vbExclamation, ui::ProductName);
    else
        esaminato = MainApi::LeggiInfoUnita(percorso, true).toString(); // empty after text 365
    if (esaminato.isEmpty()) {
        SvuotaUnita();
        TxtPercorso->setFocus();
        TxtPercorso->selectAll();
        return false;
    }
    TxtPercorso->setText(esaminato);
    return true;
}

void FrmPraxo::CmdOk_Click()
{
    if (TxtPercorso->text().trimmed().isEmpty()) {
        ui::MsgBox(MainApi::Testo(823), ui::vbInformation, ui::ProductName);
        return;
    }
    // Examined again here, whichever way the path came: typed and never left with Tab, written
    // into the box from outside (the accessibility bus writes there), or chosen with Browse and
    // another window having examined another unit since.
    if (!EsaminaPercorso())
        return;
    if (MainApi2::ImportaStampe(TxtPercorso->text()))
        Unload();
}

void FrmPraxo::cmdHelp_Click()
{
    ui::MsgBox(MainApi::Testo(824), ui::vbInformation, ui::ProductName);
}

void FrmPraxo::CmdAnnulla_Click()
{
    Unload();
}
