/*
 * Presents the rows of Tdevice through ElencoCatalogo, overriding just the text number for the
 * current order and the code sent with an answer.
 */
#include "catalogue/FrmDevice.h"

FrmDevice::FrmDevice()
    : ElencoCatalogo(
          {406,
           QStringLiteral("Select descrizione, label, provenienza, unita,cdunita From Tdevice "),
           {{237, 5000, QStringLiteral("descrizione")},
            {398, 5000, QStringLiteral("label")},
            {659, 5000, QStringLiteral("provenienza")},
            {601, 5000, QStringLiteral("unita")}},
           {{463, QStringLiteral("descrizione"), false}, {656, QStringLiteral("unita"), false}},
           {QStringLiteral("descrizione"), QStringLiteral("unita"), QString()},
           QStringLiteral("descrizione"),
           QStringLiteral("DEVICE"),
           false,
           true,
           true,
           false,
           7350,
           3945})
{
}

int FrmDevice::TestoOrdinamento() const
{
    // Case and outer blanks are ignored, so " Descrizione " gives 463; another order, or none,
    // gives 656.
    return Ordinamento.trimmed().compare(QLatin1String("descrizione"), Qt::CaseInsensitive) == 0
               ? 463
               : 656;
}

QVariant FrmDevice::CodiceRisposta() const
{
    // A null or non-numeric cdunita becomes 0.
    return Campo(QStringLiteral("cdunita")).toInt();
}
