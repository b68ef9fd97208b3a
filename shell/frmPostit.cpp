/*
 * Builds the note around one word-wrapped label, and Mostra creates, fills, places and shows it in
 * a single call. From then on the note stays until a mouse press unloads it.
 */
#include "shell/frmPostit.h"

#include "platform/ui/Screen.h"

#include <QLabel>
#include <QVBoxLayout>

frmPostit::frmPostit() : ui::Form(ui::FormKind::Window)
{
    // A note of the settings' archive list, read off the settings: never in the way.
    setRole(ui::FormRole::Tool);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("background: #ffffc0"));
    auto *l = new QVBoxLayout(this);
    Testo = new QLabel(this);
    Testo->setObjectName(QStringLiteral("Testo"));
    Testo->setWordWrap(true);
    // Mouse events pass through the label to the form, so a click on the text reaches
    // mousePressEvent just as one on the margin does.
    Testo->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(Testo);
    setMinimumSize(ui::toPixels(2910), ui::toPixels(1170));
}

frmPostit *frmPostit::Mostra(const QString &titolo, const QString &testo, const QPoint &dove)
{
    auto *nota = ui::Forms::create<frmPostit>();
    nota->setCaption(titolo);
    nota->Testo->setText(testo);
    nota->move(dove);
    nota->Show();
    return nota;
}

void frmPostit::mousePressEvent(QMouseEvent *)
{
    Unload();
}
