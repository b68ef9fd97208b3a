// Records of a print-archive data file, written by the tests: each field at its place, the
// length marker "X" at character `marcatore`.
#pragma once

#include <QByteArray>
#include <QString>

namespace registrazioni
{

// The defaults make a complete kind B record, so a test sets just the fields it is about.
struct Riga {
    char tipo = 'B';
    QByteArray anno = "1998";
    QByteArray numeroTipo = "0001";
    QByteArray periodo = " 0000";
    QByteArray titolo = "Titolo";
    QByteArray autore = "ROSSI";
    QByteArray data = "05/03/1998";
    QByteArray codice = "C1";
    QByteArray nome = "CLIENTE UNO";
    QByteArray percorso = "dir1/stampa1.txt";
    QByteArray stampabile = "  ";
};

inline QByteArray record(const Riga &r, int lunghezza = 550, int marcatore = 548)
{
    // Starting from blanks pads each value that is shorter than its field.
    QByteArray b(lunghezza, ' ');
    // Places count from 1. A value is cut at the field's width and at the record's end, so a short
    // record never gets a write past its last byte.
    const auto metti = [&](int da, int larghezza, const QByteArray &valore) {
        for (int i = 0; i < larghezza && i < valore.size() && da - 1 + i < lunghezza; ++i)
            b[da - 1 + i] = valore[i];
    };
    b[0] = r.tipo;
    metti(2, 4, r.anno);
    metti(6, 4, r.numeroTipo);
    metti(14, 5, r.periodo);
    metti(31, 30, r.titolo);
    metti(211, 10, r.autore);
    metti(221, 10, r.data);
    metti(239, 16, r.codice);
    metti(255, 50, r.nome);
    metti(327, 160, r.percorso);
    metti(487, 2, r.stampabile);
    // A marker position of 0, or one beyond the record, leaves the record without a marker.
    if (marcatore > 0 && marcatore <= lunghezza)
        b[marcatore - 1] = 'X';
    return b;
}

} // namespace registrazioni
