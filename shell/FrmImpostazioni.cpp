/*
 * Shows the program's settings on tabbed pages and manages the list of archives. Form_Load copies
 * the globals of MainDb, MainApi, Generiche, LEAD and ModDatiAgg into the controls; CmdOk_Click
 * calls salva, which checks, then copies the controls back and stores them, while Cancel just
 * unloads. The archive list works apart from this: its commands and renames take effect at once
 * and Cancel does not undo them. Those commands act on evidenziato_, the entry under the last
 * mouse press, and riempiendo_ keeps the code's own changes to the list from being taken for
 * renames.
 */
#include "shell/FrmImpostazioni.h"

#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/VbNumbers.h"
#include "database/ArchivioServer.h"
#include "database/ElencoArchivi.h"
#include "database/EventiArchivio.h"
#include "database/GestioneArchivi.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "intake/FrmStory.h"
#include "mastering/Generiche.h"
#include "mastering/MainApiVolumi.h"
#include "platform/db/Transaction.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "protocol/ModDatiAgg.h"
#include "shell/FrmArchivioServer.h"
#include "shell/FrmEstens.h"
#include "shell/FrmLDir.h"
#include "shell/GenericheArchivio.h"
#include "shell/Registro.h"
#include "shell/frmPostit.h"
#include "shell/frminfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Sections of the settings store: kOpzioni holds the switches, kDatabase the DbPath and DbDesc
// entries of the slots and the work folder Appo, kEstensioni the user's file types as Ext1, Ext2
// and on.
const QString kOpzioni = QStringLiteral("Opzioni");
const QString kDatabase = QStringLiteral("Database");
const QString kEstensioni = QStringLiteral("Estensioni");
// Role under which an entry of ListView1 carries its key: D and the slot number, such as D7. Rows
// are not slots, as free slots are skipped, so code must go by this key.
constexpr int kChiave = Qt::UserRole;

QString testo(int id)
{
    return MainApi::Testo(id);
}

QString siNo(bool v)
{
    return v ? QStringLiteral("SI") : QStringLiteral("NO");
}

// Any language but the one with offset 0 counts, so salva's built-in message is in English for
// French, German and Spanish too.
bool inglese()
{
    return MainApi::BaseLingua != 0;
}

// The object name matters: Form_Load finds some group boxes by it. The caption is used for buttons
// and labels alone; if constexpr keeps setText from being compiled for types that lack it, such as
// QTreeWidget.
template <class T> T *crea(QWidget *genitore, const QString &nome, const QString &caption = {})
{
    auto *w = new T(genitore);
    w->setObjectName(nome);
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
        w->setText(caption);
    return w;
}

QString elemento(const char *nome, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(nome)).arg(i);
}

// The volume size as typed: at most 1800, the absolute value of its leading number rounded.
std::int32_t dimensioneVolume(const QString &t)
{
    // Halves go to the even neighbour: 650.5 gives 650 and 651.5 gives 652. A typed 2000 gives
    // 1800.
    const double v = vb::Val(t);
    return std::int32_t(vb::RoundHalfEven(std::abs(std::min(v, 1800.0))));
}

// A column of the archive list that is shown, never edited in place: an archive's folder and
// server change through the commands of the list's pop-up.
class SoloLettura : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Item flags hold for a whole row, so making the description editable opens the other columns
    // too; returning no editor closes them again.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        return nullptr;
    }
};

} // namespace

