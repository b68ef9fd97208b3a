// The roads between the subsystems in the started program: a document opened through document
// access reaches the other subsystem's real window.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "access/MainApi.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/tests/ImmaginiProva.h"
#include "platform/system/Volumes.h"

#include <QTemporaryDir>

using namespace finestra_principale_test;

namespace
{

class Strade : public ProgrammaAvviato
{
protected:
    void SetUp() override
    {
        ProgrammaAvviato::SetUp();
        ASSERT_TRUE(unita_.isValid());
        const QString f = unita_.path();
        velmora::system::setVolumeProvider([f] {
            return QList<velmora::system::Volume>{{f, f, {}, QStringLiteral(" "),
                                                   QStringLiteral("ext4"),
                                                   QStringLiteral("/dev/sda1"),
                                                   velmora::system::DriveFixed}};
        });
        avvia();
        ASSERT_FALSE(MainDb::DbArchivio.isNothing());
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza, "
                           "descrizione) VALUES (?, ?, ' ', '', 'A', 'disco')"),
            {kUnita, f});
    }

    void TearDown() override
    {
        ProgrammaAvviato::TearDown();
        velmora::system::setVolumeProvider({});
    }

    // A document of the test's unit stored at `path` inside it, with its provenance.
    static std::int32_t documento(const QString &path, const QString &provenienza,
                                  const QString &titolo)
    {
        const std::int32_t codice =
            conta(QStringLiteral("SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti")) + 1;
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdocumenti (coddocumento, cdunita, path, provenienza, "
                           "titolo, dtultlettura) VALUES (?, ?, ?, ?, ?, '00000000')"),
            {codice, kUnita, path, provenienza, titolo});
        return codice;
    }

    static constexpr int kUnita = 77;
    QTemporaryDir unita_;
};

TEST_F(Strade, AScannedDocumentOpenedForEditingShowsItsPagesInAnImageWindow)
{
    const QString file = unita_.filePath(QStringLiteral("scansioni/tre.tif"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(immagini_prova::tiffTrePagine(file));
    std::int32_t codice =
        documento(QStringLiteral("scansioni/tre.tif"), QStringLiteral("SCANN"), "Fattura scansita");

    script().clear();
    ASSERT_TRUE(MainApi::AccediDocumento(codice, QStringLiteral("V")));
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Caption(), QStringLiteral("Fattura scansita"));
    EXPECT_EQ(v->Filename, file);
    EXPECT_EQ(v->MultiPage, 3);
    EXPECT_EQ(v->CurPagina, 1);
    EXPECT_EQ(v->immagine().BitmapWidth(), 200);
    EXPECT_TRUE(script().shown().isEmpty());
}

} // namespace
