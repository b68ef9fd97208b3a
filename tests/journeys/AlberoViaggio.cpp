// The result tree groups what it finds by folder, subfolder and document type: a document filed
// in a folder without a subfolder hangs its type straight under the folder, beside the folder's
// subfolders, and no group of the tree is left without a name.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"

#include <QTabWidget>

using namespace viaggi;

namespace
{

class Albero : public ViaggioExplorer
{
};

} // namespace

TEST_P(Albero, ADocumentWithoutSubfolderHangsUnderItsFolderAndEveryGroupHasAName)
{
    const QString cartella = percorso(QStringLiteral("pratiche")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString sciolta = cartella + QStringLiteral("verbale.txt");
    const QString estera = cartella + QStringLiteral("contratto.txt");
    ASSERT_TRUE(creaTesto(sciolta, "Verbale della riunione\n"));
    ASSERT_TRUE(creaTesto(estera, "Contratto di fornitura\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- A folder with a subfolder: one document in the subfolder, one in the folder itself.
    nuovaCartella(QStringLiteral("Pratiche"));
    clicNodo(QStringLiteral("Pratiche"));
    script().answerInput(QStringLiteral("Estero"));
    scegli("MnuNuovaSCartella");
    clicNodo(QStringLiteral("Pratiche"), Qt::RightButton);
    scelto("MnuNuovaSCartella");
    script().verify();
    ASSERT_NE(nodo(QStringLiteral("Estero")), nullptr);
    archivia(QStringLiteral("Estero"), {estera}, QStringLiteral("Disco locale"));
    archivia(QStringLiteral("Pratiche"), {sciolta}, QString());

    // --- The folder's documents found, shown as a tree.
    pulsante(9);
    modale<FrmRicDoc>("FrmRicDoc", [](FrmRicDoc &r) {
        r.CmdAzzera->click();
        r.SSTab1->setCurrentIndex(0);
        r.TxtCartella->setText(QStringLiteral("Pratiche"));
        r.CmdOk->click();
    });
    menu("MnuRicDocumenti");
    script().verify();
    auto *a = dynamic_cast<FrmQueryTv *>(main_->ActiveForm());
    ASSERT_NE(a, nullptr) << "no result tree";
    passo(QStringLiteral("tree expanded"), [&] { a->Tree->expandAll(); });

    QStringList senzaNome;
    for (QTreeWidgetItemIterator it(a->Tree); *it; ++it)
        if ((*it)->text(0).trimmed().isEmpty())
            senzaNome << FrmQueryTv::Chiave(*it);
    EXPECT_TRUE(senzaNome.isEmpty())
        << "nodes without a text: " << senzaNome.join(u' ').toStdString();

    // Root, the folder; under it the loose document's type and the subfolder.
    ASSERT_EQ(a->Tree->topLevelItemCount(), 1);
    QTreeWidgetItem *radice = a->Tree->topLevelItem(0);
    ASSERT_EQ(radice->childCount(), 1);
    QTreeWidgetItem *pratiche = radice->child(0);
    EXPECT_EQ(pratiche->text(0), QStringLiteral("Pratiche"));
    QTreeWidgetItem *tipo = nullptr;
    QTreeWidgetItem *estero = nullptr;
    for (int i = 0; i < pratiche->childCount(); ++i) {
        QTreeWidgetItem *c = pratiche->child(i);
        (c->text(0) == QStringLiteral("Estero") ? estero : tipo) = c;
    }
    ASSERT_EQ(pratiche->childCount(), 2);
    ASSERT_NE(estero, nullptr);
    ASSERT_NE(tipo, nullptr);
    // Group keys keep their level's letter: the type is a third-level group.
    EXPECT_TRUE(FrmQueryTv::Chiave(tipo).startsWith(QLatin1Char('C')));
    ASSERT_EQ(tipo->childCount(), 1);
    EXPECT_EQ(tipo->child(0)->text(0), QStringLiteral("verbale"));
    ASSERT_EQ(estero->childCount(), 1);
    ASSERT_EQ(estero->child(0)->childCount(), 1);
    EXPECT_EQ(estero->child(0)->child(0)->text(0), QStringLiteral("contratto"));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Albero, lingueEMotori(), nomeLingua);
