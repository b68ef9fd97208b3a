/*
 * Builds and drives a six-page scanner wizard: welcome, kind of scan, storage, formats, source and
 * comment, summary. The constructor creates all pages at once and MostraPannello shows the one in
 * PaginaCorrente, moved by the Avanti and Indietro buttons. Form_Load sets the texts first, then
 * reads the stored settings into member fields and from there into the controls; after that the
 * click handlers keep fields and controls in step. The settings are written back on arrival at the
 * summary page. On unload, the scanned files gathered in Nomifiles are handed to the archiving
 * with their comments.
 */
#include "intake/WizardScanner.h"

#include "common/App.h"
#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "database/CartellaPrivata.h"
#include "imaging/LEAD.h"
#include "intake/Registro.h"
#include "intake/Strade.h"
#include "intake/frmWizardPopup.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace
{

// Settings group shared by LeggiImpostazioni and SalvaImpostazioni; both must use the same group
// and key names or a saved choice is not found again.
const QString kScanner = QStringLiteral("Scanner");

// The format codes of the options of each colour frame, in option order.
constexpr int kFormati2[] = {1, 6, 3, 27, 29};
// Position i here is the code of option button i, so the order must match the order in which the
// constructor creates the buttons. The 256-colour and 16M frames both use kFormati256, whose entry
// 3 (code 10) is the option labelled JPG.
constexpr int kFormati16[] = {1, 6, 3};
constexpr int kFormati256[] = {1, 6, 3, 10};
// The quality factors of the slider positions.
constexpr int kQualita[] = {2, 10, 25, 70, 150};

// Turns a stored quality factor back into a slider position: 25 gives 2. A factor outside the
// table gives -1, which callers must test before using it as a position.
int posizioneQualita(int fattore)
{
    // The bound 5 is the length of kQualita and goes with the slider range 0 to 4; the three
    // change together.
    for (int i = 0; i < 5; ++i)
        if (kQualita[i] == fattore)
            return i;
    return -1;
}

// Builds indexed object names such as "lblTitolo(4)". ImpostaLingua looks the labels up by exactly
// these strings, so both sides must go through the same form.
QString nome(const char *base, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// Creates a label without text; the wording is filled in later through the object name. Wrapping
// is on by default, so a label that must stay on one line has to turn it off afterwards.
QLabel *testo(QWidget *genitore, const QString &nomeControllo, bool grassetto = false)
{
    auto *l = new QLabel(genitore);
    l->setObjectName(nomeControllo);
    l->setWordWrap(true);
    if (grassetto) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A small red dot before a summary line.
QFrame *punto(QWidget *genitore, int i)
{
    auto *p = new QFrame(genitore);
    p->setObjectName(nome("Shape1", i));
    p->setFixedSize(8, 8);
    p->setStyleSheet(QStringLiteral("background: red; border-radius: 4px;"));
    return p;
}

} // namespace

// Controls are created here without the user's settings or language, which Form_Load supplies.
// Qt's parent ownership deletes them with the window, so there is no explicit clean-up.
WizardScanner::WizardScanner() : ui::Form(ui::FormKind::Window)
{
    // Stays above other windows, and together with the attribute below appears without taking the
    // keyboard focus from the window in use.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    LEAD1 = new intake::ControlloScanner(this);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(4, 4, 4, 4);
    auto *pagine = new QWidget(this);
    auto *pila = new QHBoxLayout(pagine);
    pila->setContentsMargins(0, 0, 0, 0);
    // Body layouts of the pages, needed only while the constructor runs. The lambda corpo refers
    // to this local array, so it must not be stored or used in a slot.
    QVBoxLayout *corpi[6] = {};
    for (int i = 0; i < 6; ++i) {
        auto *p = new QFrame(pagine);
        p->setObjectName(nome("Pannello", i));
        auto *riga = new QHBoxLayout(p);
        riga->setContentsMargins(0, 0, 0, 0);
        auto *figura = new QLabel(p);
        figura->setObjectName(nome("Picture1", i));
        figura->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48));
        figura->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        figura->setFixedWidth(56);
        riga->addWidget(figura);
        corpi[i] = new QVBoxLayout;
        corpi[i]->setSpacing(3);
        riga->addLayout(corpi[i], 1);
        // All six pages share one row. A hidden widget takes no space in a Qt layout, so the
        // single visible page gets the whole width.
        pila->addWidget(p);
        Pannello << p;
    }
    auto corpo = [&corpi](int i) { return corpi[i]; };

    // 0. Welcome.
    {
        QWidget *p = Pannello[0];
        corpo(0)->addWidget(testo(p, nome("lblTitolo", 1), true));
        for (int i = 1; i <= 3; ++i)
            corpo(0)->addWidget(testo(p, nome("lblTesto", i)));
        corpo(0)->addStretch();
        ChkDisattivaMessaggio = new QCheckBox(p);
        ChkDisattivaMessaggio->setObjectName(QStringLiteral("ChkDisattivaMessaggio"));
        corpo(0)->addWidget(ChkDisattivaMessaggio);
    }
    // 1. Kind of scan.
    {
        QWidget *p = Pannello[1];
        corpo(1)->addWidget(testo(p, nome("lblTitolo", 4), true));
        corpo(1)->addWidget(testo(p, nome("lblTesto", 4)));
        // The group makes the two options exclusive. Its ids equal the array index, which is also
        // the value stored in TipoScansione.
        auto *gruppo = new QButtonGroup(this);
        for (int i = 0; i < 2; ++i) {
            OptTipoDoc[i] = new QRadioButton(p);
            OptTipoDoc[i]->setObjectName(nome("OptTipoDoc", i));
            gruppo->addButton(OptTipoDoc[i], i);
            corpo(1)->addWidget(OptTipoDoc[i]);
            QLabel *spiega = testo(p, nome("lblTesto", 5 + i));
            spiega->setIndent(20);
            corpo(1)->addWidget(spiega);
            // clicked is not emitted by setChecked, so code that selects an option must also call
            // OptTipoDoc_Click itself, as LeggiImpostazioni does.
            connect(OptTipoDoc[i], &QRadioButton::clicked, this,
                    [this, i] { OptTipoDoc_Click(i); });
        }
        ChkTuttiFogli = new QCheckBox(p);
        ChkTuttiFogli->setObjectName(QStringLiteral("ChkTuttiFogli"));
        chkMultiAuto = new QCheckBox(p);
        chkMultiAuto->setObjectName(QStringLiteral("chkMultiAuto"));
        corpo(1)->addWidget(ChkTuttiFogli);
        corpo(1)->addWidget(chkMultiAuto);
        corpo(1)->addStretch();
        connect(ChkTuttiFogli, &QCheckBox::clicked, this, &WizardScanner::ChkTuttiFogli_Click);
        // toggled, unlike clicked, also fires when code changes the box. Unticking it in
        // OptTipoDoc_Click therefore clears ScannerAutomatico as well.
        connect(chkMultiAuto, &QCheckBox::toggled, this,
                [this](bool on) { ScannerAutomatico = on; });
    }
    // 2. Storage.
    {
        QWidget *p = Pannello[2];
        corpo(2)->addWidget(testo(p, nome("lblTitolo", 5), true));
        auto *gruppo = new QButtonGroup(this);
        // Option 1 is created before option 0 because it stands first on the page, and Qt's
        // default tab order follows creation. The array index remains the storage mode.
        for (int i : {1, 0}) {
            optMemorizzazione[i] = new QRadioButton(p);
            optMemorizzazione[i]->setObjectName(nome("optMemorizzazione", i));
            gruppo->addButton(optMemorizzazione[i], i);
            connect(optMemorizzazione[i], &QRadioButton::clicked, this,
                    [this, i] { optMemorizzazione_Click(i); });
        }
        corpo(2)->addWidget(optMemorizzazione[1]);
        QLabel *spiega1 = testo(p, nome("lblTesto", 7));
        spiega1->setIndent(20);
        corpo(2)->addWidget(spiega1);
        auto *riga = new QHBoxLayout;
        lblPercorso = testo(p, QStringLiteral("lblPercorso"));
        lblPercorso->setFrameShape(QFrame::StyledPanel);
        lblPercorso->setWordWrap(false);
        lblPercorso->setMinimumWidth(10);
        // With the width hint ignored, a long folder path cannot widen the window, which
        // MostraPannello sizes from the minimum size hint.
        lblPercorso->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        CmdPercorso = new QPushButton(p);
        CmdPercorso->setObjectName(QStringLiteral("CmdPercorso"));
        riga->addSpacing(20);
        riga->addWidget(lblPercorso, 1);
        riga->addWidget(CmdPercorso);
        corpo(2)->addLayout(riga);
        corpo(2)->addWidget(optMemorizzazione[0]);
        QLabel *spiega0 = testo(p, nome("lblTesto", 8));
        spiega0->setIndent(20);
        corpo(2)->addWidget(spiega0);
        corpo(2)->addStretch();
        connect(CmdPercorso, &QPushButton::clicked, this, &WizardScanner::CmdPercorso_Click);
    }
    // 3. Formats.
    {
        QWidget *p = Pannello[3];
        corpo(3)->addWidget(testo(p, nome("lblTitolo", 6), true));
        corpo(3)->addWidget(testo(p, nome("lblTesto", 9)));
        auto *griglia = new QGridLayout;
        // Makes one titled frame in the grid and gives it the vertical layout that opzioni later
        // casts g->layout() to; a different layout type here would break that cast.
        auto cornice = [&](const char *n, int r, int c) {
            auto *g = new QGroupBox(p);
            g->setObjectName(QString::fromLatin1(n));
            griglia->addWidget(g, r, c);
            auto *v = new QVBoxLayout(g);
            v->setContentsMargins(4, 2, 4, 2);
            v->setSpacing(0);
            return g;
        };
        // Labels by option index, with JPG kept apart at 5. For index 3 the two-colour frame shows
        // "G3" (code 27), while the frames called with jpg set show "JPG" (code 10).
        const char *etichette[] = {"PCX", "BMP", "TIF", "G3", "G4", "JPG"};
        // Fills a frame with its option buttons and ties them to one format field through membro.
        // The first three go in the left column and the rest in the right one, which is returned
        // so that a slider can be added under the JPG option.
        auto opzioni = [&](QGroupBox *g, QRadioButton **arr, const char *base, int n,
                           const int *codici, std::int32_t *membro, bool jpg) {
            auto *gruppo = new QButtonGroup(this);
            auto *righe = new QHBoxLayout;
            auto *sinistra = new QVBoxLayout;
            auto *destra = new QVBoxLayout;
            righe->addLayout(sinistra);
            righe->addLayout(destra);
            static_cast<QVBoxLayout *>(g->layout())->addLayout(righe);
            for (int i = 0; i < n; ++i) {
                arr[i] = new QRadioButton(
                    QString::fromLatin1(jpg && i == 3 ? etichette[5] : etichette[i]), g);
                arr[i]->setObjectName(nome(base, i));
                gruppo->addButton(arr[i], i);
                (i < 3 ? sinistra : destra)->addWidget(arr[i]);
                // Copied into a local so that the slot can capture the value. The slot runs long
                // after opzioni has returned, so it must not capture this function's parameters by
                // reference.
                const int codice = codici[i];
                connect(arr[i], &QRadioButton::clicked, this, [this, membro, codice] {
                    *membro = codice;
                    aggiornaFormati();
                });
            }
            // This trailing stretch is relied on by cursore, which inserts just before the last
            // item of the column.
            destra->addStretch();
            return destra;
        };
        QGroupBox *f2 = cornice("Frame2c", 0, 0);
        QGroupBox *f16 = cornice("Frame16c", 0, 1);
        QGroupBox *f256 = cornice("Frame256c", 1, 0);
        QGroupBox *f16M = cornice("Frame16Mc", 1, 1);
        opzioni(f2, opt2col, "opt2col", 5, kFormati2, &Formato2Colori, false);
        opzioni(f16, Opt16col, "Opt16col", 3, kFormati16, &Formato16Colori, false);
        QVBoxLayout *d256 =
            opzioni(f256, Opt256Col, "Opt256Col", 4, kFormati256, &Formato256Colori, true);
        QVBoxLayout *d16M =
            opzioni(f16M, opt16MCol, "opt16MCol", 4, kFormati256, &Formato16MColori, true);
        // Adds a quality label and slider above the column's final stretch. The column holds the
        // JPG button and the stretch, count 2, so the label goes in at 1; the count is then 3 and
        // the slider goes in at 2.
        auto cursore = [&](QVBoxLayout *d, QGroupBox *g, const char *n, const char *etichetta,
                           QLabel *&lbl) {
            lbl = testo(g, QString::fromLatin1(etichetta));
            lbl->setWordWrap(false);
            auto *s = new QSlider(Qt::Horizontal, g);
            s->setObjectName(QString::fromLatin1(n));
            // Slider values are positions in kQualita, not quality factors.
            s->setRange(0, 4);
            s->setPageStep(1);
            s->setTickPosition(QSlider::TicksBelow);
            // Lets eventFilter follow the mouse on the slider and show the quality popup during a
            // drag.
            s->installEventFilter(this);
            d->insertWidget(d->count() - 1, lbl);
            d->insertWidget(d->count() - 1, s);
            return s;
        };
        sld256col = cursore(d256, f256, "sld256col", "lblQualita256", lblQualita256);
        sld16Mcol = cursore(d16M, f16M, "sld16Mcol", "lblQualita16M", lblQualita16M);
        // Both sliders take every change of their value, by mouse or keyboard.
        connect(sld256col, &QSlider::valueChanged, this, [this](int v) {
            if (!impostando_)
                Qualita256Colori = kQualita[std::clamp(v, 0, 4)];
        });
        connect(sld16Mcol, &QSlider::valueChanged, this, [this](int v) {
            if (!impostando_)
                Qualita16MColori = kQualita[std::clamp(v, 0, 4)];
        });
        corpo(3)->addLayout(griglia);
        corpo(3)->addStretch();
    }
    // 4. Source and comment.
    {
        QWidget *p = Pannello[4];
        corpo(4)->addWidget(testo(p, nome("lblTitolo", 7), true));
        corpo(4)->addWidget(testo(p, nome("lblTesto", 10)));
        cmdSorgente = new QPushButton(p);
        cmdSorgente->setObjectName(QStringLiteral("cmdSorgente"));
        auto *riga = new QHBoxLayout;
        riga->addWidget(cmdSorgente);
        riga->addStretch();
        corpo(4)->addLayout(riga);
        corpo(4)->addSpacing(8);
        corpo(4)->addWidget(testo(p, nome("lblTitolo", 0), true));
        chkRichiestaCommento = new QCheckBox(p);
        chkRichiestaCommento->setObjectName(QStringLiteral("chkRichiestaCommento"));
        corpo(4)->addWidget(chkRichiestaCommento);
        corpo(4)->addWidget(testo(p, nome("lblTesto", 11)));
        corpo(4)->addStretch();
        connect(cmdSorgente, &QPushButton::clicked, this, &WizardScanner::cmdSorgente_Click);
        connect(chkRichiestaCommento, &QCheckBox::toggled, this,
                [this](bool on) { RichiestaCommento = on; });
    }
    // 5. Summary.
    {
        QWidget *p = Pannello[5];
        corpo(5)->addWidget(testo(p, nome("lblTesto", 12)));
        corpo(5)->addWidget(testo(p, nome("lblTesto", 13)));
        auto *riepilogo = new QFrame(p);
        riepilogo->setObjectName(QStringLiteral("Frame1"));
        riepilogo->setFrameShape(QFrame::StyledPanel);
        auto *righe = new QGridLayout(riepilogo);
        lblFormato = testo(riepilogo, QStringLiteral("lblFormato"));
        lblTipoPercorso = testo(riepilogo, QStringLiteral("lblTipoPercorso"));
        LblPercorso2 = testo(riepilogo, QStringLiteral("LblPercorso2"));
        LblPercorso2->setWordWrap(false);
        LblPercorso2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Line i of the summary belongs to dot Shape1[i]. Shape1[2] is the dot of the folder path,
        // which optMemorizzazione_Click hides when no folder is used.
        QLabel *linee[] = {lblFormato, lblTipoPercorso, LblPercorso2};
        for (int i = 0; i < 3; ++i) {
            Shape1[i] = punto(riepilogo, i);
            righe->addWidget(Shape1[i], i, 0);
            righe->addWidget(linee[i], i, 1);
        }
        righe->setColumnStretch(1, 1);
        corpo(5)->addWidget(riepilogo);
        corpo(5)->addWidget(testo(p, nome("lblTesto", 14), true));
        corpo(5)->addWidget(testo(p, nome("lblTesto", 15)));
        corpo(5)->addStretch();
    }
    ChkDisattivaMessaggio->installEventFilter(this);
    connect(ChkDisattivaMessaggio, &QCheckBox::toggled, this,
            [this](bool on) { DisattivaMessaggio = on; });

    colonna->addWidget(pagine, 1);
    auto *linea = new QFrame(this);
    linea->setObjectName(QStringLiteral("Line1"));
    linea->setFrameShape(QFrame::HLine);
    colonna->addWidget(linea);
    auto *pulsanti = new QHBoxLayout;
    // Takes the member pointer by reference and sets it, so the button can be used in the
    // connections below. The order of the calls is the order from left to right.
    auto pulsante = [&](QPushButton *&b, const char *n) {
        b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(n));
        pulsanti->addWidget(b);
    };
    pulsante(cmdHelp, "cmdHelp");
    // Pushes the navigation buttons to the right and leaves the help button alone on the left.
    pulsanti->addStretch();
    pulsante(cmdAnnulla, "cmdAnnulla");
    pulsante(cmdIndietro, "cmdIndietro");
    pulsante(cmdAvanti, "cmdAvanti");
    pulsante(cmdFine, "cmdFine");
    colonna->addLayout(pulsanti);
    cmdHelp->setText(QStringLiteral("&?"));
    connect(cmdHelp, &QPushButton::clicked, this, &WizardScanner::cmdHelp_Click);
    connect(cmdAnnulla, &QPushButton::clicked, this, &WizardScanner::cmdAnnulla_Click);
    connect(cmdIndietro, &QPushButton::clicked, this, &WizardScanner::cmdIndietro_Click);
    connect(cmdAvanti, &QPushButton::clicked, this, &WizardScanner::cmdAvanti_Click);
    connect(cmdFine, &QPushButton::clicked, this, &WizardScanner::cmdFine_Click);
    // Esc is Annulla's.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { cmdAnnulla_Click(); });
    // The scanner control reports through signals; connecting them here means that a scan started
    // later finds both handlers in place.
    connect(LEAD1, &intake::ControlloScanner::TwainPage, this, &WizardScanner::Lead1_TwainPage);
    connect(LEAD1, &intake::ControlloScanner::ProgressStatus, this,
            &WizardScanner::LEAD1_ProgressStatus);
}

