// A document's file on its way out. The deletion sets the file aside under a hidden name before
// the rows go and removes it only after their commit; a note in the archive folder's
// ".velmora-deletions" folder, locked while the deletion runs, tells a later opening what to do
// when the program was killed half-way: the file goes back under its name while its document row
// exists, and is removed once the row is gone.
#pragma once

#include <QString>

#include <cstdint>

namespace MainDb
{

class FileDaEliminare
{
public:
    // Notes the deletion, then renames the file; throws std::runtime_error when either fails.
    FileDaEliminare(const QString &file, std::int32_t coddocumento);
    // Puts the file back unless elimina() or inSospeso() ran.
    ~FileDaEliminare();
    FileDaEliminare(const FileDaEliminare &) = delete;
    FileDaEliminare &operator=(const FileDaEliminare &) = delete;
    // The rows are committed: the file goes.
    void elimina();
    // Whether the rows were committed is not known (the server's reply was lost and its record
    // out of reach): the file stays set aside and the note stays, no longer held, for the
    // settling of the next opening, which finds the row there or gone.
    void inSospeso();

private:
    QString file_;
    QString aside_;
    QString note_;
    int fd_ = -1;
    bool done_ = false;
    bool sospeso_ = false;
};

// Settles the deletions of the current archive whose program is gone (their note is not held):
// puts each set-aside file back when its document row still exists (RsDocumenti), removes it
// when the row is gone. Gives how many notes were settled. Called by the archive's opening.
int RecuperaEliminazioni();

} // namespace MainDb
