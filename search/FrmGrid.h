// FrmGrid: the result grid, a child window of the main window, one per result shown as a grid.
// It lists the documents of one result table of the work database in the columns of the setting
// Griglia, ordered by one column (a header click changes it), with the current document's
// comment, protocol entry and additional data below, and commands that view, open, print, show
// the information of, or delete the current document.
#pragma once

#include "common/Comandi.h"
#include "platform/ui/Forms.h"

#include <QList>
#include <QString>

#include <cstdint>

class QGroupBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace db
{
class RecordsetModel;
}

class FrmGrid : public ui::Form, public RisultatoRicerca
{
    Q_OBJECT
public:
    FrmGrid();

    QString temp;        // the result table shown ("Temp<n>")
    QString numero;      // the result's number: its key among the result windows
    QString Annotazione; // the full-text criterion of the search that gave the result
    QString CriterioRisultato() const override { return Annotazione; }

    // Builds the columns and the result query and shows Max as the number of documents; the
    // search engine calls it once, after setting numero and temp.
    void AttivaForm(std::int32_t Max);
    // Runs the query ordered by the field of grid column `order` (99: unordered).
    void AttivaQuery(const QString &Query, int order);
    // Fills the detail panel for the current row.
    void RiempiDati();
    // Makes the current row the only highlighted row.
    void Reverse();
    // The size a result window opens with: 7500 twips wide, and high enough for its panels and
    // RigheIniziali rows of the grid (never less than 5950 twips).
    void MisuraIniziale();
    static constexpr int RigheIniziali = 10;

    // The code of the current row's document, 0 when there is none.
    std::int32_t CodiceCorrente() const;
    // The number of rows listed.
    int Righe() const;
    // The field number shown in each grid column, left to right.
    const QList<int> &Campi() const { return campi_; }

    void GridTrovati_HeadClick(int ColIndex);
    void DbQuery_Reposition();
    void CmdVisualizza_Click();
    void cmdModifica_Click();
    void CmdStampa_Click();
    void CmdVaria_Click();
    void CmdCancella_Click();
    void CmdOk_Click();
    void TxtCommento_DblClick();

    QTableView *GridTrovati = nullptr;
    db::RecordsetModel *DbQuery = nullptr;
    QLabel *PnlOrdinamento = nullptr, *PnlDesOrdinamento = nullptr;
    QWidget *PanelSposta = nullptr;
    QLabel *PnlDsMaxRec = nullptr, *PnlMax = nullptr;
    QPlainTextEdit *TxtCommento = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *MskNrProtocollo = nullptr, *TxtSerie = nullptr, *MskAnno = nullptr,
              *DocNumero_TB = nullptr, *DocSerie_TB = nullptr, *DocData_MEB = nullptr,
              *DocUbicazione_TB = nullptr, *MskDtEmesso = nullptr, *TxtDestinatario = nullptr,
              *MskDtRicevuto = nullptr, *TxtMittente = nullptr, *TxtNote = nullptr;
    QList<QLabel *> Etichette;
    QWidget *PannelloBottoni = nullptr;
    QPushButton *CmdVisualizza = nullptr, *cmdModifica = nullptr, *CmdStampa = nullptr,
                *CmdVaria = nullptr, *CmdCancella = nullptr, *CmdOk = nullptr;

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Adds the column of field `Indice` (two characters) to the query parts.
    void AttivaForm2(const QString &Indice, QString &SqlString, QString &Joins);
    void mostraColonne();
    void impostaColonne(QHeaderView *testa);
    void selezionaRiga(int riga);

    QString query_;    // the result query without its ORDER BY
    QList<int> campi_; // the field of each grid column
    bool inRiposizionamento_ = false;
};
