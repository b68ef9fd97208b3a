// The rows of the register window's lists, shared by its tabs: a row stands for one document
// (key "D" and its code), its title, its protocol column and its picture (1 without protocol,
// 2 numbered).
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace registro
{

// The picture of a row, kept in the row for whoever reads it back.
inline constexpr int RuoloImmagine = Qt::UserRole + 1;
inline constexpr int SenzaProtocollo = 1;
inline constexpr int Protocollato = 2;

// The code of a row's document, the number after its key's first character.
std::int32_t codiceRiga(const QTreeWidgetItem *riga);
// The row's picture (1 or 2), which sets its icon too.
void impostaImmagine(QTreeWidgetItem *riga, int immagine);
// A new row of a list: key, title, protocol column and picture.
QTreeWidgetItem *nuovaRiga(const QString &chiave, const QString &titolo, const QString &protocollo,
                           int immagine);
// A list of the window: report style, the two columns' captions, several rows selectable.
void preparaLista(QTreeWidget *lista);
// The first value of a query on the work database, invalid when it has no row.
QVariant primoValore(const QString &sql, const QVariantList &parametri);

} // namespace registro