// Gives the controls their texts by number through MainApi::Testo. It must run before
// LeggiImpostazioni, whose handlers write the current folder into lblPercorso over the text set
// here.
void WizardScanner::ImpostaLingua()
{
    using MainApi::Testo;
    setCaption(Testo(1010));
    const std::pair<QString, int> testi[] = {
        {nome("lblTitolo", 1), 1000}, {nome("lblTesto", 1), 1001},
        {nome("lblTesto", 2), 1002},  {nome("lblTesto", 3), 1003},
        {nome("lblTitolo", 4), 965},  {nome("lblTesto", 4), 966},
        {nome("lblTesto", 5), 968},   {nome("lblTesto", 6), 970},
        {nome("lblTitolo", 5), 995},  {nome("lblTesto", 7), 972},
        {nome("lblTesto", 8), 975},   {nome("lblTitolo", 6), 976},
        {nome("lblTesto", 9), 977},   {nome("lblTitolo", 7), 1005},
        {nome("lblTesto", 10), 1006}, {nome("lblTitolo", 0), 1007},
        {nome("lblTesto", 11), 1009}, {nome("lblTesto", 12), 1031},
        {nome("lblTesto", 13), 1032}, {nome("lblTesto", 14), 1033},
        {nome("lblTesto", 15), 1034}, {QStringLiteral("lblPercorso"), 973}};
    // A name with no matching label is skipped silently, so a label renamed in the constructor
    // would simply stay empty.
    for (const auto &[n, id] : testi)
        if (auto *l = control<QLabel>(n))
            l->setText(Testo(id));
    ChkDisattivaMessaggio->setText(Testo(1004));
    OptTipoDoc[0]->setText(Testo(967));
    OptTipoDoc[1]->setText(Testo(969));
    ChkTuttiFogli->setText(Testo(1061));
    chkMultiAuto->setText(Testo(1062));
    optMemorizzazione[1]->setText(Testo(971));
    optMemorizzazione[0]->setText(Testo(974));
    CmdPercorso->setText(Testo(100));
    const char *cornici[] = {"Frame2c", "Frame16c", "Frame256c", "Frame16Mc"};
    const char *prefissi[] = {"2 ", "16 ", "256", "16M "};
    // Here the result of the lookup is used without a test: the four names must be exactly those
    // given to the frames in the constructor.
    for (int i = 0; i < 4; ++i)
        control<QGroupBox>(QString::fromLatin1(cornici[i]))
            ->setTitle(QString::fromLatin1(prefissi[i]) + Testo(998));
    lblQualita256->setText(Testo(999));
    lblQualita16M->setText(Testo(999));
    cmdSorgente->setText(Testo(541));
    chkRichiestaCommento->setText(Testo(1008));
    cmdAnnulla->setText(Testo(25));
    cmdIndietro->setText(Testo(833));
    cmdAvanti->setText(Testo(834));
    cmdFine->setText(Testo(835));
}