// Builds the pages in a fixed order, since Form_Load titles and hides them by index; a page put in
// between would shift the later ones. The controls' signals are connected once the controls exist,
// and their values are left to Form_Load.
FrmImpostazioni::FrmImpostazioni() : ui::Form(ui::FormKind::MdiChild)
{
    // The settings switch the archive themselves and follow it: never in the way.
    setRole(ui::FormRole::Tool);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // An archive opened while the form is open (made current from its list) shows its own
    // protocol settings on the protocol page.
    connect(&EventiArchivio::istanza(), &EventiArchivio::impostazioniProtocolloCaricate, this,
            [this] {
                // The instance may exist without being loaded; its page is then filled by
                // Form_Load instead.
                if (ui::Forms::isLoaded(this))
                    SettaPaginaProtocollo();
            });
    auto *principale = new QVBoxLayout(this);
    TabOpzioni = crea<QTabWidget>(this, QStringLiteral("TabOpzioni"));
    principale->addWidget(TabOpzioni);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    CmdOk = crea<QPushButton>(this, QStringLiteral("CmdOk"));
    CmdOk->setDefault(true);
    CmdAnnulla = crea<QPushButton>(this, QStringLiteral("CmdAnnulla"));
    pulsanti->addWidget(CmdOk);
    pulsanti->addWidget(CmdAnnulla);
    principale->addLayout(pulsanti);

    auto pagina = [this] {
        auto *p = new QWidget;
        TabOpzioni->addTab(p, QString());
        return p;
    };
    // Tab 0: the archives and the work folder.
    {
        QWidget *p = pagina();
        auto *g = new QGridLayout(p);
        ListView1 = crea<QTreeWidget>(p, QStringLiteral("ListView1"));
        // Each archive's description, its folder and, for one on a server, the server.
        ListView1->setColumnCount(3);
        ListView1->setRootIsDecorated(false);
        // Only the description is renamed in place.
        ListView1->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::SelectedClicked);
        for (int c = 1; c < 3; ++c)
            ListView1->setItemDelegateForColumn(c, new SoloLettura(ListView1));
        ListView1->setToolTip(testo(722));
        // Mouse presses reach the viewport of an item view, not the view itself, so the filter
        // sits there.
        ListView1->viewport()->installEventFilter(this);
        Command1 = crea<QPushButton>(p, QStringLiteral("Command1"), QStringLiteral("?"));
        Command1->setFixedWidth(ui::toPixels(450));
        LblTemporaneo = crea<QLabel>(p, QStringLiteral("LblTemporaneo"));
        TxtTmp = crea<QLineEdit>(p, QStringLiteral("TxtTmp"));
        TxtTmp->setReadOnly(true);
        CmdTmp = crea<QPushButton>(p, QStringLiteral("CmdTmp"), QStringLiteral(" ...."));
        chkSiKey = crea<QCheckBox>(p, QStringLiteral("chkSiKey"));
        g->addWidget(ListView1, 0, 0, 1, 3);
        g->addWidget(Command1, 0, 3, Qt::AlignTop);
        g->addWidget(LblTemporaneo, 1, 0);
        g->addWidget(TxtTmp, 1, 1);
        g->addWidget(CmdTmp, 1, 2);
        g->addWidget(chkSiKey, 2, 0, 1, 4);
    }
    // Tab 1 (hidden): file types and intake proposals.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        auto *riga = new QHBoxLayout;
        CmbExt = crea<QComboBox>(p, QStringLiteral("CmbExt"));
        CmdAggiungi = crea<QPushButton>(p, QStringLiteral("CmdAggiungi"));
        CmdRimuovi = crea<QPushButton>(p, QStringLiteral("CmdRimuovi"));
        riga->addWidget(CmbExt, 1);
        riga->addWidget(CmdAggiungi);
        riga->addWidget(CmdRimuovi);
        v->addLayout(riga);
        // The array index is what the rest of the form goes by: 0 feeds ProponiCartella, 1
        // ProponiTitolo and 2 ProponiTipoDocumento.
        for (int i = 0; i < 3; ++i)
            v->addWidget(ChkOpzEst[i] = crea<QCheckBox>(p, elemento("ChkOpzEst", i)));
        v->addWidget(ChkDocAcq = crea<QCheckBox>(p, QStringLiteral("ChkDocAcq")));
        v->addWidget(ChkMantieni = crea<QCheckBox>(p, QStringLiteral("ChkMantieni")));
        v->addStretch();
    }
    // Tab 2: images and thumbnails.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        v->addWidget(ChkBarraStato = crea<QCheckBox>(p, QStringLiteral("ChkBarraStato")));
        v->addWidget(ChkLoadImage = crea<QCheckBox>(p, QStringLiteral("ChkLoadImage")));
        v->addWidget(ChkUndoImmagine = crea<QCheckBox>(p, QStringLiteral("ChkUndoImmagine")));
        Frame2 = crea<QGroupBox>(p, QStringLiteral("Frame2"));
        auto *f = new QVBoxLayout(Frame2);
        f->addWidget(chkAutoThumb = crea<QCheckBox>(Frame2, QStringLiteral("chkAutoThumb")));
        // In step with the sizes 50, 80 and 100 that Form_Load and salva use by the same index.
        const char *misure[] = {"50 x 50", "80 x 80", "100 x 100"};
        auto *misura = new QHBoxLayout;
        for (int i = 0; i < 3; ++i)
            misura->addWidget(optDimThumb[i] = crea<QRadioButton>(
                                  Frame2, elemento("optDimThumb", i), QLatin1String(misure[i])));
        f->addLayout(misura);
        v->addWidget(Frame2);
        v->addStretch();
    }
    // Tab 3: compression and encryption.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        // Each set of three gets a group box of its own as parent: radio buttons exclude one
        // another among the children of one parent, so the two choices stay apart.
        auto gruppo = [&](const char *nome, const char *opzioni, QRadioButton **o) {
            auto *fr = crea<QGroupBox>(p, QLatin1String(nome));
            auto *l = new QVBoxLayout(fr);
            for (int i = 0; i < 3; ++i)
                l->addWidget(o[i] = crea<QRadioButton>(fr, elemento(opzioni, i)));
            v->addWidget(fr);
        };
        gruppo("FrmCompattazione", "ChkCompatta", ChkCompatta);
        gruppo("FrmCrittografia", "ChkCripta", ChkCripta);
        // Hidden, yet still part of the choice: a stored mode 3 checks it in Form_Load and salva
        // writes 3 back, with neither visible button checked.
        ChkCripta[2]->setVisible(false);
        v->addStretch();
    }
    // Tab 4 (hidden): reindex, language, prints.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        v->addWidget(ChkReindex = crea<QCheckBox>(p, QStringLiteral("ChkReindex")));
        auto *fr = crea<QGroupBox>(p, QStringLiteral("Frame1"));
        auto *l = new QHBoxLayout(fr);
        l->addWidget(optItaliano =
                         crea<QRadioButton>(fr, QStringLiteral("optItaliano"), "Italiano"));
        l->addWidget(OptEnglish = crea<QRadioButton>(fr, QStringLiteral("OptEnglish"), "English"));
        l->addWidget(OptFrench = crea<QRadioButton>(fr, QStringLiteral("OptFrench"), "Français"));
        l->addWidget(OptDeutch = crea<QRadioButton>(fr, QStringLiteral("OptDeutch"), "Deutsch"));
        l->addWidget(OptSpan = crea<QRadioButton>(fr, QStringLiteral("OptSpan"), "Español"));
        v->addWidget(fr);
        v->addWidget(ChkLancio = crea<QCheckBox>(p, QStringLiteral("ChkLancio")));
        v->addStretch();
    }
    // Tab 5: pre-mastering.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        auto *fr = crea<QGroupBox>(p, QStringLiteral("FrameMast"));
        auto *l = new QGridLayout(fr);
        l->addWidget(ChkComprimi = crea<QCheckBox>(fr, QStringLiteral("ChkComprimi")), 0, 0, 1, 3);
        l->addWidget(ChkEliminaOrig = crea<QCheckBox>(fr, QStringLiteral("ChkEliminaOrig")), 1, 0,
                     1, 3);
        l->addWidget(ChkVolumimult = crea<QCheckBox>(fr, QStringLiteral("ChkVolumimult")), 2, 0);
        l->addWidget(TxtVolumeSize = crea<QLineEdit>(fr, QStringLiteral("TxtVolumeSize")), 2, 1);
        TxtVolumeSize->setFixedWidth(ui::toPixels(900));
        l->addWidget(lblDimensioni = crea<QLabel>(fr, QStringLiteral("lblDimensioni")), 2, 2);
        l->addWidget(ChkOverWritePrompt = crea<QCheckBox>(fr, QStringLiteral("ChkOverWritePrompt")),
                     3, 0, 1, 3);
        l->addWidget(ChkOverWriteold = crea<QCheckBox>(fr, QStringLiteral("ChkOverWriteold")), 4, 0,
                     1, 3);
        l->addWidget(ChkIgnoreOffLine = crea<QCheckBox>(fr, QStringLiteral("ChkIgnoreOffLine")), 5,
                     0, 1, 3);
        l->setColumnStretch(3, 1);
        v->addWidget(fr);
        v->addStretch();
    }
    // Tab 6: the protocol register of the current archive.
    {
        QWidget *p = pagina();
        auto *v = new QVBoxLayout(p);
        v->addWidget(ChkAttivaProtocollo =
                         crea<QCheckBox>(p, QStringLiteral("ChkAttivaProtocollo")));
        FrmProtocollo = crea<QGroupBox>(p, QStringLiteral("FrmProtocollo"));
        auto *l = new QGridLayout(FrmProtocollo);
        for (int i = 0; i < 3; ++i)
            l->addWidget(OptNumera[i] = crea<QRadioButton>(FrmProtocollo, elemento("OptNumera", i)),
                         i, 0, 1, 4);
        l->addWidget(ChkAutoProtocollo =
                         crea<QCheckBox>(FrmProtocollo, QStringLiteral("ChkAutoProtocollo")),
                     3, 0, 1, 4);
        l->addWidget(LblAnno = crea<QLabel>(FrmProtocollo, QStringLiteral("LblAnno")), 4, 0);
        l->addWidget(MskAnno = crea<QLineEdit>(FrmProtocollo, QStringLiteral("MskAnno")), 4, 1);
        MskAnno->setMaxLength(4);
        // Fewer than four digits must be allowed while typing; salva asks for all four.
        MskAnno->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,4}")), MskAnno));
        MskAnno->setFixedWidth(ui::toPixels(900));
        l->addWidget(lblSerie = crea<QLabel>(FrmProtocollo, QStringLiteral("lblSerie")), 4, 2);
        l->addWidget(TxtSerie = crea<QLineEdit>(FrmProtocollo, QStringLiteral("TxtSerie")), 4, 3);
        TxtSerie->setMaxLength(1);
        TxtSerie->setFixedWidth(ui::toPixels(450));
        l->setColumnStretch(4, 1);
        v->addWidget(FrmProtocollo);
        v->addStretch();
    }

    connect(CmdOk, &QPushButton::clicked, this, &FrmImpostazioni::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmImpostazioni::CmdAnnulla_Click);
    connect(CmdTmp, &QPushButton::clicked, this, &FrmImpostazioni::CmdTmp_Click);
    connect(CmdAggiungi, &QPushButton::clicked, this, &FrmImpostazioni::CmdAggiungi_Click);
    connect(CmdRimuovi, &QPushButton::clicked, this, &FrmImpostazioni::CmdRimuovi_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmImpostazioni::Command1_Click);
    // itemChanged comes for icons, keys and texts set by the code as well as for a rename, hence
    // the riempiendo_ flag.
    connect(ListView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *voce) { ListView1_AfterLabelEdit(voce); });
    // toggled also fires when the code changes the box, so loading the page brings the group into
    // step as a click does.
    connect(ChkAttivaProtocollo, &QCheckBox::toggled, this, [this](bool on) {
        FrmProtocollo->setEnabled(on);
        AbilitaProtocollo(on);
    });
    // The user switching the register on: a register numbers by some kind, the first when none
    // was ever chosen.
    connect(ChkAttivaProtocollo, &QCheckBox::clicked, this, [this](bool on) {
        if (on && !OptNumera[0]->isChecked() && !OptNumera[1]->isChecked() &&
            !OptNumera[2]->isChecked())
            OptNumera[0]->setChecked(true);
    });
    connect(ChkVolumimult, &QCheckBox::toggled, this, [this](bool on) {
        TxtVolumeSize->setEnabled(on);
        lblDimensioni->setEnabled(on);
    });
    // ChkOverWriteold depends on this box: unticking it clears and greys the other, while ticking
    // it again just enables it.
    connect(ChkOverWritePrompt, &QCheckBox::toggled, this, [this](bool on) {
        ChkOverWriteold->setEnabled(on);
        if (!on)
            ChkOverWriteold->setChecked(false);
    });
    // The two boxes are greyed but keep their ticks, which salva stores as they stand.
    connect(ChkMantieni, &QCheckBox::toggled, this, [this](bool on) {
        ChkOpzEst[0]->setEnabled(!on);
        ChkOpzEst[2]->setEnabled(!on);
    });
    // textEdited comes from typing and not from setText, so the correction does not call itself:
    // 1801 becomes 1800 at the fourth digit.
    connect(TxtVolumeSize, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (vb::Val(t) > 1800)
            TxtVolumeSize->setText(QStringLiteral("1800"));
    });
    connect(TxtSerie, &QLineEdit::editingFinished, this,
            [this] { TxtSerie->setText(TxtSerie->text().toUpper()); });
}

