// Tab 0 of the register window: one document at a time, its date, additional data and protocol,
// with a preview of it.
#include "protocol/FrmDatiAggiuntivi.h"

#include "access/MainApi.h"
#include "common/Date.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "imaging/LEAD.h"
#include "platform/db/Transaction.h"
#include "platform/image/ImageBitmap.h"
#include "platform/image/ImageView.h"
#include "platform/ui/Dialogs.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/FrmDatiAggiuntiviRighe.h"
#include "protocol/ModDatiAgg.h"
#include "protocol/Registro.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace registro;

namespace
{

// Shows the document picked in the list and saves what the user types about it. VediDocumento
// takes the selected row's code into documentoCorrente_, RiempiDati loads the boxes from three
// tables and mostraAnteprima draws the picture; the write methods and the double click then work
// on documentoCorrente_, where 0 means no document. RiempiDati also remembers the stored number,
// year and series, and ScriviProtocolli compares the boxes with them to decide whether the
// register must change. Command1_Click writes the additional data first, then the protocol entry,
// and finally moves on, because loading another document overwrites the boxes.
QString testo(int id)
{
    return MainApi::Testo(id);
}

// A stored date in a date box, "00-00-0000" for none.
QString dataMostrata(const QVariant &data)
{
    return data.isValid() && !data.isNull()
               ? Generiche::FormattaData(data.toString(), QStringLiteral("-"))
               : QStringLiteral("00-00-0000");
}

// The palette is copied, changed and set again, since a widget's own palette can't be edited in
// place. RiempiDati uses this to tell a proposed number (red) from a stored one (black).
void colore(QLineEdit *casella, Qt::GlobalColor c)
{
    QPalette p = casella->palette();
    p.setColor(QPalette::Text, c);
    casella->setPalette(p);
}

// A sender, addressee or note as stored: trimmed, a single blank when empty.
QString testoOBlank(const QLineEdit *casella)
{
    const QString t = casella->text().trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// The document's own number as stored: a number in nine digits, any other text as typed, then
// the series letter.
QString numeroDocumento(const QLineEdit *numero, const QLineEdit *serie)
{
    // Padding puts the series letter at index 9, where RiempiDati looks for it: "123" with series
    // "a" becomes "000000123A". Text such as "12/B" fails the digits test and is kept as typed.
    QString n = numero->text().trimmed();
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+$"));
    if (cifre.match(n).hasMatch())
        n = QStringLiteral("%1").arg(n.toLongLong(), 9, 10, QLatin1Char('0'));
    return (n + serie->text().toUpper()).trimmed();
}

// Pads a year to four digits, so 7 becomes "0007" and 2024 stays "2024".
QString anno4(int anno)
{
    return QStringLiteral("%1").arg(anno, 4, 10, QLatin1Char('0'));
}

} // namespace

// The list allows several selected rows; the window works on the first that the selection reports,
// or on none (null).
QTreeWidgetItem *FrmDatiAggiuntivi::rigaCorrente() const
{
    const QList<QTreeWidgetItem *> scelte = ListView1->selectedItems();
    return scelte.isEmpty() ? nullptr : scelte.first();
}

// With no row selected it returns at once, leaving the boxes and documentoCorrente_ as they were.
void FrmDatiAggiuntivi::VediDocumento()
{
    QTreeWidgetItem *riga = rigaCorrente();
    if (!riga)
        return;
    // Cleared first, so that if reading the row's key throws, the window holds no document instead
    // of the previous one, and Command1_Click and the double click do nothing.
    documentoCorrente_ = 0;
    documentoCorrente_ = codiceRiga(riga);
    RiempiDati();
    if (ChkMostra->isChecked())
        mostraAnteprima();
    ListView1->setFocus();
    abilitaCommand1();
}

// Tries two sources in turn and lets no exception out, so a picture that fails never stops
// VediDocumento from finishing.
void FrmDatiAggiuntivi::mostraAnteprima()
{
    // The stored thumbnail (a linked copy shows its parent's), else the file's first page.
    bool disegnata = false;
    if (Generiche::ThumbnailAttivi) {
        try {
            std::int32_t codice = documentoCorrente_;
            // A document that isn't a linked copy has no row here; the invalid value converts to 0
            // and the document's own code is kept.
            const std::int32_t padre =
                primoValore(QStringLiteral("SELECT cdpadre FROM TLink WHERE cdfiglio = ?"),
                            {codice})
                    .toInt();
            if (padre != 0)
                codice = padre;
            const QImage miniatura = ModDatiAgg::strade().Miniatura(codice);
            if (!miniatura.isNull()) {
                Lead1->control()->SetBitmap(image::makeBitmap(miniatura, 24));
                // The control is one pixel larger than the picture each way and is then centred: a
                // thumbnail 100 wide in a frame 400 wide gives a control of 101, placed at (400 -
                // 101) / 2 = 149.
                Lead1->resize(miniatura.size() + QSize(1, 1));
                Lead1->move((Picture1->width() - Lead1->width()) / 2,
                            (Picture1->height() - Lead1->height()) / 2);
                Lead1->control()->ForceRepaint();
                Lead1->show();
                // Set only after every drawing step has succeeded, so an exception halfway still
                // leads to drawing from the file.
                disegnata = true;
            }
        } catch (...) {
            // The picture only helps: a document without a thumbnail is drawn from its file below.
        }
    }
    if (disegnata)
        return;
    try {
        // A copy of the code: the service may follow a linked copy to its parent, and the window
        // goes on with the document it shows.
        std::int32_t copia = documentoCorrente_;
        QString percorso;
        if (MainApi::AccediDocumento(copia, QStringLiteral("C"), &percorso) &&
            !percorso.isEmpty()) {
            // Back to the corner, because an earlier thumbnail may have left the control centred.
            Lead1->move(0, 0);
            LEAD::CaricaMiniatura(percorso, Lead1, 1, 1, 150);
        }
    } catch (...) {
        // The picture only helps: a document that cannot be drawn leaves it empty.
    }
}

// Each of the three reads has its own try block: a failed one is logged without a message box, and
// the others still fill their boxes.
void FrmDatiAggiuntivi::RiempiDati()
{
    const QVariantList codice{documentoCorrente_};
    try {
        DocData_MEB->ImpostaTesto(dataMostrata(primoValore(
            QStringLiteral("SELECT dtdocumento FROM Tdocumenti WHERE coddocumento = ?"), codice)));
    } catch (const std::exception &e) {
        Errori::Registra(lcProtocollo(), e, QStringLiteral("reading the document's date"));
    }
    // Emptied before the read, since a document may have no row in Dati_Aggiuntivi and would
    // otherwise show the previous document's data.
    for (QLineEdit *c :
         {DocNumero_TB, DocSerie_TB, DocUbicazione_TB, TxtDestinatario, TxtMittente, TxtNote})
        c->clear();
    MskDtEmesso->ImpostaTesto(QStringLiteral("00-00-0000"));
    MskDtRicevuto->ImpostaTesto(QStringLiteral("00-00-0000"));
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT Numero_Documento, Ubicazione_Documento, Data_Emissione, "
                           "Data_ricezione, Destinatario, Mittente, Nota FROM Dati_Aggiuntivi "
                           "WHERE Coddocumento = ?"),
            codice, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            const QString numero = rs.value(0).toString();
            // Splits what numeroDocumento joined: "000000123A" gives "000000123" for the number
            // box and "A" for the series box. A text of nine characters or fewer leaves the series
            // empty.
            DocNumero_TB->setText(numero.left(9).trimmed());
            DocSerie_TB->setText(numero.mid(9, 1));
            DocUbicazione_TB->setText(rs.value(1).toString());
            MskDtEmesso->ImpostaTesto(dataMostrata(rs.value(2)));
            MskDtRicevuto->ImpostaTesto(dataMostrata(rs.value(3)));
            TxtDestinatario->setText(rs.value(4).toString());
            TxtMittente->setText(rs.value(5).toString());
            TxtNote->setText(rs.value(6).toString());
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcProtocollo(), e, QStringLiteral("reading the additional data"));
    }

    // These values mean "no stored entry" until a row is found. The series is a blank, not an
    // empty text, because ScriviProtocolli compares it in that form.
    protocolloLetto_ = 0;
    annoLetto_ = 0;
    serieLetta_ = QStringLiteral(" ");
    // Removes the red left by a number proposed for the previous document.
    colore(MskNrProtocollo, Qt::black);
    // Tracks whether a row exists, not whether it has a number: a row holding number 0 keeps its
    // year and series unless a proposal replaces them below.
    bool conRiga = false;
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(
            QStringLiteral("SELECT Protocollo, Anno, Serie FROM Protocolli WHERE Coddocumento = ?"),
            codice, db::dbOpenSnapshot);
        if (!rs.EOF_()) {
            conRiga = true;
            MskNrProtocollo->setText(rs.value(0).toString().trimmed());
            MskAnno->setText(anno4(rs.value(1).toInt()));
            const QString serie = rs.value(2).toString();
            TxtSerie->setText(serie);
            protocolloLetto_ = numeroIniziale(MskNrProtocollo->text());
            annoLetto_ = std::int16_t(numeroIniziale(MskAnno->displayText()));
            // A change is judged against the stored row.
            serieLetta_ = serie.isEmpty() ? QStringLiteral(" ") : serie.left(1);
        }
    } catch (const std::exception &e) {
        Errori::Registra(lcProtocollo(), e, QStringLiteral("reading the protocol entry"));
    }
    if (!conRiga) {
        MskNrProtocollo->clear();
        MskAnno->setText(anno4(ModDatiAgg::AnnoProtocollo));
        TxtSerie->setText(ModDatiAgg::SerieProtocollo);
    }

    // A document without a number is offered the next one, in red; nothing is stored yet.
    if (numeroIniziale(MskNrProtocollo->text()) == 0 && ChkProProtocollo->isChecked()) {
        std::int32_t numero = 0;
        // False while the number is only proposed; ScriviProtocolli passes true for the number it
        // is about to store. protocolloLetto_ stays 0 here, so saving an untouched proposal still
        // counts as a change and gets written.
        bool aggiorna = false;
        if (!ModDatiAgg::ProssimoProtocollo(ModDatiAgg::AnnoProtocollo, numero, TipoCartella,
                                            Cartella, SottoCartella, ModDatiAgg::SerieProtocollo,
                                            aggiorna))
            ui::MsgBox(testo(937), ui::vbOKOnly, ui::ProductName);
        // Year and series are set again because a stored row with number 0 may have filled the
        // boxes with others than those the proposal was made for.
        MskAnno->setText(anno4(ModDatiAgg::AnnoProtocollo));
        TxtSerie->setText(ModDatiAgg::SerieProtocollo);
        MskNrProtocollo->setText(QString::number(numero));
        colore(MskNrProtocollo, Qt::red);
    }
}

