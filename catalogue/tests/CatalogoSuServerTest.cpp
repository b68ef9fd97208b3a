// The catalogue's edit dialogs on a server archive whose server goes away while a new entry takes
// its code from the counter: the user is told once, by the counter, and nothing is stored.
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmTipoDoc.h"
#include "catalogue/FrmgsAutori.h"
#include "catalogue/FrmgsCartella.h"
#include "catalogue/FrmgsTipoDoc.h"
#include "database/tests/ArchivioSuServer.h"
#include "platform/db/Servers.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace
{

using velmora::test::script;

class CataloghiSenzaServer : public archivio_test::ArchivioSuMotore
{
};

ARCHIVIO_SOLO_SERVER(CataloghiSenzaServer);

TEST_P(CataloghiSenzaServer, AServerGoneWhileANewEntryTakesItsCodeIsToldOnce)
{
    apri();
    // The server ends the session when the counter of a catalogue is written.
    ASSERT_EQ(archivio_test::fermaAlContatore(server, QStringLiteral("CAT")), QString());
    const QString nonRaggiunto =
        db::errorText(db::err::ServerUnreachable, QStringLiteral("\x01")).section(QChar(1), 1);
    const struct {
        const char *dialogo;
        std::function<ElencoCatalogo *()> elenco;
        std::function<void(ui::FormBase &)> scrivi; // types the new entry
        const char *righe;                          // counts the new entry's rows
    } casi[] = {
        {"FrmgsCartella", [] { return ui::Forms::instance<FrmCartelle>(); },
         [](ui::FormBase &d) {
             static_cast<FrmgsCartella &>(d).TxtRagSoc->setText(QStringLiteral("Fatture"));
         },
         "SELECT COUNT(*) FROM Tnomi WHERE descrizione = 'Fatture'"},
        {"FrmgsAutori", [] { return ui::Forms::instance<FrmAutori>(); },
         [](ui::FormBase &d) {
             static_cast<FrmgsAutori &>(d).TxtAutore->setText(QStringLiteral("Rossi"));
         },
         "SELECT COUNT(*) FROM TAutori WHERE descrizione = 'Rossi'"},
        {"FrmgsTipoDoc", [] { return ui::Forms::instance<FrmTipoDoc>(); },
         [](ui::FormBase &d) {
             auto &g = static_cast<FrmgsTipoDoc &>(d);
             g.TxtShDescrizione->setText(QStringLiteral("Fattura"));
             g.TxtApplicazione->setText(QStringLiteral("pdf"));
         },
         "SELECT COUNT(*) FROM Ttipodoc WHERE shdescrizione = 'Fattura'"},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.dialogo);
        ElencoCatalogo *f = caso.elenco();
        f->AttivaForm();
        const qsizetype prima = script().shown().size();
        const auto scrivi = caso.scrivi;
        script().answerModal(QLatin1String(caso.dialogo), [scrivi](ui::FormBase &d) {
            auto &g = static_cast<DialogoCatalogo &>(d);
            scrivi(d);
            g.CmdOk->click();
            // Not saved: the dialog stays with what was typed.
            EXPECT_TRUE(g.isLoaded());
            g.CmdEsci->click();
        });
        script().answerMsgBox(ui::vbOK);
        f->CmdAggiungi->click();
        script().verify();
        // One message: the server cannot be reached, and what was being done was not saved.
        QStringList messaggi;
        for (qsizetype i = prima; i < script().shown().size(); ++i)
            if (script().shown()[i].kind == velmora::test::DialogKind::MsgBox)
                messaggi << script().shown()[i].text;
        EXPECT_EQ(messaggi.size(), 1) << messaggi.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(messaggi.value(0).contains(nonRaggiunto)) << messaggi.value(0).toStdString();
        EXPECT_EQ(conta(QLatin1String(caso.righe)), 0);
        f->Unload();
    }
}

} // namespace
