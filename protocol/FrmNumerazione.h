// FrmNumerazione: the starting protocol number of a batch of incoming documents. The caller sets
// the batch's place (Cartella, TipoCartella, SottoCartella), calls Controlla, shows it modal and
// reads LastCommand ("OK" or "ANNULLA") and Ret_Protocollo. The counter cursor
// (ModDatiAgg::ContatoriProtocollo) is open meanwhile; the dialog only proposes numbers and
// stores none. The year and series it changes are the current ones (ModDatiAgg::AnnoProtocollo,
// ModDatiAgg::SerieProtocollo), in memory, whatever the user answers.
#pragma once

#include "platform/ui/Forms.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmNumerazione : public ui::Form
{
    Q_OBJECT
public:
    FrmNumerazione();

    std::int32_t Ret_Protocollo = 0; // the proposed, then the chosen starting number
    QString TipoCartella;            // the batch's place: folder kind,
    QString Cartella;                // folder code
    std::int32_t SottoCartella = 0;  // and subfolder code (0 for none)
    QString LastCommand;             // "OK" or "ANNULLA"

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *MskNrProtocollo = nullptr;
    QLabel *Line2 = nullptr;
    QLineEdit *TxtSerie = nullptr;
    QLabel *Line5 = nullptr;
    QLineEdit *MskAnno = nullptr;
    QPushButton *CmdConferma = nullptr;
    QPushButton *CmdAnnulla = nullptr;

    // Shows the current year and series and proposes the next number of the place.
    void Controlla();

    // Leaving the boxes: the number is taken when it is not below Ret_Protocollo (else text 961
    // and Ret_Protocollo comes back); a changed series or year becomes the current one and
    // proposes again.
    void MskNrProtocollo_LostFocus();
    void TxtSerie_LostFocus();
    void MskAnno_LostFocus();
    void CmdConferma_Click();
    void CmdAnnulla_Click();

    bool eventFilter(QObject *oggetto, QEvent *evento) override;

protected:
    void Form_Load() override;

private:
    void proponi(std::int32_t richiesto);
    bool controllando_ = false;
};

namespace ModDatiAgg
{
// The starting number of a batch into a place, asked in FrmNumerazione (the counter cursor must
// be open). True with `Numero` when the user confirmed; false when the user annulled it.
bool ChiediProtocolloIniziale(const QString &TipoCartella, const QString &Cartella,
                              std::int32_t SottoCartella, std::int32_t &Numero);
} // namespace ModDatiAgg