// The two writes use separate transactions, and each reports its own errors, so a failure in the
// additional data doesn't prevent the attempt on the protocol entry.
void FrmDatiAggiuntivi::Command1_Click()
{
    if (documentoCorrente_ == 0)
        return;
    ScriviDatiAggiuntivi();
    if (registroAttivo())
        ScriviProtocolli();
    PosizionaSuccessivo();
}

void FrmDatiAggiuntivi::ScriviDatiAggiuntivi()
{
    try {
        // One transaction covers the document's date and its additional data; the commit comes
        // only after both statements have run.
        db::Transaction transazione(MainDb::SpazioLavoro);
        const QString data = DocData_MEB->DataAAAAMMGG();
        // "00000000" is an empty date box; the stored document date is then left alone.
        if (data != QLatin1String("00000000"))
            MainDb::DbAppoggio.Execute(
                QStringLiteral("UPDATE Tdocumenti SET dtdocumento = ? WHERE coddocumento = ?"),
                {data, documentoCorrente_}, db::dbFailOnError);
        const QString emesso = MskDtEmesso->DataAAAAMMGG();
        const QString ricevuto = MskDtRicevuto->DataAAAAMMGG();
        const bool daScrivere =
            !DocNumero_TB->text().trimmed().isEmpty() || !DocUbicazione_TB->text().isEmpty() ||
            emesso != QLatin1String("00000000") || ricevuto != QLatin1String("00000000") ||
            !TxtMittente->text().trimmed().isEmpty() ||
            !TxtDestinatario->text().trimmed().isEmpty() || !TxtNote->text().trimmed().isEmpty();
        if (daScrivere) {
            // One list serves both statements below, so its order must match both: the code comes
            // last, as the UPDATE's condition and as the INSERT's final column.
            const QVariantList valori{numeroDocumento(DocNumero_TB, DocSerie_TB),
                                      DocUbicazione_TB->text(),
                                      emesso,
                                      ricevuto,
                                      testoOBlank(TxtMittente),
                                      testoOBlank(TxtDestinatario),
                                      testoOBlank(TxtNote),
                                      documentoCorrente_};
            const bool esiste =
                primoValore(QStringLiteral("SELECT COUNT(*) FROM Dati_Aggiuntivi WHERE "
                                           "Coddocumento = ?"),
                            {documentoCorrente_})
                    .toInt() > 0;
            MainDb::DbAppoggio.Execute(
                esiste ? QStringLiteral("UPDATE Dati_Aggiuntivi SET Numero_Documento = ?, "
                                        "Ubicazione_Documento = ?, Data_Emissione = ?, "
                                        "Data_ricezione = ?, Mittente = ?, Destinatario = ?, "
                                        "Nota = ? WHERE Coddocumento = ?")
                       : QStringLiteral("INSERT INTO Dati_Aggiuntivi (Numero_Documento, "
                                        "Ubicazione_Documento, Data_Emissione, Data_ricezione, "
                                        "Mittente, Destinatario, Nota, Coddocumento) VALUES (?, "
                                        "?, ?, ?, ?, ?, ?, ?)"),
                valori, db::dbFailOnError);
        }
        transazione.commit();
    } catch (const std::exception &e) {
        Errori::Mostra(testo(1036), Errori::Descrivi(e).numero, ui::vbInformation, ui::ProductName);
    }
}