// Reads the globals into the controls and changes no setting. salva stores the controls of the
// hidden tabs too, so a control not filled here would have its blank state stored over the real
// value on OK.
void FrmImpostazioni::Form_Load()
{
    // Hiding keeps a tab's index, so the numbers used below hold for the visible ones.
    TabOpzioni->setTabVisible(4, false);
    TabOpzioni->setTabVisible(1, false);
    // An offset outside the list checks no language button, and salva then leaves the language as
    // it is.
    switch (MainApi::BaseLingua) {
    case 0:
        optItaliano->setChecked(true);
        break;
    case 5000:
        OptEnglish->setChecked(true);
        break;
    case 10000:
        OptFrench->setChecked(true);
        break;
    case 15000:
        OptDeutch->setChecked(true);
        break;
    case 20000:
        OptSpan->setChecked(true);
        break;
    default:
        break;
    }
    Command1->setToolTip(testo(891));
    ChkReindex->setText(QStringLiteral("Reindex"));
    const std::pair<int, int> schede[] = {{0, 410}, {1, 165}, {2, 903},
                                          {3, 644}, {5, 475}, {6, 773}};
    for (const auto &[scheda, id] : schede)
        TabOpzioni->setTabText(scheda, testo(id));
    const std::pair<QWidget *, int> testi[] = {{LblTemporaneo, 580},
                                               {chkSiKey, 919},
                                               {CmdAggiungi, 23},
                                               {CmdRimuovi, 89},
                                               {ChkOpzEst[0], 512},
                                               {ChkOpzEst[1], 513},
                                               {ChkOpzEst[2], 511},
                                               {ChkDocAcq, 621},
                                               {ChkMantieni, 413},
                                               {ChkBarraStato, 635},
                                               {ChkLoadImage, 636},
                                               {ChkUndoImmagine, 637},
                                               {chkAutoThumb, 1057},
                                               {ChkCompatta[0], 638},
                                               {ChkCompatta[1], 639},
                                               {ChkCompatta[2], 640},
                                               {ChkCripta[0], 641},
                                               {ChkCripta[1], 642},
                                               {ChkLancio, 612},
                                               {ChkComprimi, 738},
                                               {ChkEliminaOrig, 739},
                                               {ChkVolumimult, 740},
                                               {lblDimensioni, 741},
                                               {ChkOverWritePrompt, 746},
                                               {ChkOverWriteold, 745},
                                               {ChkIgnoreOffLine, 747},
                                               {ChkAttivaProtocollo, 905},
                                               {OptNumera[0], 906},
                                               {OptNumera[1], 907},
                                               {OptNumera[2], 908},
                                               {ChkAutoProtocollo, 909},
                                               {LblAnno, 869},
                                               {lblSerie, 866},
                                               {CmdOk, 74},
                                               {CmdAnnulla, 44}};
    for (const auto &[w, id] : testi) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(testo(id));
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(testo(id));
    }
    // These frames have no member pointer and are looked up by object name, which must match the
    // one given in the constructor.
    for (const auto &[nome, id] :
         {std::pair{"FrmCompattazione", 643}, {"FrmCrittografia", 644}, {"FrameMast", 744}}) {
        control<QGroupBox>(QLatin1String(nome))->setTitle(testo(id));
    }
    setCaption(testo(369));

    // cartellaScelta_ stays empty until CmdTmp_Click picks a folder; salva changes the work folder
    // for a picked one that differs from cartellaCaricata_.
    cartellaCaricata_ = MainDb::CartellaAppo;
    cartellaScelta_.clear();
    TxtTmp->setText(cartellaCaricata_);

    // Element 0 of the list is not shown, so box index and list index differ by one. With 10 fixed
    // types, they are elements 1 to 10 and box indexes 0 to 9, and the user's first is at box
    // index 10.
    for (int i = 1; i < MainDb::ElencoEstensioni.size(); ++i)
        CmbExt->addItem(MainDb::TestoFisso(MainDb::ElencoEstensioni[i], 3) + QLatin1Char(',') +
                        MainDb::TestoFisso(MainDb::ElencoDescrEstensioni[i], 20));
    CmbExt->setCurrentIndex(0);

    ChkOpzEst[0]->setChecked(MainDb::ProponiCartella);
    ChkOpzEst[1]->setChecked(MainDb::ProponiTitolo);
    ChkOpzEst[2]->setChecked(MainDb::ProponiTipoDocumento);
    ChkBarraStato->setChecked(LEAD::MostraBarraStato);
    ChkUndoImmagine->setChecked(MainDb::UndoImmagine);
    ChkLoadImage->setChecked(LEAD::OpzioniApertura);
    // A stored 2 checks the second button, 3 the third, and any other text, an empty one included,
    // the first.
    auto modo = [](const QString &m, QRadioButton **o) {
        o[m == QLatin1String("2") ? 1 : m == QLatin1String("3") ? 2 : 0]->setChecked(true);
    };
    modo(MainDb::ModoCrittografia, ChkCripta);
    modo(MainDb::ModoCompressione, ChkCompatta);
    ChkReindex->setChecked(Generiche::Reindicizza);
    ChkLancio->setChecked(MainDb::UsaWordPad);
    ChkDocAcq->setChecked(MainDb::MostraListaDoc);
    ChkMantieni->setChecked(MainDb::MantieniDati);
    ChkComprimi->setChecked(MainApi::CompressTarget != 0);
    ChkEliminaOrig->setChecked(MainApi::RemoveOriginal != 0);
    ChkVolumimult->setChecked(MainApi::MakeVolumes != 0);
    TxtVolumeSize->setText(QString::number(MainApi::VolumeSize));
    ChkOverWritePrompt->setChecked(MainApi::OverWritePrompt != 0);
    ChkOverWriteold->setChecked(MainApi::OverWriteOld != 0);
    ChkIgnoreOffLine->setChecked(MainApi::IgnoreOffLine != 0);
    chkSiKey->setChecked(Generiche::IndicizzaChiavi);
    chkAutoThumb->setChecked(Generiche::AutoThumb);
    // A size other than these three leaves the buttons empty, and salva then keeps DimThumb
    // unchanged.
    for (int i = 0; i < 3; ++i)
        optDimThumb[i]->setChecked(Generiche::DimThumb == (int[]){50, 80, 100}[i]);
    // Set outright, because toggled is silent when setChecked leaves a box as it was: a
    // ChkVolumimult that loads unticked would not grey its companions.
    ChkOverWriteold->setEnabled(ChkOverWritePrompt->isChecked());
    TxtVolumeSize->setEnabled(ChkVolumimult->isChecked());
    lblDimensioni->setEnabled(ChkVolumimult->isChecked());
    ChkOpzEst[0]->setEnabled(!ChkMantieni->isChecked());
    ChkOpzEst[2]->setEnabled(!ChkMantieni->isChecked());

    caricaElenco();
    Frame2->setVisible(Generiche::ThumbnailAttivi);
    SettaPaginaProtocollo();
    // Wide enough for every visible tab's caption, in either language.
    const int larghezza = TabOpzioni->tabBar()->sizeHint().width() + ui::toPixels(600);
    setMinimumSize(std::max(larghezza, ui::toPixels(7800)), ui::toPixels(5200));
    if (outerWindow() != this)
        outerWindow()->resize(outerWindow()->sizeHint());
}

