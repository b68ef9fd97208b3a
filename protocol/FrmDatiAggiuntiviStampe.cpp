// Tab 2 of the register window: the register's printouts, written to stampa.txt in the user's
// temporary folder and shown in a new text viewer.
#include "protocol/FrmDatiAggiuntivi.h"

#include "common/Errori.h"
#include "common/Folders.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "printouts/frmBigFoot.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/ModDatiAgg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

using namespace registro;

namespace
{

QString testo(int id)
{
    return MainApi::Testo(id);
}

const QString kTrattino = QString(76, QLatin1Char('-'));

// A number as the print statement writes it into a text file: a blank (or the sign), the digits,
// a blank.
QString numeroStampato(qint64 n)
{
    return (n < 0 ? QString() : QStringLiteral(" ")) + QString::number(n) + QLatin1Char(' ');
}

QString noveCifre(qint64 n)
{
    return QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
}

// A series typed in a box as the register stores it: one letter, or a blank for none.
QString serieDiCasella(const QLineEdit *casella)
{
    const QString t = casella->text().toUpper();
    return t.isEmpty() ? QStringLiteral(" ") : t.left(1);
}

// The folder conditions of the scope on the document joined as "d".
QString condizioniAmbito(QVariantList &parametri, const QString &cartella,
                         std::int32_t sottocartella)
{
    QString sql;
    if (ModDatiAgg::TipoNumerazione == 1 || ModDatiAgg::TipoNumerazione == 2) {
        sql += QStringLiteral(" AND d.cdprop = ?");
        parametri << cartella.trimmed();
    }
    if (ModDatiAgg::TipoNumerazione == 2) {
        sql += QStringLiteral(" AND d.sottocartella = ?");
        parametri << sottocartella;
    }
    return sql;
}

} // namespace

void FrmDatiAggiuntivi::OptStampa_Click(int Index)
{
    SceltaStampa = std::int16_t(Index);
    const bool intervallo = Index == 2;
    FrmStampa->setVisible(intervallo);
    ChkInfAggiuntive->setVisible(intervallo);
    if (intervallo)
        Anno_TB[2]->setFocus();
}

void FrmDatiAggiuntivi::CmdStampa_Click()
{
    if (SceltaStampa == 0)
        StampaProtocolliNonUsati();
    else
        StampaProtocolli();
}

void FrmDatiAggiuntivi::StampaProtocolliNonUsati()
{
    // Numbering by folder (or subfolder) counts the numbers of the window's place in the series
    // the header names; numbering over the archive counts every number, of every series. Years
    // stay together in every scope.
    QVariantList parametri;
    const bool perCartella = ModDatiAgg::TipoNumerazione == 1 || ModDatiAgg::TipoNumerazione == 2;
    QString sql = QStringLiteral("SELECT DISTINCT p.Protocollo FROM Protocolli p");
    if (perCartella) {
        sql += QStringLiteral(" INNER JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento "
                              "WHERE p.Serie = ?");
        parametri << serieDiCasella(Serie_TB);
        sql += condizioniAmbito(parametri, Cartella, SottoCartella);
    }
    sql += QStringLiteral(" ORDER BY p.Protocollo");
    QList<qint64> usati;
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        for (; !rs.EOF_(); rs.MoveNext())
            usati << rs.value(0).toLongLong();
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
        return;
    }
    if (usati.isEmpty()) {
        ui::MsgBox(testo(433), ui::vbInformation, ui::ProductName);
        return;
    }
    // Every number from 1 up to the highest used one that no row uses, in blocks of 60 under the
    // header; after a 60th number the header comes again at the next step.
    QStringList righe;
    const QStringList intestazione{kTrattino, testo(1039) + Serie_TB->text(), kTrattino};
    int riga = 0;
    qint64 atteso = 1;
    for (qsizetype i = 0; i < usati.size();) {
        if (riga == 0 || riga == 66) {
            righe << intestazione;
            riga = 6;
        }
        const qint64 r = usati.at(i);
        if (r == atteso) {
            ++i;
            ++atteso;
        } else if (atteso < r) {
            righe << noveCifre(atteso);
            ++atteso;
            ++riga;
        } else {
            ++i;
        }
    }
    mostraStampa(righe);
}

