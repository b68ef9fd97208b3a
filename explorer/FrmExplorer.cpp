#include "explorer/FrmExplorer.h"

#include "database/EventiArchivio.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QTreeWidget>

FrmExplorer::FrmExplorer() : ui::Form(ui::FormKind::MdiChild)
{
    setObjectName(QStringLiteral("FrmExplorer"));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(4);
    ListView1->setRootIsDecorated(false);
    auto *divisore = new QSplitter(this);
    divisore->addWidget(TreeView1);
    divisore->addWidget(ListView1);
    divisore->setStretchFactor(1, 2);
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(divisore);
    resize(640, 420);
    connect(&EventiArchivio::istanza(), &EventiArchivio::catalogoCambiato, this,
            [this] { AttivaExplorer(); });
}

void FrmExplorer::ImpostaMenu(FinestraPrincipale &principale, const QString &Modo)
{
    principale.MostraMenu(QStringLiteral("MnuImmagine"), false);
    principale.MostraMenu(QStringLiteral("PopUpDue"), Modo != QLatin1String("D"));
}

void FrmExplorer::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmExplorer::Form_Deactivate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void FrmExplorer::Form_Unload(int &)
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}
