// Stand-ins of the explorer's operations on the selection until they are built.
#include "explorer/FrmExplorer.h"

void FrmExplorer::SuperAcquisizione() {}
void FrmExplorer::InserisciNewDoc() {}
void FrmExplorer::InsertDaInternet() {}
void FrmExplorer::EliminaDocumenti() {}
void FrmExplorer::IndicizzaFullText() {}
void FrmExplorer::RimuoviIndiceFullText() {}
void FrmExplorer::PopUpAzione(const QString &) {}
bool FrmExplorer::CopiaFile()
{
    return false;
}
void FrmExplorer::TreeView1_DragDrop(QWidget *, const QList<std::int32_t> &, QTreeWidgetItem *, int)
{
}
void FrmExplorer::FileTrascinati(const QStringList &, QTreeWidgetItem *) {}