void FrmDatiAggiuntivi::StampaProtocolli()
{
    const bool titolo = ChkInfAggiuntive->isChecked();
    QVariantList parametri;
    QString sql = QStringLiteral("SELECT p.Protocollo, p.Anno, p.Coddocumento%1 FROM Protocolli p "
                                 "INNER JOIN Tdocumenti d ON d.coddocumento = p.Coddocumento")
                      .arg(titolo ? QStringLiteral(", d.titolo") : QString());
    if (SceltaStampa == 1) {
        if (!QRegularExpression(QStringLiteral("^Temp[0-9]+$")).match(NomeTemp).hasMatch())
            return;
        sql += QStringLiteral(" INNER JOIN %1 s ON s.coddocumento = p.Coddocumento").arg(NomeTemp);
    }
    sql += QStringLiteral(" WHERE 1 = 1");
    if (SceltaStampa == 2) {
        // One condition for each bound that holds text, each on its own column.
        const std::tuple<QLineEdit *, const char *> limiti[] = {
            {Anno_TB[2], " AND p.Anno >= ?"},
            {Protocollo_TB[0], " AND p.Protocollo >= ?"},
            {Anno_TB[3], " AND p.Anno <= ?"},
            {Protocollo_TB[1], " AND p.Protocollo <= ?"}};
        for (const auto &[casella, condizione] : limiti) {
            if (casella->text().trimmed().isEmpty())
                continue;
            sql += QString::fromLatin1(condizione);
            parametri << numeroIniziale(casella->text());
        }
    }
    if (ModDatiAgg::TipoNumerazione == 1 || ModDatiAgg::TipoNumerazione == 2) {
        sql += QStringLiteral(" AND p.Serie = ?");
        parametri << serieDiCasella(Serie_TB);
        sql += condizioniAmbito(parametri, Cartella, SottoCartella);
    }
    sql += QStringLiteral(" ORDER BY p.Protocollo");

    QStringList righe;
    try {
        db::Recordset rs = MainDb::DbAppoggio.OpenRecordset(sql, parametri, db::dbOpenSnapshot);
        if (rs.EOF_()) {
            ui::MsgBox(testo(433), ui::vbInformation, ui::ProductName);
            return;
        }
        const QStringList intestazione{kTrattino, testo(1040) + Serie_TB->text(), kTrattino,
                                       testo(1041) + (titolo ? testo(593) : QString()), kTrattino};
        int riga = 0;
        for (; !rs.EOF_(); rs.MoveNext()) {
            if (riga == 0 || riga == 66) {
                righe << intestazione;
                riga = 6;
            }
            righe << noveCifre(rs.value(0).toLongLong()) + QLatin1Char(' ') +
                         numeroStampato(rs.value(1).toLongLong()) +
                         numeroStampato(rs.value(2).toLongLong()) +
                         (titolo ? rs.value(3).toString() : QString());
            ++riga;
        }
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbExclamation, ui::ProductName);
        return;
    }
    mostraStampa(righe);
}

void FrmDatiAggiuntivi::mostraStampa(const QStringList &righe)
{
    // The report replaces the last one only once it is written whole: a report that cannot be
    // written says so, and the earlier one stays.
    QString percorso;
    try {
        percorso = common::temporaryFolder() + QStringLiteral("/stampa.txt");
        QSaveFile file(percorso);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        for (const QString &r : righe)
            file.write((r + QStringLiteral("\r\n")).toUtf8());
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception &e) {
        Errori::Mostra(percorso + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                       Errori::Descrivi(e).numero, ui::vbExclamation, ui::ProductName);
        return;
    }
    auto *viewer = ui::Forms::create<frmBigFoot>();
    viewer->File = percorso;
    viewer->Provenienza = QStringLiteral("PRAXO");
    viewer->Tipo.clear();
    try {
        viewer->OpenFile();
    } catch (const std::exception &e) {
        ui::Forms::unload(viewer);
        Errori::Mostra(percorso + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                       Errori::Descrivi(e).numero, ui::vbExclamation, ui::ProductName);
        return;
    }
    ui::FormBase *principale = ui::Forms::mainForm();
    if (principale)
        principale->setMousePointer(ui::vbHourglass);
    viewer->Show();
    viewer->SetFocus();
    if (principale)
        principale->setMousePointer(ui::vbDefault);
}
