/*
 * Reports a failed opening in Qt's own warning box, without a parent window.
 */
#include <QMessageBox>

void Apri()
{
    QMessageBox::warning(nullptr, "Engine", "Cannot open");
}