// Runs on loading and again when an archive opened meanwhile brings other protocol settings, so
// edits not yet confirmed on this page are replaced.
void FrmImpostazioni::SettaPaginaProtocollo()
{
    ChkAutoProtocollo->setChecked(ModDatiAgg::ProtocolloAutomatico);
    ChkAttivaProtocollo->setChecked(ModDatiAgg::ProtocolloAttivo);
    MskAnno->setText(QString::number(ModDatiAgg::AnnoProtocollo));
    TxtSerie->setText(ModDatiAgg::SerieProtocollo.trimmed());
    FrmProtocollo->setEnabled(ChkAttivaProtocollo->isChecked());
    AbilitaProtocollo(ChkAttivaProtocollo->isChecked());
    MostraNumerazione();
}

// A control disabled by its own setEnabled(false) stays so when just its group box is enabled, so
// switching the register on must enable these one by one.
void FrmImpostazioni::AbilitaProtocollo(bool Abilita)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{OptNumera[0], OptNumera[1], OptNumera[2],
                                          ChkAutoProtocollo, LblAnno, lblSerie, MskAnno, TxtSerie})
        w->setEnabled(Abilita);
}

// Brings the buttons back to the stored kind: 0 to 2 check one of them, and 3, no kind chosen,
// leaves all three empty. salva calls it too, to undo a refused change.
void FrmImpostazioni::MostraNumerazione()
{
    for (int i = 0; i < 3; ++i) {
        // An exclusive button cannot be unchecked while it is the checked one, so exclusion is
        // lifted for the moment of the change.
        OptNumera[i]->setAutoExclusive(false);
        OptNumera[i]->setChecked(ModDatiAgg::TipoNumerazione == i);
        OptNumera[i]->setAutoExclusive(true);
    }
}

