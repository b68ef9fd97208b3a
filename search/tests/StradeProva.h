// The search's roads as the search tests install them: a progress window that writes down its
// caption and values and answers Cancel once it has shown a given number of values, and an
// information box that writes down its text.
#pragma once

#include "search/Strade.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace ricerca_test
{

class StradeProva
{
public:
    QStringList titoli;       // the captions of the progress windows opened, in order
    QList<int> valori;        // the values they showed
    int aperte = 0;           // progress windows still on show
    int annullaDopo = -1;     // Cancel is pressed after this many values (-1: never)
    QStringList informazioni; // the texts of the information box

    void installa()
    {
        Ricerca::Strade &s = Ricerca::strade();
        s.ApriAvanzamento = [this](const QString &titolo) -> std::unique_ptr<Ricerca::Avanzamento> {
            titoli << titolo;
            return std::make_unique<Progresso>(*this);
        };
        s.Informazioni = [this](const QString &testo) { informazioni << testo; };
    }

private:
    class Progresso : public Ricerca::Avanzamento
    {
    public:
        explicit Progresso(StradeProva &s) : s_(s) { ++s_.aperte; }
        ~Progresso() override { --s_.aperte; }
        void Valore(int percento) override { s_.valori << percento; }
        bool Annullato() const override
        {
            return s_.annullaDopo >= 0 && s_.valori.size() >= s_.annullaDopo;
        }
        QWidget *Finestra() const override { return &w_; }

    private:
        StradeProva &s_;
        mutable QWidget w_;
    };
};

} // namespace ricerca_test
