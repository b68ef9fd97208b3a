/*
 * Lists the rows of Tnomi, each identified by cdprop and tipo together, and adds a button that
 * opens the subfolder tree on the current row. Editing and deleting read the row through Campo,
 * turn away code 0, and leave the remaining work to ElencoCatalogo. The tree reports a choice
 * through Ritorno while cmdSottoCart_Click is still inside its modal Show, so this list may
 * already be unloaded when that call returns.
 */
#include "catalogue/FrmCartelle.h"

#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmgsCartella.h"
#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>

FrmCartelle::FrmCartelle()
    : ElencoCatalogo(
          {306,
           QStringLiteral("Select descrizione, cdprop, tipo From Tnomi "),
           {{237, 5000, QStringLiteral("descrizione")}, {210, 1600, QStringLiteral("cdprop")}},
           {{463, QStringLiteral("descrizione"), false}, {462, QStringLiteral("cdprop"), false}},
           {QStringLiteral("descrizione"), QStringLiteral("cdprop")},
           QStringLiteral("descrizione"),
           QStringLiteral("CARTELLA"),
           true,
           true,
           true,
           false,
           8085,
           3345})
{
    cmdSottoCart = aggiungiPulsante("cmdSottoCart");
    connect(cmdSottoCart, &QPushButton::clicked, this, &FrmCartelle::cmdSottoCart_Click);
}

void FrmCartelle::Form_Load()
{
    ElencoCatalogo::Form_Load();
    cmdSottoCart->setText(MainApi::Testo(191));
}

void FrmCartelle::GestisciRecord(const QString &Fase)
{
    const bool aggiunta = Fase == QLatin1String("A");
    // An add needs no current row; the other phases stop here without a message.
    if (!aggiunta && RigaCorrente() < 0)
        return;
    const QString cdprop = Campo(QStringLiteral("cdprop")).toString();
    const QString tipo = Campo(QStringLiteral("tipo")).toString();
    // Code 0 is reserved: message 367 replaces the dialog. CmdCancella_Click guards the same code
    // with message 348.
    if (!aggiunta && cdprop.trimmed() == QLatin1String("0")) {
        ui::MsgBox(MainApi::Testo(367), ui::vbInformation, ui::ProductName);
        return;
    }
    FrmgsCartella *dialogo = ui::Forms::instance<FrmgsCartella>();
    dialogo->setCaption(MainApi::Testo(aggiunta ? 438 : 660));
    // An add starts with an empty code and name and a single blank as tipo; otherwise the row's
    // own values are passed.
    const bool pronto =
        aggiunta
            ? dialogo->Azione(Fase, QString(), QString(), QStringLiteral(" "))
            : dialogo->Azione(Fase, cdprop, Campo(QStringLiteral("descrizione")).toString(), tipo);
    ModificaConDialogo(dialogo, pronto, Fase, {QStringLiteral("cdprop"), QStringLiteral("tipo")},
                       {cdprop, tipo});
}

void FrmCartelle::CmdCancella_Click()
{
    if (RigaCorrente() < 0)
        return;
    const QString cdprop = Campo(QStringLiteral("cdprop")).toString();
    const QString tipo = Campo(QStringLiteral("tipo")).toString();
    if (cdprop.trimmed() == QLatin1String("0")) {
        ui::MsgBox(MainApi::Testo(348), ui::vbInformation, ui::ProductName);
        return;
    }
    const QVariantList chiave{cdprop, tipo};
    // The lookups find subfolders and documents still using the folder. The document lookup
    // compares trimmed values, while the subfolder lookup and the delete take the key as read.
    CancellaRiga(
        {{QStringLiteral("SELECT 1 FROM TSottoCartella WHERE cartella = ? AND tipo = ? LIMIT 1"),
          chiave, 277},
         {QStringLiteral("SELECT 1 FROM TDocumenti WHERE cdprop = ? AND tipoprop = ? LIMIT 1"),
          {cdprop.trimmed(), tipo.trimmed()},
          275,
          true}},
        ui::vbQuestion, QStringLiteral("DELETE FROM Tnomi WHERE cdprop = ? AND tipo = ?"), chiave,
        194, true);
}

void FrmCartelle::cmdSottoCart_Click()
{
    if (RigaCorrente() < 0)
        return;
    FrmSCartella *albero = ui::Forms::instance<FrmSCartella>();
    // Set before Show, because the tree's OK handler reads it to find whom to answer.
    albero->FormProvenienza = this;
    albero->AttivaForm({Condizione{QStringLiteral("Tnomi.cdprop"), Condizione::Uguale,
                                   Campo(QStringLiteral("cdprop"))},
                        Condizione{QStringLiteral("Tnomi.tipo"), Condizione::Uguale,
                                   Campo(QStringLiteral("tipo"))}});
    albero->Show(ui::vbModal);
    // The tree's OK and Cancel handlers unload it themselves; this catches a window closed another
    // way.
    if (albero->isLoaded())
        albero->Unload();
}

void FrmCartelle::Ritorno(const QString &Testo, const QString &Argomento, const QVariant &)
{
    if (Argomento.toUpper() != QLatin1String("SOTTOCARTELLA") || Testo.trimmed().isEmpty())
        return;
    // The caller may have closed meanwhile, or may not take answers; both cases give nullptr and
    // leave this window open.
    auto *chi = FormProvenienza && ui::Forms::isLoaded(FormProvenienza)
                    ? dynamic_cast<RitornoScelta *>(FormProvenienza)
                    : nullptr;
    if (!chi)
        return;
    chi->Ritorno(Testo, QStringLiteral("SOTTOCARTELLA"));
    Hide();
    Unload();
}
