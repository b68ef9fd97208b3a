/*
 * Asks modally for the parts of a server connection and joins them into one server name. Chiedi
 * resets the former answer and blocks in Show; CmdOk_Click checks the boxes, has
 * MainDb::NomeServer build the name, keeps it in server_, sets LastCommand to OK and hides the
 * window, after which Chiedi returns. Cartella is a second result, read by the caller from the
 * member. LastCommand holds ANNULLA until the checks have passed, so leaving the dialog any other
 * way counts as a cancel.
 */
#include "shell/FrmArchivioServer.h"

#include "common/Errori.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/Registro.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <tuple>

namespace
{

// The parent owns the widget, so nothing here is deleted by hand.
template <class W> W *crea(QWidget *padre, const char *nome)
{
    auto *w = new W(padre);
    w->setObjectName(QLatin1String(nome));
    return w;
}

} // namespace

FrmArchivioServer::FrmArchivioServer() : ui::Form(ui::FormKind::Dialog)
{
    auto *g = new QGridLayout(this);
    LblHost = crea<QLabel>(this, "LblHost");
    TxtHost = crea<QLineEdit>(this, "TxtHost");
    LblPorta = crea<QLabel>(this, "LblPorta");
    TxtPorta = crea<QSpinBox>(this, "TxtPorta");
    // The range comes before the value: a new QSpinBox stops at 99, so setValue(5432) first would
    // leave 99 in the box.
    TxtPorta->setRange(1, 65535);
    TxtPorta->setValue(5432);
    LblDatabase = crea<QLabel>(this, "LblDatabase");
    TxtDatabase = crea<QLineEdit>(this, "TxtDatabase");
    LblUtente = crea<QLabel>(this, "LblUtente");
    TxtUtente = crea<QLineEdit>(this, "TxtUtente");
    LblCartella = crea<QLabel>(this, "LblCartella");
    LblCartella->setWordWrap(true);
    TxtCartella = crea<QLineEdit>(this, "TxtCartella");
    CmdCartella = crea<QPushButton>(this, "CmdCartella");
    CmdCartella->setText(QStringLiteral(" .... "));
    LblPassword = crea<QLabel>(this, "LblPassword");
    LblPassword->setWordWrap(true);
    CmdOk = crea<QPushButton>(this, "CmdOk");
    CmdOk->setDefault(true);
    CmdAnnulla = crea<QPushButton>(this, "CmdAnnulla");
    for (QLineEdit *t : {TxtHost, TxtDatabase, TxtUtente})
        t->setMaxLength(255);
    g->addWidget(LblHost, 0, 0);
    g->addWidget(TxtHost, 0, 1, 1, 2);
    g->addWidget(LblPorta, 1, 0);
    g->addWidget(TxtPorta, 1, 1);
    g->addWidget(LblDatabase, 2, 0);
    g->addWidget(TxtDatabase, 2, 1, 1, 2);
    g->addWidget(LblUtente, 3, 0);
    g->addWidget(TxtUtente, 3, 1, 1, 2);
    g->addWidget(LblCartella, 4, 0, 1, 3);
    g->addWidget(TxtCartella, 5, 0, 1, 2);
    g->addWidget(CmdCartella, 5, 2);
    g->addWidget(LblPassword, 6, 0, 1, 3);
    // Made without a parent; addLayout below hands it to the grid.
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(CmdOk);
    pulsanti->addWidget(CmdAnnulla);
    g->addLayout(pulsanti, 7, 0, 1, 3);
    g->setColumnStretch(1, 1);
    setMinimumWidth(ui::toPixels(6000));
    connect(CmdOk, &QPushButton::clicked, this, &FrmArchivioServer::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmArchivioServer::CmdAnnulla_Click);
    connect(CmdCartella, &QPushButton::clicked, this, &FrmArchivioServer::CmdCartella_Click);
}

// CmdOk_Click names a box to mend by the label text set here, so the labels matter beyond their
// looks.
void FrmArchivioServer::Form_Load()
{
    setCaption(MainApi::Testo(1069));
    LblHost->setText(MainApi::Testo(1070));
    LblPorta->setText(MainApi::Testo(1048));
    LblDatabase->setText(MainApi::Testo(1027));
    LblUtente->setText(MainApi::Testo(1013));
    LblCartella->setText(MainApi::Testo(997));
    LblPassword->setText(MainApi::Testo(982));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(25));
    LastCommand = QStringLiteral("ANNULLA");
}