// Reads the settings into the fields first and touches the controls afterwards, because the
// handlers called at the end read several fields at once.
void WizardScanner::LeggiImpostazioni()
{
    // The default applies when the setting is absent. Text that is not a number gives 0, which is
    // in none of the format tables. Trimming removes the leading space that SalvaImpostazioni
    // writes.
    auto intero = [](const char *chiave, int predefinito) {
        return registry::getSetting(kScanner, QString::fromUtf8(chiave),
                                    QString::number(predefinito))
            .trimmed()
            .toInt();
    };
    auto testo = [](const char *chiave, const char *predefinito) {
        return registry::getSetting(kScanner, QString::fromUtf8(chiave),
                                    QString::fromUtf8(predefinito));
    };
    Formato2Colori = intero("Formato2c", 29);
    Formato16Colori = intero("Formato16c", 1);
    Formato256Colori = intero("Formato256c", 1);
    Formato16MColori = intero("Formato16Mc", 10);
    Qualita256Colori = intero("Compressione256c", 2);
    Qualita16MColori = intero("Compressione16Mc", 2);
    PercorsoScansioni = testo("Percorso", "");
    // Reduced to 0 or 1 because it indexes OptTipoDoc directly below.
    TipoScansione = testo("TipoDoc", "0").trimmed().toInt() == 1 ? 1 : 0;
    // The flags differ in how they treat unexpected text: here anything but "0" counts as on,
    // while TuttiFogli and RichiestaCommento are on only for "1".
    ScannerAutomatico = testo("MultiAuto", "1") != QLatin1String("0");
    TuttiFogli = testo("PiùDocumenti", "0") == QLatin1String("1");
    DisattivaMessaggio = testo("Prima", "0") != QLatin1String("0");
    ModoMemorizzazione = testo("UsaPercorso", "0") != QLatin1String("0") ? 1 : 0;
    RichiestaCommento = testo("RichiediCommento", "1") == QLatin1String("1");
    // Done before OptTipoDoc_Click, which has the last word: with kind 0 it unticks the box again
    // and, through toggled, turns ScannerAutomatico off.
    chkMultiAuto->setChecked(ScannerAutomatico);
    if (PercorsoScansioni.isEmpty()) {
        // The program folder is read-only here: scans go to the data root.
        PercorsoScansioni = common::dataHome();
        if (!PercorsoScansioni.endsWith(QLatin1Char('/')))
            PercorsoScansioni += QLatin1Char('/');
    }
    // The handler is called by hand because setChecked emits no clicked. It enables or blocks the
    // boxes that depend on the kind of scan before MostraImpostazioni fills them in.
    OptTipoDoc[TipoScansione]->setChecked(true);
    OptTipoDoc_Click(TipoScansione);
    MostraImpostazioni();
}

