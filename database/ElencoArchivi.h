// MainApi2: the list of archives in the settings.
#pragma once

#include <QString>

namespace MainApi2
{

// With Modo "I", loads the list of archives (MainDb::ElencoPathArchivi, ElencoDescrArchivi) from
// the slots DbPath<nnn> and DbDesc<nnn> of section Database, "*" for a missing value; when no
// slot is in use, registers the default archive in slot 1 (description "DEFAULT", the default
// data folder, keyword option "1"). Any other Modo does nothing.
void CaricaElencoDatabase(const QString &Modo);

// A slot's number as its three digits ("007").
QString Slot(int slot);
// The lowest slot 1..999 whose folder and description are both free ("*"); 0 when none is.
int SlotLibero();
// The slot whose registered folder names `cartella` (compared once resolved); 0 when none does.
int SlotDiCartella(const QString &cartella);
// Registers an archive in `slot`: the lists in memory, then DbDesc, DbPath and DbKey.
void RegistraSlot(int slot, const QString &cartella, const QString &descrizione,
                  const QString &chiave);
// Frees `slot`: its DbPath, DbDesc and DbKey, the protocol year and series kept under its
// number, and every slot in memory whose folder is exactly the slot's folder.
void LiberaSlot(int slot);
// The slot of the folder stored in Database\Master (the default data folder when none is), 0
// when it is not listed: MainDb::IndiceDatabase follows it.
void AggiornaIndiceDatabase();

} // namespace MainApi2