// --- The list of archives ---

void FrmImpostazioni::caricaElenco()
{
    riempiendo_ = true;
    ListView1->clear();
    ListView1->setHeaderLabels({QStringLiteral("Database"), testo(996), testo(994)});
    // Position among the entries shown, counted from 1, with 0 for none. With slots 1 and 3 in use
    // and 3 current, it becomes 2 and the entry is at row 1 of the tree.
    IndiceCorrente = 0;
    int posizione = 0;
    for (int slot = 1; slot <= MainDb::NumeroSlotArchivi; ++slot) {
        const QString &path = MainDb::ElencoPathArchivi[slot];
        // A star in the path or the description marks a slot without an archive to show.
        if (path == QLatin1String("*") || MainDb::ElencoDescrArchivi[slot] == QLatin1String("*"))
            continue;
        ++posizione;
        const bool corrente = MainDb::StessaCartella(path, MainDb::CartellaDati);
        aggiungiVoce(slot, MainDb::ElencoDescrArchivi[slot], corrente);
        if (corrente)
            IndiceCorrente = std::int16_t(posizione);
    }
    if (IndiceCorrente != 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(IndiceCorrente - 1));
    } else {
        // No listed archive is current: an entry stands for the default archive, under a key
        // that no slot can have.
        auto *voce = new QTreeWidgetItem(ListView1, {QStringLiteral("DEFAULT")});
        voce->setData(0, kChiave, QStringLiteral("D0"));
        voce->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
        ListView1->resizeColumnToContents(0);
    }
    riempiendo_ = false;
}

// Serves the first filling and later additions alike; the new row goes to the end, whatever its
// slot number.
void FrmImpostazioni::aggiungiVoce(int slot, const QString &descrizione, bool corrente)
{
    // The changes below raise itemChanged, and without the flag ListView1_AfterLabelEdit would
    // take them for renames and store the description again.
    riempiendo_ = true;
    auto *voce = new QTreeWidgetItem(ListView1, {descrizione});
    voce->setData(0, kChiave, QStringLiteral("D%1").arg(slot));
    voce->setFlags(voce->flags() | Qt::ItemIsEditable);
    // The icon before the columns are measured, so that the name beside it is not cut.
    voce->setIcon(0, style()->standardIcon(corrente ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon));
    mostraDove(voce, MainDb::ElencoPathArchivi[slot]);
    riempiendo_ = false;
}

// Must run while riempiendo_ is set, as its setText calls raise itemChanged too.
void FrmImpostazioni::mostraDove(QTreeWidgetItem *voce, const QString &cartella)
{
    // The server as its link names it: host, port, database and user, never a password.
    voce->setText(1, QDir::toNativeSeparators(cartella));
    voce->setText(2, MainDb::DescriviServer(MainDb::ServerArchivio(cartella)));
    for (int c = 1; c < 3; ++c)
        voce->setToolTip(c, voce->text(c));
    // Every column as wide as its longest text: a long one scrolls, none is cut.
    for (int c = 0; c < 3; ++c)
        ListView1->resizeColumnToContents(c);
}

// Moves the icon of the current archive to this entry and switches nothing itself. The highlight
// is dropped with evidenziato_, so an entry command then needs a fresh press on the list.
void FrmImpostazioni::segnaCorrente(QTreeWidgetItem *scelta)
{
    riempiendo_ = true;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *voce = ListView1->topLevelItem(i);
        voce->setIcon(
            0, style()->standardIcon(voce == scelta ? QStyle::SP_DriveHDIcon : QStyle::SP_DirIcon));
        voce->setSelected(false);
    }
    riempiendo_ = false;
    evidenziato_ = nullptr;
}

// D12 gives 12. No entry and the default entry D0 both give 0, which no slot uses.
int FrmImpostazioni::slotEvidenziato() const
{
    return evidenziato_ ? evidenziato_->data(0, kChiave).toString().mid(1).toInt() : 0;
}

// The path comes from the settings store rather than from ElencoPathArchivi, and is empty when no
// slot is highlighted or none is stored for it.
QString FrmImpostazioni::cartellaEvidenziata() const
{
    const int slot = slotEvidenziato();
    return slot ? registry::getSetting(kDatabase, QStringLiteral("DbPath") + MainApi2::Slot(slot),
                                       QString())
                : QString();
}