// A number of 0 deletes the entry, a changed number, year or series replaces it, and an unchanged
// one touches no table. The list row and the remembered values are updated only after the commit,
// so they never run ahead of the database.
void FrmDatiAggiuntivi::ScriviProtocolli()
{
    const std::int32_t numero = numeroIniziale(MskNrProtocollo->text());
    const std::int32_t anno = numeroIniziale(MskAnno->displayText());
    const QString serieBox = TxtSerie->text().toUpper();
    // Brought to the stored form, one capital letter or a blank: "ab" becomes "A", and an empty
    // box becomes " ", which equals the serieLetta_ of a document without a series.
    const QString serie = serieBox.isEmpty() ? QStringLiteral(" ") : serieBox.left(1);
    QTreeWidgetItem *riga = nullptr;
    // Searched by code, not by selection, which may have moved since the document was loaded. If
    // no row matches, riga stays null and only the database is updated.
    for (int i = 0; i < ListView1->topLevelItemCount() && !riga; ++i)
        if (codiceRiga(ListView1->topLevelItem(i)) == documentoCorrente_)
            riga = ListView1->topLevelItem(i);

    bool riuscito = true;
    try {
        if (numero == 0) {
            db::Transaction transazione(MainDb::SpazioLavoro);
            MainDb::DbAppoggio.Execute(
                QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = ?"),
                {documentoCorrente_}, db::dbFailOnError);
            transazione.commit();
            // Resetting the number is enough: any other number typed later differs from 0 and is
            // written, whatever year and series are remembered.
            protocolloLetto_ = 0;
            if (riga) {
                riga->setText(1, QString());
                impostaImmagine(riga, SenzaProtocollo);
            }
        } else if (numero != protocolloLetto_ || anno != annoLetto_ || serie != serieLetta_) {
            // The year is kept in 16 bits, so it must fit before the casts below. The exception is
            // raised before the transaction opens and ends in the catch below, with the same
            // message as a failed write.
            if (anno < 1 || anno > 32767)
                throw std::runtime_error("no year");
            db::Transaction transazione(MainDb::SpazioLavoro);
            // The call takes the number by reference, so it gets a copy; the row, the remembered
            // value and the list text use the number as typed.
            std::int32_t richiesto = numero;
            bool aggiorna = true;
            if (!ModDatiAgg::ProssimoProtocollo(anno, richiesto, TipoCartella, Cartella,
                                                SottoCartella, serie, aggiorna)) {
                transazione.rollback();
                ui::MsgBox(testo(492), ui::vbExclamation, ui::ProductName);
            } else {
                // The document's entry is replaced: one row a document.
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("DELETE FROM Protocolli WHERE Coddocumento = ?"),
                    {documentoCorrente_}, db::dbFailOnError);
                MainDb::DbAppoggio.Execute(
                    QStringLiteral("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, "
                                   "Serie) VALUES (?, ?, ?, ?)"),
                    {numero, anno, documentoCorrente_, serie}, db::dbFailOnError);
                transazione.commit();
                protocolloLetto_ = numero;
                annoLetto_ = std::int16_t(anno);
                serieLetta_ = serie;
                if (riga) {
                    riga->setText(1, ModDatiAgg::NumeroProtocolloTesto(anno, serie, numero));
                    impostaImmagine(riga, Protocollato);
                }
            }
        }
    } catch (const std::exception &e) {
        riuscito = false;
        Errori::Mostra(testo(1035), Errori::Descrivi(e).numero, ui::vbInformation, ui::ProductName);
    }
    // The boxes' year and series become the current ones for the next proposals.
    if (riuscito) {
        // Checked again because deleting an entry skips the year test above: with number 0 and an
        // empty year box, the current year stays as it was while the series is still taken over.
        if (anno >= 1 && anno <= 32767)
            ModDatiAgg::AnnoProtocollo = std::int16_t(anno);
        ModDatiAgg::SerieProtocollo = serie;
    }
}

