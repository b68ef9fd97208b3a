// Linked into the test programs of the database layer, the subsystems above it and the
// end-to-end tests, which run the archive's services without the shell's start-up: the database
// layer's roads (database/Strade.h) end in the message box, input box and folder chooser of the
// interaction seam, as the shell's ends do, so a test scripts and checks what the user is asked
// and told. A test that starts the program gets the shell's own ends, installed after these.
#include "common/Errori.h"
#include "common/StatoModuli.h"
#include "database/Strade.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Interaction.h"

#include <gtest/gtest.h>

namespace
{

void installa()
{
    MainDb::Strade &strade = MainDb::strade();
    strade.Messaggio = [](const QString &testo, int pulsanti, const QString &titolo) {
        return ui::MsgBox(testo, pulsanti, titolo);
    };
    strade.Errore = [](const QString &testo, int numero, int pulsanti, const QString &titolo,
                       const std::source_location &dove) {
        return Errori::Mostra(testo, numero, pulsanti, titolo, dove);
    };
    strade.Testo = [](const QString &domanda, const QString &titolo, const QString &proposta) {
        ui::InputBoxRequest richiesta;
        richiesta.prompt = domanda;
        richiesta.title = titolo.isEmpty() ? ui::ProductName : titolo;
        richiesta.defaultText = proposta;
        return ui::interaction().inputBox(richiesta);
    };
    strade.Cartella = &ui::BrowseForFolder;
}

// Set up once the static initializers have run, so the reset between tests, which uninstalls
// every road, runs before the one registered here that installs these again.
class StradeDatabase : public ::testing::Environment
{
public:
    void SetUp() override
    {
        installa();
        StatoModuli::registra(&installa);
    }
};

const auto *ambiente = ::testing::AddGlobalTestEnvironment(new StradeDatabase);

} // namespace
