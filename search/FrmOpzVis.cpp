/*
 * Lets the user choose and order fields by moving their titles between an offered list and a
 * chosen list, once for the grid and once for the tree. Form_Load fills both pairs from the
 * settings held in MainDb, through the shared helper riempi. The arrow buttons then change only
 * the list widgets, so the lists are the working copy until OK. CmdOk_Click turns the chosen
 * titles back into field numbers with valore and writes them to MainDb and to the registry, the
 * grid first and the tree after its own checks.
 */
#include "search/FrmOpzVis.h"

#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "common/TastiDialogo.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

// Pads to the two-digit form the settings use: 5 gives "05", 13 stays "13". Both riempi, which
// looks numbers up by this text, and valore, which writes them, depend on the same width.
QString dueCifre(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Moves entry `riga` of `da` to the end of `a`.
void sposta(QListWidget *da, int riga, QListWidget *a)
{
    // currentRow() is -1 when a list has no current row, so an arrow pressed with nothing picked
    // does nothing.
    if (riga < 0 || riga >= da->count())
        return;
    // takeItem detaches the entry and leaves its ownership to the caller; addItem passes it to the
    // other list, so the entry is neither copied nor leaked. Appending makes the order of choosing
    // the order of the fields.
    a->addItem(da->takeItem(riga));
}

// Fills a pair from the setting `campi` (tipo "T") or with every field offered and none chosen.
// The tree pair never offers the hit count (13) or the protocol (14).
void riempi(const QString &campi, const QString &tipo, QListWidget *disponibili,
            QListWidget *scelti, bool albero)
{
    disponibili->clear();
    scelti->clear();
    // The added comma closes the last number too, so the scan below, which reads backwards from
    // each comma, finds it like the others.
    const QString s = campi.trimmed() + QLatin1Char(',');
    const QStringList numeri = s.split(QLatin1Char(','));
    // Field numbers start at 1, and the first empty title ends the fields even if the table has
    // room for more.
    for (int n = 1; n < int(MainDb::CampiTitolo.size()) && !MainDb::CampiTitolo[n].isEmpty(); ++n) {
        const QString titolo = MainDb::CampiTitolo[n];
        // The hit count and the protocol.
        if (albero && (n == 13 || n == 14))
            continue;
        // With "T" a field goes to the offered list only if the setting lacks it; with another
        // tipo the setting is ignored and the field is offered regardless.
        if (!numeri.contains(dueCifre(n)) || tipo != QLatin1String("T"))
            disponibili->addItem(titolo);
    }
    if (tipo != QLatin1String("T"))
        return;
    // Takes up to two characters before each comma, in setting order. "05,01" becomes "05,01,":
    // the comma at 2 gives "05", the one at 5 gives "01", so field 5 is listed before field 1. The
    // max and min keep the slice inside the text when a comma stands at position 0 or 1.
    for (int i = s.indexOf(QLatin1Char(',')); i >= 0; i = s.indexOf(QLatin1Char(','), i + 1)) {
        bool numerico = false;
        const int n = s.mid(std::max(0, i - 2), std::min(i, 2)).toInt(&numerico);
        // A piece that is not a number, such as the one an empty setting gives, stops the reading
        // with a message; entries already read stay chosen.
        if (!numerico) {
            ui::MsgBox(testo(618), ui::vbOKOnly, ui::ProductName);
            return;
        }
        // A number outside the known fields is passed over without a message, which also keeps the
        // title lookup within range.
        if (n >= 1 && n <= MainDb::NumeroCampi)
            scelti->addItem(MainDb::CampiTitolo[n]);
    }
}

// The chosen fields of a list as the settings keep them: two-digit numbers joined by ",".
QString valore(const QListWidget *scelti)
{
    QStringList numeri;
    for (int i = 0; i < scelti->count(); ++i) {
        // List entries carry only their title, so the field number is found again by comparing
        // titles. The first match wins, which relies on titles being distinct; an entry that
        // matches none is left out of the result.
        for (int n = 1; n <= MainDb::NumeroCampi; ++n) {
            if (MainDb::CampiTitolo[n] == scelti->item(i)->text()) {
                numeri << dueCifre(n);
                break;
            }
        }
    }
    return numeri.join(QLatin1Char(','));
}

} // namespace