// Takes a finished rename. The store is written first and the list in memory follows on success,
// so both agree; if writing fails, the entry gets its old description back.
void FrmImpostazioni::ListView1_AfterLabelEdit(QTreeWidgetItem *voce)
{
    if (riempiendo_)
        return;
    const int slot = voce->data(0, kChiave).toString().mid(1).toInt();
    // A key that names no slot, such as D0, has no DbDesc entry to write, so the new text is not
    // stored.
    if (slot < 1 || slot > MainDb::NumeroSlotArchivi) {
        riempiendo_ = true;
        voce->setText(0, MainDb::ElencoDescrArchivi[qBound(0, slot, 1000)]);
        riempiendo_ = false;
        return;
    }
    const QString nuovo = voce->text(0);
    if (registry::saveSetting(kDatabase, QStringLiteral("DbDesc") + MainApi2::Slot(slot), nuovo))
        MainDb::ElencoDescrArchivi[slot] = nuovo;
    else {
        riempiendo_ = true;
        voce->setText(0, MainDb::ElencoDescrArchivi[slot]);
        riempiendo_ = false;
    }
}

// Runs before the tree handles the press, so currentItem and isSelected still describe the state
// before it.
void FrmImpostazioni::ListView1_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    setFocus();
    evidenziato_ = ListView1->itemAt(pos);
    QTreeWidgetItem *selezionata = ListView1->currentItem();
    // True when the press hits an entry and the current one was selected beforehand. A right press
    // on a list with no selection therefore offers just the commands for creating and searching.
    const bool completo = selezionata && selezionata->isSelected() && evidenziato_;
    ListView1->clearSelection();
    if (completo)
        ListView1->setCurrentItem(evidenziato_);
    if (button != Qt::RightButton)
        return;
    if (FinestraPrincipale *p = finestraPrincipale()) {
        // These act on an existing archive and are shown for a full highlight alone; the three
        // after them need no entry.
        for (const char *voce : {"mnuEliminaDatabase", "mnuImpDatabasecorr", "mnuInfoDatabase",
                                 "mnuUtenteDatabaseServer"})
            p->MostraMenu(QLatin1String(voce), completo);
        p->MostraMenu(QStringLiteral("mnuCreadatabase"), true);
        p->MostraMenu(QStringLiteral("mnuCreaDatabaseServer"), true);
        p->MostraMenu(QStringLiteral("mnuCercaDatabase"), true);
        p->PopupMenu(QStringLiteral("mnupopup5"));
    }
}

bool FrmImpostazioni::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        ListView1_MouseDown(m->button(), m->position().toPoint());
        // A right press stops here, as the pop-up has dealt with it and the selection is already
        // set; other presses go on to the tree, which needs them to select and to start a rename.
        return m->button() == Qt::RightButton;
    }
    return ui::Form::eventFilter(watched, event);
}

void FrmImpostazioni::CreaArchivio()
{
    const int slot = MainDb::CreaNuovoArchivio();
    // Slot 0 means that no archive was made, and the list stays as it is.
    if (slot != 0)
        aggiungiVoce(slot, MainDb::ElencoDescrArchivi[slot], false);
}

void FrmImpostazioni::CreaArchivioServer()
{
    auto *dialogo = ui::Forms::instance<FrmArchivioServer>();
    const QString server = dialogo->Chiedi(true);
    // The folder is copied before Unload, after which the dialog's members are not to be relied
    // on.
    const QString cartella = dialogo->Cartella;
    dialogo->Unload();
    if (server.isEmpty())
        return;
    const int slot = MainDb::CreaNuovoArchivioServer(cartella, server);
    if (slot != 0)
        aggiungiVoce(slot, MainDb::ElencoDescrArchivi[slot], false);
}

void FrmImpostazioni::EliminaArchivio()
{
    // Copied first because evidenziato_ is cleared before the entry goes, so that it does not
    // point at a deleted item. Deleting a QTreeWidgetItem also takes it out of the tree.
    QTreeWidgetItem *voce = evidenziato_;
    if (voce && MainDb::EliminaArchivio(slotEvidenziato())) {
        evidenziato_ = nullptr;
        delete voce;
    }
}

void FrmImpostazioni::CercaArchivio()
{
    auto *scelta = ui::Forms::instance<FrmLDir>();
    scelta->ImpostaCartella(MainDb::CartellaDati);
    scelta->Show(ui::vbModal);
    const bool ok = scelta->LastCommand == QLatin1String("OK");
    const QString cartella = scelta->Percorso;
    scelta->Unload();
    if (!ok)
        return;
    // Set by MainDb::CercaArchivio: a folder new to the list gets an entry, one already registered
    // is found by its key and marked.
    bool eraRegistrato = false;
    const int slot = MainDb::CercaArchivio(cartella, eraRegistrato);
    if (slot == 0)
        return;
    if (!eraRegistrato) {
        aggiungiVoce(slot, MainDb::ElencoDescrArchivi[slot], false);
        return;
    }
    const QString chiave = QStringLiteral("D%1").arg(slot);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->data(0, kChiave).toString() == chiave)
            segnaCorrente(ListView1->topLevelItem(i));
}

void FrmImpostazioni::ImpostaArchivioCorrente()
{
    QTreeWidgetItem *voce = evidenziato_;
    ui::WaitCursor attesa(*this);
    if (!voce || !MainDb::ImpostaArchivioCorrente(slotEvidenziato()))
        return;
    // The switch is read again after the change of archive; otherwise OK would copy the old tick
    // over the value now in force.
    chkSiKey->setChecked(Generiche::IndicizzaChiavi);
    segnaCorrente(voce);
}

void FrmImpostazioni::AggiungiUtenteServer()
{
    const QString cartella = cartellaEvidenziata();
    if (!cartella.isEmpty())
        MainDb::AggiungiUtenteServer(cartella);
}

void FrmImpostazioni::InfoArchivio()
{
    if (!evidenziato_)
        return;
    const int slot = slotEvidenziato();
    // With the default of a star, a slot without a stored path shows * in the note instead of
    // nothing.
    const QString cartella = registry::getSetting(
        kDatabase, QStringLiteral("DbPath") + MainApi2::Slot(slot), QStringLiteral("*"));
    frmPostit::Mostra(evidenziato_->text(0),
                      testo(231) + QLatin1Char(' ') + evidenziato_->text(0) +
                          QStringLiteral("\n\n") + testo(470) + QLatin1Char(' ') + cartella,
                      QCursor::pos() + QPoint(10, 10));
}