// Copies the fields into the controls. Selecting an option from code does not run its clicked
// slot, so the dependent handlers are called explicitly, and their order matters.
void WizardScanner::MostraImpostazioni()
{
    impostando_ = true;
    // Selects the button whose code matches. A stored code missing from the table selects nothing
    // and leaves the field as it was.
    auto scegli = [](QRadioButton **arr, int n, const int *codici, int codice) {
        for (int i = 0; i < n; ++i)
            if (codici[i] == codice)
                arr[i]->setChecked(true);
    };
    scegli(opt2col, 5, kFormati2, Formato2Colori);
    scegli(Opt16col, 3, kFormati16, Formato16Colori);
    scegli(Opt256Col, 4, kFormati256, Formato256Colori);
    scegli(opt16MCol, 4, kFormati256, Formato16MColori);
    // A factor that is not in kQualita, 40 for instance, leaves the slider where it is. The field
    // keeps 40 and it is saved again unless the user moves the slider.
    if (const int p = posizioneQualita(Qualita256Colori); p >= 0)
        sld256col->setValue(p);
    if (const int p = posizioneQualita(Qualita16MColori); p >= 0)
        sld16Mcol->setValue(p);
    impostando_ = false;
    ChkDisattivaMessaggio->setChecked(DisattivaMessaggio);
    optMemorizzazione[ModoMemorizzazione]->setChecked(true);
    optMemorizzazione_Click(ModoMemorizzazione);
    // This comes after the storage mode because it can override it. With kind 0, stored mode 0 and
    // TuttiFogli on, the lines above select mode 0 and ChkTuttiFogli_Click then forces mode 1.
    ChkTuttiFogli->setChecked(TuttiFogli && TipoScansione == 0);
    ChkTuttiFogli_Click();
    chkRichiestaCommento->setChecked(RichiestaCommento && !TuttiFogli);
    // Comes after the format options are selected, since it decides by the checked buttons and not
    // by the format fields.
    aggiornaFormati();
}