FrmOpzVis::FrmOpzVis() : ui::Form(ui::FormKind::Dialog)
{
    setObjectName(QStringLiteral("FrmOpzVis"));
    // Tall enough for the OK and Cancel buttons at the foot (5025 + 375) and a margin under them.
    setFixedSize(ui::toPixels(5355), ui::toPixels(5025 + 375 + 120));
    // Only the four lists get this palette, so their entries show in blue while the rest of the
    // form keeps its colours.
    QPalette blu = palette();
    blu.setColor(QPalette::Text, Qt::blue);
    auto pannello = [this](const char *nome, int x, int y) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(2500), ui::toPixels(285));
        return l;
    };
    auto lista = [&](const char *nome, int x, int y) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(nome));
        l->setPalette(blu);
        l->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(2145), ui::toPixels(1815));
        return l;
    };
    // Builds one arrow button and ties its click to a member function. The form is the parent, so
    // Qt deletes the button with it.
    auto pulsante = [this](const char *nome, const char *freccia, int x, int y, int alto,
                           void (FrmOpzVis::*azione)()) {
        auto *b = new QPushButton(QLatin1String(freccia), this);
        b->setObjectName(QLatin1String(nome));
        // Keeps a focused arrow button from becoming the default button, a role meant for CmdOk.
        b->setAutoDefault(false);
        b->setGeometry(ui::toPixels(x), ui::toPixels(y), ui::toPixels(435), ui::toPixels(alto));
        connect(b, &QPushButton::clicked, this, azione);
        return b;
    };
    SSPanel2 = pannello("SSPanel2", 1440 - 570, 180);
    FrmLst1 = lista("FrmLst1", 180, 510);
    FrmLstVis = lista("FrmLstVis", 2970, 510);
    CmdAgg = pulsante("CmdAgg", ">", 2430, 510, 405, &FrmOpzVis::CmdAgg_Click);
    CmdTogli = pulsante("CmdTogli", "<", 2430, 960, 405, &FrmOpzVis::CmdTogli_Click);
    CmdTogliTutto =
        pulsante("CmdTogliTutto", "<<", 2430, 1410, 405, &FrmOpzVis::CmdTogliTutto_Click);
    cmdAggTutto = pulsante("cmdAggTutto", ">>", 2430, 1860, 435, &FrmOpzVis::cmdAggTutto_Click);
    SSPanel1 = pannello("SSPanel1", 1440 - 570, 2790);
    FrmLst2 = lista("FrmLst2", 150, 3120);
    FrmLstOrd = lista("FrmLstOrd", 2940, 3120);
    CmdAgg2 = pulsante("CmdAgg2", ">", 2400, 3120, 405, &FrmOpzVis::CmdAgg2_Click);
    CmdTogli2 = pulsante("CmdTogli2", "<", 2400, 3570, 405, &FrmOpzVis::CmdTogli2_Click);
    CmdTogliTutto2 =
        pulsante("CmdTogliTutto2", "<<", 2400, 4020, 405, &FrmOpzVis::CmdTogliTutto2_Click);
    CmdAggTutto2 = pulsante("CmdAggTutto2", ">>", 2400, 4470, 405, &FrmOpzVis::CmdAggTutto2_Click);
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setGeometry(ui::toPixels(3390 - 300), ui::toPixels(5025), ui::toPixels(1000),
                       ui::toPixels(375));
    CmdOk->setDefault(true);
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setGeometry(ui::toPixels(4380 - 300), ui::toPixels(5025), ui::toPixels(1000),
                            ui::toPixels(375));
    CmdAnnulla->setAutoDefault(false);
    connect(CmdOk, &QPushButton::clicked, this, &FrmOpzVis::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmOpzVis::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

void FrmOpzVis::Form_Load()
{
    setCaption(testo(449));
    SSPanel2->setText(testo(646));
    SSPanel1->setText(testo(622));
    CmdOk->setText(testo(74));
    CmdAnnulla->setText(testo(44));
    // Both pairs share the same four texts. They also serve as accessible names because the
    // buttons themselves show nothing but arrows.
    const struct {
        QPushButton *pulsante;
        int testo;
    } suggerimenti[] = {{CmdAgg, 1063},         {CmdTogli, 1065},    {CmdTogliTutto, 1066},
                        {cmdAggTutto, 1064},    {CmdAgg2, 1063},     {CmdTogli2, 1065},
                        {CmdTogliTutto2, 1066}, {CmdAggTutto2, 1064}};
    for (const auto &s : suggerimenti) {
        s.pulsante->setToolTip(testo(s.testo));
        s.pulsante->setAccessibleName(testo(s.testo));
    }
    // Refilling at load drops whatever the lists held and shows the settings as they stand.
    Carica(QStringLiteral("T"));
    carica2(QStringLiteral("T"));
}

void FrmOpzVis::carica2(const QString &tipo)
{
    riempi(MainDb::CampiAlbero, tipo, FrmLst2, FrmLstOrd, true);
}

void FrmOpzVis::Carica(const QString &tipo)
{
    riempi(MainDb::CampiGriglia, tipo, FrmLst1, FrmLstVis, false);
}

void FrmOpzVis::CmdAgg_Click()
{
    sposta(FrmLst1, FrmLst1->currentRow(), FrmLstVis);
}

void FrmOpzVis::CmdTogli_Click()
{
    sposta(FrmLstVis, FrmLstVis->currentRow(), FrmLst1);
}

// Refills the pair instead of moving entries one by one, so the offered fields return to
// field-number order. The setting itself is untouched until OK.
void FrmOpzVis::CmdTogliTutto_Click()
{
    Carica(QStringLiteral("N"));
}

void FrmOpzVis::cmdAggTutto_Click()
{
    // Each move shifts the remaining entries up, so row 0 is the next one until the list is empty.
    // Fields already chosen keep their places and the rest follow in the order offered.
    while (FrmLst1->count() > 0)
        sposta(FrmLst1, 0, FrmLstVis);
}

void FrmOpzVis::CmdAgg2_Click()
{
    sposta(FrmLst2, FrmLst2->currentRow(), FrmLstOrd);
}

void FrmOpzVis::CmdTogli2_Click()
{
    sposta(FrmLstOrd, FrmLstOrd->currentRow(), FrmLst2);
}

void FrmOpzVis::CmdTogliTutto2_Click()
{
    carica2(QStringLiteral("N"));
}

void FrmOpzVis::CmdAggTutto2_Click()
{
    while (FrmLst2->count() > 0)
        sposta(FrmLst2, 0, FrmLstOrd);
}

// Each pair is checked just before it is saved. An empty grid choice stops everything; a tree
// choice that is empty or does not end with field 5 stops after the grid choice has been stored,
// and the dialog stays open. For the tree, "01,05" is accepted and "05,01" is refused.
void FrmOpzVis::CmdOk_Click()
{
    if (FrmLstVis->count() == 0) {
        ui::MsgBox(testo(422), ui::vbOKOnly, ui::ProductName);
        return;
    }
    // The value in MainDb serves the running program, and the registry copy keeps it beyond this
    // run; the two are set together so that they agree.
    MainDb::CampiGriglia = valore(FrmLstVis);
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Griglia"),
                          MainDb::CampiGriglia);
    if (FrmLstOrd->count() == 0) {
        ui::MsgBox(testo(422), ui::vbInformation, ui::ProductName);
        return;
    }
    // The last level labels the documents: it must be the title (text 593).
    if (FrmLstOrd->item(FrmLstOrd->count() - 1)->text().toUpper() !=
        MainDb::CampiTitolo[5].toUpper()) {
        ui::MsgBox(testo(351) + QLatin1Char('\n') + testo(676), ui::vbInformation, ui::ProductName);
        return;
    }
    MainDb::CampiAlbero = valore(FrmLstOrd);
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Tree"), MainDb::CampiAlbero);
    // Reached only when both choices have been stored.
    Unload();
}

// Closes without reading the lists, so moves made since the last save are dropped. A grid choice
// stored by an earlier OK that stopped at the tree checks remains in force.
void FrmOpzVis::CmdAnnulla_Click()
{
    Unload();
}
