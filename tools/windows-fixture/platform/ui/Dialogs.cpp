/*
 * Shows the text in Qt's information box and returns its button code.
 */
#include <QMessageBox>

int MsgBox(const char *testo)
{
    return QMessageBox::information(nullptr, "Velmora", testo);
}