void FrmImpostazioni::Command1_Click()
{
    auto *info = ui::Forms::instance<frminfo>();
    info->lblInformazioni->setText(testo(893));
    info->Show(ui::vbModal);
}

// --- Buttons ---

void FrmImpostazioni::CmdTmp_Click()
{
    const QString scelta = ui::BrowseForFolder(testo(913));
    if (scelta.isEmpty())
        return;
    // Ends in one slash: C:/Tmp becomes C:/Tmp/, while the root C:/ stays as it is. Nothing is
    // stored until OK.
    cartellaScelta_ = scelta.endsWith(QLatin1Char('/')) ? scelta : scelta + QLatin1Char('/');
    TxtTmp->setText(cartellaScelta_);
}

void FrmImpostazioni::CmdAggiungi_Click()
{
    // FrmEstens finds this loaded form and adds to CmbExt itself, so there is no result to read.
    ui::Forms::instance<FrmEstens>()->Show(ui::vbModal);
}

void FrmImpostazioni::CmdRimuovi_Click()
{
    // The fixed types come first in the box, so an index below their number is refused; so is -1,
    // when nothing is selected.
    if (CmbExt->currentIndex() < MainDb::NumeroEstensioniFisse) {
        ui::MsgBox(testo(347), ui::vbOKOnly, ui::ProductName);
        return;
    }
    if (ui::MsgBox(testo(675), ui::vbYesNo | ui::vbQuestion, testo(158)) == ui::vbYes)
        CmbExt->removeItem(CmbExt->currentIndex());
}

void FrmImpostazioni::CmdAnnulla_Click()
{
    Unload();
}

void FrmImpostazioni::CmdOk_Click()
{
    if (salva())
        Unload();
}

