// The viewer program Vistoro as a user meets it: a PDF archived and opened by a double click in
// the explorer shows in a viewer that speaks the program's language, its page's whole width in
// view. The viewer's window is read by the window driver, loaded into the viewer program.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

using namespace viaggi;

namespace
{

class Visore : public ViaggioExplorer
{
};

} // namespace

TEST_P(Visore, APdfOpensInTheProgramsLanguageWithItsPageWidthWhole)
{
    const QString pdf = percorso(QStringLiteral("documenti/contratto.pdf")); // an A4 page
    ASSERT_TRUE(creaPdf(pdf, QStringLiteral("Contratto di fornitura carta")));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {pdf}, QStringLiteral("Disco locale"));
    dettagli();
    QTreeWidgetItem *v = documento(QStringLiteral("contratto"));
    ASSERT_NE(v, nullptr);

    // What the viewer shows: its status bar, menu commands and a tooltip in the program's
    // language, and its page whole in width.
    const QString guida =
        guidaFinestre(QStringLiteral("visore.guida"),
                      italiano() ? "program Vistoro\n"
                                   "text StatusBar Pronto\n"
                                   "text ID_EDIT_FIND T&rova...\n"
                                   "tooltip ID_EDIT_FIND Trova...\n"
                                   "text ID_NEXT_ANNOTATION Annotazione &successiva\n"
                                   "fits SCCVIEWER\n"
                                 : "program Vistoro\n"
                                   "text StatusBar Ready\n"
                                   "text ID_EDIT_FIND &Find...\n"
                                   "tooltip ID_EDIT_FIND Find...\n"
                                   "text ID_NEXT_ANNOTATION Ne&xt Annotation\n"
                                   "fits SCCVIEWER\n");
    ASSERT_FALSE(guida.isEmpty());
    QTreeWidget *l = explorer_->ListView1;
    doppioClic(l->viewport(), punto(l, v), QStringLiteral("double click on contratto"));
    lasciaGuida();
    EXPECT_TRUE(aspetta([] { return !fileNelVisore().isEmpty(); }));

    QString fatto;
    aspetta(
        [&] {
            QFile rapporto(guida + QStringLiteral(".report"));
            fatto = rapporto.open(QIODevice::ReadOnly) ? QString::fromUtf8(rapporto.readAll())
                                                       : QString();
            return fatto.endsWith(QStringLiteral("done\n")) ||
                   fatto.contains(QStringLiteral("FAIL"));
        },
        90000);
    EXPECT_TRUE(fatto.endsWith(QStringLiteral("done\n"))) << fatto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lingue, Visore, lingueEMotori(), nomeLingua);
