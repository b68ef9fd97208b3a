// Stand-ins of the explorer's commands until the explorer is built.
#include "explorer/FrmExplorer.h"

void FrmExplorer::AttivaExplorer() {}
void FrmExplorer::ControllaMenu() {}
void FrmExplorer::AggiungiCartella() {}
void FrmExplorer::AggiungiSCartella() {}
void FrmExplorer::InserisciNewDoc() {}
void FrmExplorer::SuperAcquisizione() {}
void FrmExplorer::InsertDaInternet() {}
void FrmExplorer::AggiornaThumb() {}
void FrmExplorer::PopUpAzione(const QString &) {}
bool FrmExplorer::CopiaFile()
{
    return false;
}
void FrmExplorer::TreeView1_NodeClick(QTreeWidgetItem *) {}
void FrmExplorer::Selezionatutti() {}
void FrmExplorer::SelezionaInversa() {}
void FrmExplorer::CambiaVista(int) {}
void FrmExplorer::Aggiorna() {}
std::int32_t FrmExplorer::DocumentoCorrente() const
{
    return 0;
}