// Writes the fields, not the controls, under the keys that LeggiImpostazioni reads. A new setting
// has to be added in both methods.
void WizardScanner::SalvaImpostazioni()
{
    // Numbers are stored with a leading space, 29 as " 29"; a reader has to trim before
    // converting.
    auto numero = [](std::int32_t v) { return QLatin1Char(' ') + QString::number(v); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    registry::saveSetting(kScanner, QStringLiteral("Formato2c"), numero(Formato2Colori));
    registry::saveSetting(kScanner, QStringLiteral("Formato16c"), numero(Formato16Colori));
    registry::saveSetting(kScanner, QStringLiteral("Formato256c"), numero(Formato256Colori));
    registry::saveSetting(kScanner, QStringLiteral("Formato16Mc"), numero(Formato16MColori));
    registry::saveSetting(kScanner, QStringLiteral("Compressione256c"), numero(Qualita256Colori));
    registry::saveSetting(kScanner, QStringLiteral("Compressione16Mc"), numero(Qualita16MColori));
    registry::saveSetting(kScanner, QStringLiteral("Percorso"), PercorsoScansioni);
    registry::saveSetting(kScanner, QStringLiteral("TipoDoc"), QString::number(TipoScansione));
    registry::saveSetting(kScanner, QStringLiteral("MultiAuto"), flag(ScannerAutomatico));
    registry::saveSetting(kScanner, QStringLiteral("PiùDocumenti"), flag(TuttiFogli));
    registry::saveSetting(kScanner, QStringLiteral("Prima"), flag(DisattivaMessaggio));
    registry::saveSetting(kScanner, QStringLiteral("UsaPercorso"),
                          ModoMemorizzazione == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    registry::saveSetting(kScanner, QStringLiteral("RichiediCommento"), flag(RichiestaCommento));
}

void WizardScanner::Form_Load()
{
    ImpostaLingua();
    LeggiImpostazioni();
    NumeroDocumento = 1;
    // One empty entry means that nothing has been scanned yet; Form_Unload tests the first name to
    // decide whether there is anything to archive.
    Nomifiles = QStringList{QString()};
    Commenti.clear();
    // The scratch file of multi-page documents lives in the program's private work folder.
    QString lavoro;
    try {
        lavoro = MainDb::CartellaPrivata();
    } catch (const std::exception &) {
        lavoro = common::dataHome(); // no archive open: no work folder yet
    }
    FileTemporaneo = lavoro + QStringLiteral("/$$$TEMP.$$$");
    FormatoScelto = 0;
    QualitaScelta = 0;
    // With the welcome page switched off the wizard opens on page 1, but Indietro is enabled there
    // and can still reach page 0.
    PaginaCorrente = DisattivaMessaggio ? 1 : 0;
    MostraPannello(0);
    // Centred on the screen.
    const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Done after MostraPannello, which sets the final size; centring earlier would use the old
    // one.
    move(schermo.center() - rect().center());
}

// Tidies up the popups, re-enables the main window and then hands over the files. An exception in
// these steps is logged and goes no further, so it cannot escape into the closing of the window.
void WizardScanner::Form_Unload(int &)
{
    try {
        chiudiPopup();
        if (popupQualita_)
            popupQualita_->Unload();
        // Comes before the handover, so the main window is usable again when the archiving starts.
        // There may be no main window, hence the test.
        if (FinestraPrincipale *principale = finestraPrincipale())
            principale->Abilita(true);
        // The content of the list decides, not the button that closed the window.
        if (!Nomifiles.isEmpty() && !Nomifiles.first().isEmpty()) {
            // The comments run parallel to the files.
            QStringList commenti = Commenti;
            // Files without a comment get an empty one: three files and one comment add two empty
            // strings. The padding is done on a copy, so Commenti itself is unchanged.
            while (commenti.size() < Nomifiles.size())
                commenti << QString();
            intake::strade().InserimentoDaScanner(Nomifiles, commenti);
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcAcquisizione(), e, QStringLiteral("closing the scanner wizard"));
    }
}

// Shows the page in PaginaCorrente and sets the buttons for it. Callers change PaginaCorrente
// first; Direzione tells which way they were going, 0 forward and 1 back, and matters only when a
// page has to be skipped.
void WizardScanner::MostraPannello(int Direzione)
{
    // The formats page applies only to kind 0 stored in a folder. Otherwise, going forward from 2
    // reaches 3 and is sent on to 4, and going back from 4 reaches 3 and is sent on to 2.
    if (PaginaCorrente == 3 && (ModoMemorizzazione == 0 || TipoScansione == 1))
        PaginaCorrente = Direzione == 0 ? 4 : 2;
    for (int i = 0; i < Pannello.size(); ++i)
        Pannello[i]->setVisible(i == PaginaCorrente);
    if (PaginaCorrente == 0) {
        cmdIndietro->setEnabled(false);
        cmdFine->setEnabled(false);
        cmdAvanti->setEnabled(true);
    } else if (PaginaCorrente == 5) {
        cmdFine->setEnabled(true);
        cmdIndietro->setEnabled(true);
        cmdAvanti->setEnabled(false);
        // Reaching the summary is what makes the choices permanent, before Fine is pressed.
        // Cancelling on an earlier page, without having reached it, leaves the stored settings
        // untouched.
        SalvaImpostazioni();
    } else {
        cmdIndietro->setEnabled(true);
        cmdAvanti->setEnabled(true);
        cmdFine->setEnabled(false);
        // Automatic storage needs a folder before going on.
        if (PaginaCorrente == 2 && ModoMemorizzazione == 1)
            cmdAvanti->setEnabled(!PercorsoScansioni.isEmpty());
    }
    // The summary reuses the texts of the two options on page 1, so the wording agrees in both
    // places.
    lblFormato->setText(MainApi::Testo(TipoScansione == 0 ? 967 : 969));
    lblTipoPercorso->setText(MainApi::Testo(ModoMemorizzazione == 1 ? 979 : 980));
    chkRichiestaCommento->setChecked(RichiestaCommento);
    // The window's size, grown where the texts of this language need more.
    const QSize voluto(ui::toPixels(6270), ui::toPixels(4350));
    // Runs after the visibility changes because the minimum size depends on the page now shown.
    // Width and height are each the larger of the fixed size and that minimum.
    resize(voluto.expandedTo(minimumSizeHint()));
}

void WizardScanner::cmdAvanti_Click()
{
    if (PaginaCorrente >= 5)
        return;
    // Steps by one without checking whether the next page applies; MostraPannello corrects the
    // number if it does not.
    ++PaginaCorrente;
    MostraPannello(0);
}

void WizardScanner::cmdIndietro_Click()
{
    if (PaginaCorrente == 0)
        return;
    --PaginaCorrente;
    MostraPannello(1);
}

void WizardScanner::cmdAnnulla_Click()
{
    Unload();
}

void WizardScanner::cmdHelp_Click()
{
    ui::interaction().help(ui::HelpRequest{App::HelpFile, ui::cdlHelpContext, 0, QString()});
}

void WizardScanner::cmdSorgente_Click()
{
    // Failures of the source selection are ignored.
    LEAD::SelezionaSorgente(this);
}

void WizardScanner::CmdPercorso_Click()
{
    ScegliPercorso();
}

// Returns true when a folder was chosen. On cancel the previous folder stays and false is
// returned. The stored path ends in a slash, like the default set by LeggiImpostazioni, so a file
// name can be appended directly.
bool WizardScanner::ScegliPercorso()
{
    QString cartella = ui::BrowseForFolder(MainApi::Testo(988), PercorsoScansioni);
    if (cartella.isEmpty())
        return false;
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    PercorsoScansioni = cartella;
    aggiornaPercorso();
    return true;
}

// Shows the folder on the storage page and in the summary. In mode 0 both labels are emptied but
// PercorsoScansioni is kept, so returning to mode 1 brings the same folder back.
void WizardScanner::aggiornaPercorso()
{
    const bool automatica = ModoMemorizzazione == 1;
    lblPercorso->setText(automatica ? PercorsoScansioni : QString());
    LblPercorso2->setText(automatica ? PercorsoScansioni : QString());
    // Same rule as in MostraPannello: the storage page cannot be left in mode 1 without a folder.
    // The other pages do not depend on it.
    if (PaginaCorrente == 2)
        cmdAvanti->setEnabled(!automatica || !PercorsoScansioni.isEmpty());
}

// Keeps the two kinds of scan and their boxes apart: chkMultiAuto is available only with kind 1,
// ChkTuttiFogli only with kind 0.
void WizardScanner::OptTipoDoc_Click(int Index)
{
    TipoScansione = Index;
    if (Index == 0) {
        // Unticking also clears ScannerAutomatico through toggled, so switching from kind 1 to 0
        // and back leaves automatic mode off until it is ticked again.
        chkMultiAuto->setChecked(false);
        chkMultiAuto->setEnabled(false);
        ChkTuttiFogli->setEnabled(true);
    } else {
        chkMultiAuto->setEnabled(true);
        ChkTuttiFogli->setChecked(false);
        // setChecked emits no clicked, so the handler is called here to clear TuttiFogli and
        // release the controls it had blocked.
        ChkTuttiFogli_Click();
        ChkTuttiFogli->setEnabled(false);
    }
}

// Takes the state from the box, so callers set the box first. When ticked, it forces storage in a
// folder and blocks the other mode and the comment request. Unticking unblocks them but does not
// restore the earlier choices.
void WizardScanner::ChkTuttiFogli_Click()
{
    TuttiFogli = ChkTuttiFogli->isChecked();
    if (TuttiFogli) {
        optMemorizzazione[1]->setChecked(true);
        optMemorizzazione_Click(1);
        optMemorizzazione[0]->setEnabled(false);
        chkRichiestaCommento->setChecked(false);
        chkRichiestaCommento->setEnabled(false);
    } else {
        optMemorizzazione[0]->setEnabled(true);
        chkRichiestaCommento->setEnabled(true);
    }
}

// ModoMemorizzazione is set first because aggiornaPercorso reads it to decide what to show. Mode 1
// uses the chosen folder; mode 0 greys out the folder controls and hides the third summary dot.
void WizardScanner::optMemorizzazione_Click(int Index)
{
    ModoMemorizzazione = Index;
    CmdPercorso->setEnabled(Index == 1);
    lblPercorso->setEnabled(Index == 1);
    Shape1[2]->setVisible(Index == 1);
    aggiornaPercorso();
    cmdAvanti->setEnabled(Index == 0 || !PercorsoScansioni.isEmpty());
}

// Shows a quality slider and its label only while option 3, the JPG one, is selected in its frame.
// The quality fields keep their values while hidden.
void WizardScanner::aggiornaFormati()
{
    const bool jpg256 = Opt256Col[3]->isChecked();
    const bool jpg16M = opt16MCol[3]->isChecked();
    sld256col->setVisible(jpg256);
    lblQualita256->setVisible(jpg256);
    sld16Mcol->setVisible(jpg16M);
    lblQualita16M->setVisible(jpg16M);
}

// Prepares the quality popup at the start of a drag, creating it if there is none, with its two
// page labels hidden and no caption. MuoviTooltip, called straight after, supplies position and
// text.
void WizardScanner::MostraTooltip()
{
    if (!popupQualita_)
        popupQualita_ = ui::Forms::create<frmWizardPopup>();
    frmWizardPopup *p = popupQualita_;
    p->lblPagine->hide();
    p->lbPagine2->hide();
    p->Larghezza = 1500;
    p->Altezza = 0;
    p->setCaption(QString());
    p->StayOnTop();
}

// Moves the popup along with the mouse. Outside a left-button drag it does nothing, since move
// events may arrive without one.
void WizardScanner::MuoviTooltip(QSlider *slider)
{
    if (!TrascinaSlider || !popupQualita_)
        return;
    const QPoint c = QCursor::pos();
    // The cursor position is in pixels and is multiplied by ui::twips() for the popup. With a
    // factor of 15, x = 200 gives 3000, plus 100 to keep the popup off the pointer: 3100.
    popupQualita_->Sinistra = int(c.x() * ui::twips()) + 100;
    popupQualita_->Alto = int(c.y() * ui::twips()) + 100;
    const int v = slider->value();
    // The five quality texts are numbered in a row from 989, so position 2 shows text 991.
    if (v >= 0 && v <= 4)
        popupQualita_->setCaption(MainApi::Testo(989 + v));
    popupQualita_->StayOnTop();
}

// Watches the two sliders without consuming their events: everything goes on to the base class, so
// the sliders still respond normally.
bool WizardScanner::eventFilter(QObject *oggetto, QEvent *evento)
{
    auto *slider = qobject_cast<QSlider *>(oggetto);
    if (slider && (slider == sld256col || slider == sld16Mcol)) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
            // Only the left button starts a drag; pressing another one sets the flag to false, and
            // MuoviTooltip then ignores the movement.
            TrascinaSlider = static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton;
            if (TrascinaSlider) {
                MostraTooltip();
                MuoviTooltip(slider);
            }
            break;
        case QEvent::MouseMove:
            MuoviTooltip(slider);
            break;
        // The release of any button ends the drag and closes the popup, which may not exist if the
        // press was not a left one.
        case QEvent::MouseButtonRelease:
            if (popupQualita_)
                popupQualita_->Unload();
            TrascinaSlider = false;
            break;
        default:
            break;
        }
    }
    return ui::Form::eventFilter(oggetto, evento);
}
