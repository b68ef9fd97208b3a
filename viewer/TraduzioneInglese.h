// The viewer's English texts. Its own texts are written in Italian (VistoroTesti.h, the menus, the
// dialogs, the display menu of the document view); this translator gives the English text of each
// of them, and the program installs it when it speaks English (CVistoroApp::InitInstance).
#pragma once

#include <QSet>
#include <QString>
#include <QTranslator>

namespace vistoro
{

class TraduzioneInglese : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

    // The Italian texts of the viewer's contexts asked for that have no English text here (a
    // text added without its English one shows in Italian: the tests look at this list).
    QSet<QString> senzaTraduzione() const { return mancanti_; }

private:
    mutable QSet<QString> mancanti_;
};

} // namespace vistoro
