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
#include <QScopeGuard>

#include <functional>

namespace
{

using velmora::test::script;

class CataloghiSenzaServer : public archivio_test::ArchivioSuMotore
{
protected:
    // The server ends the session when the counter of a catalogue (folders, authors, types) is
    // written, as a server stopping at that moment does.
    void fermaAlContatore()
    {
        const velmora::test::PgServer *pg = velmora::test::pgServer();
        const QString database =
            server.section(QStringLiteral("DATABASE="), 1).section(QLatin1Char(';'), 0, 0);
        PGconn *c = PQconnectdb(pg->conninfo(database).toUtf8().constData());
        auto chiudi = qScopeGuard([&] { PQfinish(c); });
        PGresult *r = PQexec(
            c,
            "CREATE FUNCTION public.vm_ferma_catalogo() RETURNS trigger LANGUAGE plpgsql SECURITY "
            "DEFINER AS $$ "
            "BEGIN IF upper(NEW.tipo) IN ('C', 'A', 'T') THEN PERFORM "
            "pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$; "
            "DO $$ DECLARE t regclass; BEGIN SELECT c.oid INTO t FROM pg_class c WHERE "
            "lower(c.relname) = 'tprogressivi' AND c.relkind = 'r'; EXECUTE format('CREATE "
            "TRIGGER vm_ferma_catalogo BEFORE INSERT OR UPDATE ON %s FOR EACH ROW EXECUTE "
            "FUNCTION public.vm_ferma_catalogo()', t); END $$");
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
};

ARCHIVIO_SOLO_SERVER(CataloghiSenzaServer);

TEST_P(CataloghiSenzaServer, AServerGoneWhileANewEntryTakesItsCodeIsToldOnce)
{
    apri();
    fermaAlContatore();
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
