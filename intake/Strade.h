// The roads out of intake (common/Strada.h): to the explorer's thumbnail store and batch
// archiving, and to imaging's save options dialog. The shell installs them
// (shell/StradeProgramma.cpp); tests install their own.
#pragma once

#include "common/Strada.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace intake
{

struct Strade {
    // Stores an image's thumbnail from the file, the document code and the title, inside the
    // archiving transaction (the explorer's store).
    Strada<bool(const QString &file, std::int32_t codice, const QString &titolo)> SalvaThumbnail{
        QStringLiteral("intake::SalvaThumbnail")};
    // The save options dialog frmSavePicture, asked through the interaction seam under that name:
    // given the image's format code and whether it may be cancelled, it answers a list of
    // confirmed (bool), format code, bits per pixel, quality factor and the multi-page flag.
    Strada<QVariant(int formato, bool annullabile)> OpzioniSalvataggio{
        QStringLiteral("intake::OpzioniSalvataggio")};
    // The explorer's batch archiving of the scanned files (FrmExplorer::InserimentoDaScanner): the
    // files and their comments, same indexes.
    Strada<void(const QStringList &Nomifiles, const QStringList &Commenti)> InserimentoDaScanner{
        QStringLiteral("intake::InserimentoDaScanner")};
    // The archiving window's answer to the explorer that handed it a file
    // (FrmExplorer::Ritorna): "OK" with the new document's code, or "ANNULLA".
    Strada<void(const QString &Azione, std::int32_t codice)> RitornoExplorer{
        QStringLiteral("intake::RitornoExplorer")};
};

// The roads in use.
Strade &strade();

} // namespace intake
