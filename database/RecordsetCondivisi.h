// The shared table-type recordsets of the open archive, private to database/ (tools/check-layers
// refuses them elsewhere): the other layers read and write single rows through database/Righe.h
// and the services of MainDb.h, so no window moves a cursor that another one stands on.
#pragma once

#include "platform/db/Dao.h"

#include <QString>
#include <QVariant>

namespace MainDb
{

// The shared table-type recordsets of the open archive, each on index PrimaryKey between uses
// (a user that seeks on another index sets it and puts PrimaryKey back) and with optimistic
// locking. They close with DbArchivio; the handles keep their last objects after a close.
extern db::Recordset RsDocumenti;     // Tdocumenti
extern db::Recordset RsNomi;          // Tnomi
extern db::Recordset RsCommenti;      // Tcommenti
extern db::Recordset RsAutori;        // TAutori
extern db::Recordset RsTipiDocumento; // Ttipodoc
extern db::Recordset RsProgressivi;   // tprogressivi
extern db::Recordset RsDevice;        // Tdevice
extern db::Recordset RsParole;        // Tparole
extern db::Recordset RsCollegamenti;  // Tcollegamenti
extern db::Recordset RsPercorsi;      // Tpercorsi
extern db::Recordset RsPathDocumenti; // TPathDocumenti
extern db::Recordset RsSottoCartelle; // TSottoCartella

// Seeks `chiave` (one value, or a QVariantList for several key columns) with "=" on index
// `indice` of `rs` and gives field `campo` (a position from 0, or a name) of the row; 0 when no
// row matches. The index is set to `indicePrec` afterwards, match or not. Errors reach the caller.
QVariant LeggiCampo(db::Recordset &rs, const QVariant &chiave, const QString &indice,
                    const QString &indicePrec, int campo);
QVariant LeggiCampo(db::Recordset &rs, const QVariant &chiave, const QString &indice,
                    const QString &indicePrec, const QString &campo);

} // namespace MainDb