// Checks everything first; only then applies and stores it all. False (form left open) on a
// refusal, with nothing changed.
bool FrmImpostazioni::salva()
{
    // --- Checks ---
    const QString anno = MskAnno->text().trimmed();
    // Asked for even with the register switched off, since the year is stored in either case.
    if (anno.size() != 4) {
        ui::MsgBox(testo(869) + QStringLiteral(": ") +
                       (inglese() ? QStringLiteral("four digits are needed.")
                                  : QStringLiteral("servono quattro cifre.")),
                   ui::vbInformation, ui::ProductName);
        return false;
    }
    // 3 stands for no kind chosen, as in TipoNumerazione.
    int tpa = 3;
    for (int i = 0; i < 3; ++i)
        if (OptNumera[i]->isChecked())
            tpa = i;
    const bool archivioAperto = bool(MainDb::DbArchivio);
    // With an archive open, a kind once set changes just while Protocolli has no entries; a first
    // choice is not checked against the table.
    if (ModDatiAgg::TipoNumerazione != 3 && tpa != ModDatiAgg::TipoNumerazione && archivioAperto) {
        bool protocollati = false;
        try {
            // One row is enough to tell. A failed query is logged and leaves protocollati false,
            // so the change goes on.
            db::Recordset rs =
                MainDb::DbArchivio.OpenRecordset(QStringLiteral("SELECT 1 FROM Protocolli LIMIT 1"),
                                                 QVariantList{}, db::dbOpenSnapshot);
            protocollati = !rs.EOF_();
        } catch (const std::exception &e) {
            Errori::Registra(lcShell(), e, QStringLiteral("looking for protocol entries"));
        }
        if (protocollati) {
            ui::MsgBox(testo(1052) + QStringLiteral("\r\n") + testo(1053), ui::vbInformation);
            // Puts the buttons back to the stored kind, so that the next OK does not meet the same
            // refusal.
            MostraNumerazione();
            return false;
        }
    }
    if (ChkAttivaProtocollo->isChecked() && tpa == 3) {
        ui::MsgBox(testo(1054), ui::vbInformation);
        return false;
    }

    // --- Apply and store ---
    // 1. Work folder.
    if (!cartellaScelta_.isEmpty() && cartellaScelta_ != cartellaCaricata_) {
        // The folder is stored in both cases. With an archive open the running program keeps the
        // old one; with none open it is replaced at once, and the database is closed and opened
        // again with it.
        registry::saveSetting(kDatabase, QStringLiteral("Appo"), cartellaScelta_);
        if (archivioAperto) {
            ui::MsgBox(testo(402), ui::vbInformation, ui::ProductName);
        } else {
            MainDb::CartellaAppo = cartellaScelta_;
            MainDb::ChiudiDatabase();
            ui::MsgBox(testo(403), ui::vbInformation, ui::ProductName);
            Generiche::ApriArchivio(false);
        }
    }
    // 2. File types: the user's from Ext1 on without a gap, the rest blanked.
    MainDb::ElencoEstensioni = MainDb::ElencoEstensioni.mid(0, MainDb::NumeroEstensioniFisse + 1);
    MainDb::ElencoDescrEstensioni =
        MainDb::ElencoDescrEstensioni.mid(0, MainDb::NumeroEstensioniFisse + 1);
    int n = 1;
    // i walks the box from the first type of the user's while n numbers the stored entries from 1.
    // From "dwg,Disegno", left(3) takes dwg and mid(4) takes Disegno, stepping over the comma at
    // position 3.
    for (int i = MainDb::NumeroEstensioniFisse; i < CmbExt->count(); ++i, ++n) {
        const QString voce = CmbExt->itemText(i);
        registry::saveSetting(kEstensioni, QStringLiteral("Ext%1").arg(n), voce);
        MainDb::ElencoEstensioni << MainDb::TestoFisso(voce.left(3), 3);
        MainDb::ElencoDescrEstensioni << MainDb::TestoFisso(voce.mid(4), 20);
    }
    // If Ext1 to Ext3 were stored and two types remain, the loop above rewrites Ext1 and Ext2, and
    // this one empties Ext3 and stops at the missing Ext4.
    for (; registry::settingExists(kEstensioni, QStringLiteral("Ext%1").arg(n)); ++n)
        registry::saveSetting(kEstensioni, QStringLiteral("Ext%1").arg(n), QString());
    // 3 to 6. Options.
    auto opzione = [](const char *chiave, bool &variabile, const QCheckBox *c) {
        variabile = c->isChecked();
        registry::saveSetting(kOpzioni, QLatin1String(chiave), siNo(variabile));
    };
    opzione("CartellaDir", MainDb::ProponiCartella, ChkOpzEst[0]);
    opzione("FileTitolo", MainDb::ProponiTitolo, ChkOpzEst[1]);
    opzione("EsteDoc", MainDb::ProponiTipoDocumento, ChkOpzEst[2]);
    opzione("BarraStato", LEAD::MostraBarraStato, ChkBarraStato);
    opzione("UndoImmagine", MainDb::UndoImmagine, ChkUndoImmagine);
    opzione("LoadImage", LEAD::OpzioniApertura, ChkLoadImage);
    LEAD::AggiornaBarraStato();
    // The reverse of modo in Form_Load: buttons 0, 1 and 2 give 1, 2 and 3.
    auto modo = [](QRadioButton *const *o) {
        return o[0]->isChecked()   ? QStringLiteral("1")
               : o[1]->isChecked() ? QStringLiteral("2")
                                   : QStringLiteral("3");
    };
    MainDb::ModoCrittografia = modo(ChkCripta);
    registry::saveSetting(kOpzioni, QStringLiteral("Crittografa"), MainDb::ModoCrittografia);
    MainDb::ModoCompressione = modo(ChkCompatta);
    registry::saveSetting(kOpzioni, QStringLiteral("Compatta"), MainDb::ModoCompressione);
    opzione("PraxoLanch", MainDb::UsaWordPad, ChkLancio);
    opzione("ListaDoc", MainDb::MostraListaDoc, ChkDocAcq);
    opzione("Mantieni", MainDb::MantieniDati, ChkMantieni);
    opzione("Reindex", Generiche::Reindicizza, ChkReindex);
    // The FrmStory window goes with the option: once MostraListaDoc is off, a loaded one is closed
    // at once.
    if (!MainDb::MostraListaDoc)
        if (FrmStory *storia = ui::Forms::loadedInstance<FrmStory>())
            storia->Unload();
    // 7. Pre-mastering.
    MainApi::CompressTarget = ChkComprimi->isChecked();
    MainApi::RemoveOriginal = ChkEliminaOrig->isChecked();
    MainApi::MakeVolumes = ChkVolumimult->isChecked();
    MainApi::VolumeSize = dimensioneVolume(TxtVolumeSize->text());
    MainApi::OverWritePrompt = ChkOverWritePrompt->isChecked();
    MainApi::OverWriteOld = ChkOverWriteold->isChecked();
    MainApi::IgnoreOffLine = ChkIgnoreOffLine->isChecked();
    // OverWriteOld goes before OverWritePrompt here, the other way round from the lines above;
    // swapped arguments might compile unnoticed.
    Generiche::SalvaOpzioniVolumi(MainApi::CompressTarget, MainApi::RemoveOriginal,
                                  MainApi::MakeVolumes, MainApi::VolumeSize, MainApi::OverWriteOld,
                                  MainApi::OverWritePrompt, MainApi::IgnoreOffLine);
    // 8. Language: from the next start.
    const std::pair<QRadioButton *, int> lingue[] = {{OptEnglish, 5000},
                                                     {optItaliano, 0},
                                                     {OptFrench, 10000},
                                                     {OptDeutch, 15000},
                                                     {OptSpan, 20000}};
    // BaseLingua itself is not changed, so the texts keep their language in this run. The first
    // checked button ends the search, and an unchanged language stores nothing.
    for (const auto &[o, offset] : lingue) {
        if (!o->isChecked())
            continue;
        if (offset != MainApi::BaseLingua) {
            registry::saveSetting(kOpzioni, QStringLiteral("Lingua"), QString::number(offset));
            ui::MsgBox(testo(402), ui::vbInformation, ui::ProductName);
        }
        break;
    }
    // 9 to 15. Keywords, thumbnails, protocol.
    Generiche::IndicizzaChiavi = chkSiKey->isChecked();
    // The slot of the current archive is found anew before its protocol settings are stored at the
    // end.
    ModDatiAgg::TrovaIndiceDatabase();
    Generiche::AutoThumb = chkAutoThumb->isChecked();
    for (int i = 0; i < 3; ++i)
        if (optDimThumb[i]->isChecked())
            Generiche::DimThumb = std::uint8_t((int[]){50, 80, 100}[i]);
    registry::saveSetting(kOpzioni, QStringLiteral("DimThumb"),
                          QString::number(Generiche::DimThumb));
    registry::saveSetting(kOpzioni, QStringLiteral("AutoThumb"), siNo(Generiche::AutoThumb));
    ModDatiAgg::ProtocolloAttivo = ChkAttivaProtocollo->isChecked();
    ModDatiAgg::ProtocolloAutomatico = ChkAutoProtocollo->isChecked();
    ModDatiAgg::TipoNumerazione = tpa;
    ModDatiAgg::AnnoProtocollo = std::int16_t(anno.toInt());
    // Raised again here, so that the stored letter does not depend on editingFinished having come
    // first.
    const QString serie = TxtSerie->text().toUpper();
    // The series is one character in either case, a blank standing for none; SettaPaginaProtocollo
    // trims it back to an empty box.
    ModDatiAgg::SerieProtocollo = serie.isEmpty() ? QStringLiteral(" ") : serie.left(1);
    // The archive's Setup row first, then the year and series of its slot.
    try {
        // A failure here is shown to the user, but the form still closes: the options before it
        // are already stored.
        ModDatiAgg::SalvaImpostazioniProtocollo();
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
    }
    return true;
}

// --- Menus ---

void FrmImpostazioni::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmImpostazioni::Form_Deactivate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

// Reached from OK and from Cancel alike, as both end in Unload; the menus are updated with the
// same D as on deactivation.
void FrmImpostazioni::Form_Unload(int &)
{
    // Whatever was done to the list of archives, the current one's slot is found again.
    ModDatiAgg::TrovaIndiceDatabase();
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}