// Does nothing unless ProSuccessivo is checked; the saved document then stays on show.
void FrmDatiAggiuntivi::PosizionaSuccessivo()
{
    if (!ProSuccessivo->isChecked())
        return;
    QTreeWidgetItem *riga = rigaCorrente();
    const int i = riga ? ListView1->indexOfTopLevelItem(riga) : -1;
    // With three rows, index 1 moves to 2; at index 2 the test 3 < 3 fails, so the last row stays
    // selected and is simply loaded again.
    if (i >= 0 && i + 1 < ListView1->topLevelItemCount()) {
        QTreeWidgetItem *prossima = ListView1->topLevelItem(i + 1);
        ListView1->setCurrentItem(prossima);
        ListView1->scrollToItem(prossima);
    }
    VediDocumento();
}

// Checking the box reloads the whole document, not just its picture, so edits not yet saved are
// replaced by the stored values. Unchecking drops the bitmap as well as hiding the control, so no
// old picture remains in it.
void FrmDatiAggiuntivi::ChkMostra_Click()
{
    if (ChkMostra->isChecked()) {
        VediDocumento();
    } else {
        Lead1->control()->SetBitmap(image::ImageBitmap());
        Lead1->hide();
    }
}

void FrmDatiAggiuntivi::ListView1_DblClick()
{
    if (documentoCorrente_ == 0)
        return;
    // A copy, as in mostraAnteprima: the call may change the code it receives, and
    // documentoCorrente_ must go on naming the document in the boxes.
    std::int32_t copia = documentoCorrente_;
    MainApi::AccediDocumento(copia, QStringLiteral("V"));
}

void FrmDatiAggiuntivi::Command2_Click()
{
    Contatori.reset();
    Unload();
}
