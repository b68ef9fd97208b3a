/*
 * Lets the user walk the mounted drives and folders, and accepts a folder only when it directly
 * holds velmora32.mdb. ImpostaCartella is the single step of navigation: it sets cartella_ and
 * refreshes the list, label and drive box together. The outcome is left in Percorso and
 * LastCommand, and both buttons merely hide the form, so the two can still be read afterwards.
 */
#include "shell/FrmLDir.h"

#include "common/MainApi.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

FrmLDir::FrmLDir() : ui::Form(ui::FormKind::Dialog)
{
    // A folder chooser of the settings' archive list: never in the way.
    setRole(ui::FormRole::Tool);
    auto *g = new QGridLayout(this);
    LblDir = new QLabel(this);
    LblDir->setObjectName(QStringLiteral("LblDir"));
    LblDir->setFrameShape(QFrame::Box);
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    CmdOk = new QPushButton(this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setDefault(true);
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    g->addWidget(LblDir, 0, 0);
    g->addWidget(Dir1, 1, 0, 2, 1);
    g->addWidget(Drive1, 3, 0);
    g->addWidget(CmdOk, 0, 1);
    g->addWidget(CmdAnnulla, 1, 1, Qt::AlignTop);
    setMinimumSize(ui::toPixels(4290), ui::toPixels(3420));
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            Drive1->addItem(v.rootPath());
    connect(CmdOk, &QPushButton::clicked, this, &FrmLDir::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmLDir::CmdAnnulla_Click);
    connect(Drive1, &QComboBox::activated, this, &FrmLDir::Drive1_Change);
    // Activating ".." in /a/b gives /a/b/.., which cleanPath in ImpostaCartella reduces to /a. The
    // path is built before the call because clearing Dir1 deletes voce.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem *voce) {
        ImpostaCartella(QDir(cartella_).filePath(voce->text()));
    });
}

void FrmLDir::Form_Load()
{
    setCaption(MainApi::Testo(410));
    CmdOk->setText(MainApi::Testo(74));
    CmdAnnulla->setText(MainApi::Testo(44));
    Percorso.clear();
    // Cancel is the starting result, so only an accepted OK changes it.
    LastCommand = QStringLiteral("ANNULLA");
}

void FrmLDir::ImpostaCartella(const QString &cartella)
{
    const QDir dir(cartella);
    // A folder that does not exist leaves the previous one shown and selected.
    if (!dir.exists())
        return;
    cartella_ = QDir::cleanPath(dir.absolutePath());
    Dir1->clear();
    // NoDotAndDotDot drops the parent entry below, so it is added by hand, except at a root.
    if (!dir.isRoot())
        Dir1->addItem(QStringLiteral(".."));
    Dir1->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    QString trovato;
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.compare(QLatin1String("velmora32.mdb"), Qt::CaseInsensitive) == 0)
            trovato = f;
    LblDir->setText(trovato);
    // setCurrentIndex does not emit activated, so this does not re-enter Drive1_Change.
    const int drive = Drive1->findText(QStorageInfo(cartella_).rootPath());
    if (drive >= 0)
        Drive1->setCurrentIndex(drive);
}

void FrmLDir::Drive1_Change()
{
    const QString radice = Drive1->currentText();
    if (!QDir(radice).isReadable()) {
        ui::MsgBox(radice, ui::vbOKOnly);
        return;
    }
    ImpostaCartella(radice);
}

void FrmLDir::CmdOk_Click()
{
    // The label doubles as the check: it is empty when the folder lacks the file, and OK then does
    // nothing.
    if (LblDir->text().trimmed().toUpper() != QLatin1String("VELMORA32.MDB"))
        return;
    Percorso = cartella_;
    LastCommand = QStringLiteral("OK");
    Hide();
}

void FrmLDir::CmdAnnulla_Click()
{
    LastCommand = QStringLiteral("ANNULLA");
    Hide();
}
