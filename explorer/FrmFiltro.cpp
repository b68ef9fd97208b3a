// The filter pop-up, and the explorer's filter: read at load, edited in the pop-up, written to
// the settings section Filtro each time the pop-up closes.
#include "explorer/FrmFiltro.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "explorer/FrmExplorer.h"
#include "explorer/Registro.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include <exception>

FrmFiltro::FrmFiltro() : ui::Form(ui::FormKind::Dialog)
{
    // It lists the archive's units: it goes when the archive is closed.
    setRole(ui::FormRole::ArchiveRows);
    setObjectName(QStringLiteral("FrmFiltro"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *cornice = new QFrame(this);
    cornice->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *griglia = new QGridLayout(cornice);
    auto testo = [this, cornice](const char *nome) {
        auto *t = new QLineEdit(cornice);
        t->setObjectName(QLatin1String(nome));
        // The limit holds for typed and for loaded text alike: QLineEdit cuts a longer stored
        // value when ImpostaFiltro sets it.
        t->setMaxLength(30);
        return t;
    };
    TxtCartella = testo("TxtCartella");
    TxtSottocartella = testo("TxtSottocartella");
    TxtTDocumento = testo("TxtTDocumento");
    TxtAutore = testo("TxtAutore");
    TxtTitolo = testo("TxtTitolo");
    LstDevice = new QComboBox(cornice);
    LstDevice->setObjectName(QStringLiteral("LstDevice"));
    LstDevice->setEditable(false);
    // The position in this array is the row in the grid and the index of the label, so it must
    // keep the same order as the text numbers in Form_Load.
    QWidget *campi[6] = {TxtCartella, TxtSottocartella, TxtTDocumento,
                         TxtAutore,   TxtTitolo,        LstDevice};
    for (int i = 0; i < 6; ++i) {
        etichette_[i] = new QLabel(cornice);
        griglia->addWidget(etichette_[i], i, 0);
        griglia->addWidget(campi[i], i, 1);
    }
    auto pulsante = [cornice](const char *nome) {
        auto *p = new QPushButton(cornice);
        p->setObjectName(QLatin1String(nome));
        return p;
    };
    CmdQuery = pulsante("CmdQuery");
    // Enter in one of the fields presses this button.
    CmdQuery->setDefault(true);
    CmdResetta = pulsante("CmdResetta");
    CmdAnnulla = pulsante("CmdAnnulla");
    auto *riga = new QHBoxLayout;
    riga->addWidget(CmdQuery);
    riga->addWidget(CmdResetta);
    riga->addWidget(CmdAnnulla);
    // The six fields take rows 0 to 5; the buttons go below them, across both columns.
    griglia->addLayout(riga, 6, 0, 1, 2);
    griglia->setColumnStretch(1, 1);
    auto *esterno = new QHBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    esterno->addWidget(cornice);
    setMinimumWidth(351);
    connect(CmdQuery, &QPushButton::clicked, this, [this] { CmdQuery_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
    connect(CmdResetta, &QPushButton::clicked, this, [this] { CmdResetta_Click(); });
}

void FrmFiltro::Form_Load()
{
    // The pop-up has no title bar; its title names it to the window system and to a screen
    // reader.
    setCaption(MainApi::Testo(63));
    // Set before the user can act, so that a pop-up closed without any of its buttons counts as
    // cancelled.
    LastCommand = QStringLiteral("Annulla");
    // One number per row, in the order of the fields: 205 labels TxtCartella and 244 labels
    // LstDevice.
    const int testi[6] = {205, 571, 592, 186, 594, 244};
    for (int i = 0; i < 6; ++i)
        etichette_[i]->setText(MainApi::Testo(testi[i]));
    CmdQuery->setText(MainApi::Testo(74));
    CmdResetta->setText(MainApi::Testo(81));
    CmdAnnulla->setText(MainApi::Testo(25));
}

void FrmFiltro::CmdQuery_Click()
{
    LastCommand = QStringLiteral("Query");
    // The form is hidden, not destroyed: ImpostaFiltro still has to read LastCommand and the
    // fields, and unloads it afterwards.
    hide();
}

void FrmFiltro::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("Annulla");
    hide();
}

void FrmFiltro::CmdResetta_Click()
{
    // Empties the fields only. The explorer's filter stays in force until CmdQuery is pressed, and
    // the pop-up remains open.
    for (QLineEdit *t : {TxtCartella, TxtSottocartella, TxtTDocumento, TxtAutore, TxtTitolo})
        t->clear();
    // Entry 0 is the blank one, whose data is 0. Without entries the index is -1, which
    // ImpostaFiltro also reads as no unit.
    LstDevice->setCurrentIndex(LstDevice->count() > 0 ? 0 : -1);
    TxtCartella->setFocus();
}

// --- The explorer's side ---

namespace
{
const QString kSezione = QStringLiteral("Filtro");
}

void FrmExplorer::CaricaFiltro()
{
    // The names of the settings must match those in SalvaFiltro, or a saved value would not be
    // found again.
    FiltroCartella = registry::getSetting(kSezione, QStringLiteral("Cartella"));
    FiltroSottoCartella = registry::getSetting(kSezione, QStringLiteral("SCartella"));
    FiltroTipoDoc = registry::getSetting(kSezione, QStringLiteral("Tipodoc"));
    FiltroAutore = registry::getSetting(kSezione, QStringLiteral("Autore"));
    FiltroTitolo = registry::getSetting(kSezione, QStringLiteral("Titolo"));
    // A stored unit that is not a whole number counts as none.
    bool ok = false;
    // A stored 12, with or without blanks around it, gives 12; an empty text or one such as 12a
    // fails the conversion and gives 0.
    const int unita = registry::getSetting(kSezione, QStringLiteral("Device")).trimmed().toInt(&ok);
    FiltroDevice = ok ? unita : 0;
    // Comes last because it looks at all six values to decide how the button appears.
    AspettoFiltro();
}

void FrmExplorer::SalvaFiltro() const
{
    registry::saveSetting(kSezione, QStringLiteral("Cartella"), FiltroCartella);
    registry::saveSetting(kSezione, QStringLiteral("SCartella"), FiltroSottoCartella);
    registry::saveSetting(kSezione, QStringLiteral("Tipodoc"), FiltroTipoDoc);
    registry::saveSetting(kSezione, QStringLiteral("Autore"), FiltroAutore);
    registry::saveSetting(kSezione, QStringLiteral("Titolo"), FiltroTitolo);
    registry::saveSetting(kSezione, QStringLiteral("Device"), QString::number(FiltroDevice));
}

void FrmExplorer::AspettoFiltro()
{
    // One value is enough to make the filter active. The texts are tested as they stand, so a
    // stored blank would count, while values coming from the pop-up are already trimmed.
    const bool attivo = !FiltroCartella.isEmpty() || !FiltroSottoCartella.isEmpty() ||
                        !FiltroTipoDoc.isEmpty() || !FiltroAutore.isEmpty() ||
                        !FiltroTitolo.isEmpty() || FiltroDevice != 0;
    QAction *pulsante = Pulsante(QStringLiteral("FILTRO"));
    pulsante->setToolTip(MainApi::Testo(attivo ? 885 : 886));
    pulsante->setIcon(style()->standardIcon(attivo ? QStyle::SP_DialogApplyButton
                                                   : QStyle::SP_FileDialogToParent));
    // Keeps the state on the button itself, where it can be read without testing the six values
    // again.
    pulsante->setProperty("Attivo", attivo);
}

void FrmExplorer::ImpostaFiltro()
{
    auto *filtro = ui::Forms::create<FrmFiltro>();
    filtro->TxtCartella->setText(FiltroCartella.trimmed());
    filtro->TxtSottocartella->setText(FiltroSottoCartella.trimmed());
    filtro->TxtTDocumento->setText(FiltroTipoDoc.trimmed());
    filtro->TxtAutore->setText(FiltroAutore.trimmed());
    filtro->TxtTitolo->setText(FiltroTitolo.trimmed());
    try {
        const QList<MainDb::DatiUnita> unita = MainDb::ElencoUnita();
        // The blank entry carries 0, the value for no unit, so that a choice can be taken back. It
        // is added only when there are units to choose from.
        if (!unita.isEmpty())
            filtro->LstDevice->addItem(QStringLiteral(" "), 0);
        for (const MainDb::DatiUnita &u : unita)
            filtro->LstDevice->addItem(u.descrizione, u.cdunita);
    } catch (const std::exception &e) {
        // A failure to list the units does not stop the pop-up: it opens with the unit box empty
        // and the text fields usable.
        Errori::Registra(lcExplorer(), e, QStringLiteral("listing the units"));
    }
    // findData gives -1 for a unit no longer in the archive, so the box then opens with nothing
    // chosen, as it does without a unit filter.
    const int scelta = FiltroDevice == 0 ? -1 : filtro->LstDevice->findData(FiltroDevice);
    filtro->LstDevice->setCurrentIndex(scelta);
    // Places the pop-up just under the filter button, with the left edges aligned. Without a
    // widget for the action it stays at its default position.
    if (QWidget *pulsante = Toolbar1->widgetForAction(Pulsante(QStringLiteral("FILTRO"))))
        filtro->move(pulsante->mapToGlobal(QPoint(0, pulsante->height())));
    // Modal, so the lines below run only once the pop-up has been hidden.
    filtro->Show(ui::vbModal);
    if (filtro->LastCommand.toUpper() == QLatin1String("QUERY")) {
        // Tree and list are emptied first, as they show the result of the old filter;
        // AttivaExplorer fills the tree again once the new values are in place.
        TreeView1->clear();
        SvuotaLista();
        FiltroCartella = filtro->TxtCartella->text().trimmed();
        FiltroSottoCartella = filtro->TxtSottocartella->text().trimmed();
        FiltroTipoDoc = filtro->TxtTDocumento->text().trimmed();
        FiltroAutore = filtro->TxtAutore->text().trimmed();
        FiltroTitolo = filtro->TxtTitolo->text().trimmed();
        // Nothing chosen and the blank entry both give 0.
        FiltroDevice =
            filtro->LstDevice->currentIndex() < 0 ? 0 : filtro->LstDevice->currentData().toInt();
        AspettoFiltro();
        AttivaExplorer();
    }
    // Only now can the form go, since its fields were read just above.
    ui::Forms::unload(filtro);
    // Runs after a cancel too, writing back the values unchanged.
    SalvaFiltro();
}