void FrmArchivioServer::MostraCartella(bool conCartella)
{
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget *w : {static_cast<QWidget *>(LblCartella), static_cast<QWidget *>(TxtCartella),
                       static_cast<QWidget *>(CmdCartella)})
        w->setVisible(conCartella);
    conCartella_ = conCartella;
    // Hidden widgets take no room in the layout; the window is fitted to the rows that remain.
    adjustSize();
}

QString FrmArchivioServer::Chiedi(bool conCartella)
{
    MostraCartella(conCartella);
    // Emptied before the question, so that a cancel cannot hand back the folder or server of an
    // earlier one. The text boxes keep what they hold.
    server_.clear();
    Cartella.clear();
    LastCommand = QStringLiteral("ANNULLA");
    Show(ui::vbModal);
    return LastCommand == QLatin1String("OK") ? server_ : QString();
}

void FrmArchivioServer::CmdCartella_Click()
{
    const QString scelta = ui::BrowseForFolder(MainApi::Testo(997));
    if (!scelta.isEmpty())
        TxtCartella->setText(QDir::toNativeSeparators(scelta));
}

void FrmArchivioServer::CmdOk_Click()
{
    // Each box is checked in the order shown; a box to fill or mend is named by its label and
    // gets the focus. The connection the boxes make is never shown.
    const auto manca = [this](int testo, QLabel *etichetta, QWidget *casella) {
        QString nome = etichetta->text().trimmed();
        // A label such as "Host :" is cut to "Host " and trimmed again below, so the message shows
        // "Host".
        while (nome.endsWith(QLatin1Char(':')))
            nome.chop(1);
        ui::MsgBox(MainApi::Testo(testo).arg(nome.trimmed()), ui::vbExclamation, ui::ProductName);
        casella->setFocus();
    };
    const auto separatori = [](const QLineEdit *casella) {
        return casella->text().contains(QLatin1Char(';')) ||
               casella->text().contains(QLatin1Char('='));
    };
    // The flag tells whether the box must be filled: an empty user passes, yet a user holding a
    // separator is still refused.
    for (const auto &[etichetta, casella, richiesta] :
         {std::tuple{LblHost, TxtHost, true}, std::tuple{LblDatabase, TxtDatabase, true},
          std::tuple{LblUtente, TxtUtente, false}}) {
        if (richiesta && casella->text().trimmed().isEmpty()) {
            manca(103, etichetta, casella);
            return;
        }
        // A value holding ";" or "=" would add a key of its own to the connection.
        if (separatori(casella)) {
            manca(104, etichetta, casella);
            return;
        }
    }
    QString server;
    try {
        server = MainDb::NomeServer(TxtHost->text(), TxtPorta->value(), TxtDatabase->text(),
                                    TxtUtente->text());
    } catch (const std::exception &e) {
        // The boxes were checked above: only a fault of the program's own comes here.
        Errori::Registra(lcShell(), e, QStringLiteral("making the server name"));
        manca(103, LblHost, TxtHost);
        return;
    }
    if (conCartella_) {
        // On Windows C:\Archivi becomes C:/Archivi, and Cartella is handed over in that form.
        const QString cartella = QDir::fromNativeSeparators(TxtCartella->text().trimmed());
        if (cartella.isEmpty()) {
            manca(103, LblCartella, TxtCartella);
            return;
        }
        // The folder every workstation reaches: an absolute path, never a relative one.
        if (!QDir::isAbsolutePath(cartella)) {
            ui::MsgBox(MainApi::Testo(997), ui::vbExclamation, ui::ProductName);
            TxtCartella->setFocus();
            return;
        }
        Cartella = cartella;
    }
    // Both are set before Hide, because Hide lets Show return in Chiedi, which reads them at once.
    // A refusal above returns earlier and leaves the dialog open with LastCommand still ANNULLA.
    server_ = server;
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmArchivioServer::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
