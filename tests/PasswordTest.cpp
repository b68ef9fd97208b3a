// The password question of the running program: its start-up installs the protection's own
// dialog PassWord, with both boxes, so a file to protect asks for its password there.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/PassWord.h"
#include "common/Utilita.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace finestra_principale_test;

namespace
{

class Password : public ProgrammaAvviato
{
protected:
    void TearDown() override
    {
        Generiche::strade().DialogoPassword.disinstalla();
        ProgrammaAvviato::TearDown();
    }

    // The dialog filled with two entries and left by OK, or by Cancel.
    static std::function<void(ui::FormBase &)> risposta(const QString &password,
                                                        const QString &verifica, bool ok,
                                                        bool *verificaVisibile = nullptr)
    {
        return [=](ui::FormBase &f) {
            auto &d = static_cast<PassWord &>(f);
            if (verificaVisibile)
                *verificaVisibile =
                    d.TxtVerifica->isVisible() && d.LblVerificaPassword->isVisible();
            d.TxtPassword->setText(password);
            d.TxtVerifica->setText(verifica);
            (ok ? d.CmdOk : d.CmdAnnulla)->click();
        };
    }
};

} // namespace

TEST_F(Password, TheStartUpInstallsThePasswordDialogWithBothBoxes)
{
    avvia();
    bool verificaVisibile = false;
    QString password = QStringLiteral("prima");
    script()
        .showCustom(QStringLiteral("PassWord"))
        .answerModal(
            QStringLiteral("PassWord"),
            risposta(QStringLiteral("abc"), QStringLiteral("abd"), true, &verificaVisibile))
        .answerMsgBox(ui::vbOK)
        .showCustom(QStringLiteral("PassWord"))
        .answerModal(QStringLiteral("PassWord"),
                     risposta(QStringLiteral("segreto"), QStringLiteral("segreto"), true));
    EXPECT_TRUE(Generiche::ChiediPassword(password));
    EXPECT_TRUE(verificaVisibile);
    EXPECT_EQ(password, QStringLiteral("segreto"));
    // Two different entries: text 458, then the dialog again.
    EXPECT_EQ(script().shown().at(2).text, MainApi::Testo(458));

    // Cancel leaves the password as it was.
    script()
        .showCustom(QStringLiteral("PassWord"))
        .answerModal(QStringLiteral("PassWord"),
                     risposta(QStringLiteral("altro"), QStringLiteral("altro"), false));
    EXPECT_FALSE(Generiche::ChiediPassword(password));
    EXPECT_EQ(password, QStringLiteral("segreto"));
    EXPECT_EQ(ui::Forms::find(QStringLiteral("PassWord")), nullptr);
}
