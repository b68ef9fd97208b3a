/*
 * Gives the search its progress display and its information box by filling two callbacks in the
 * shared Ricerca::strade() table. The search owns the progress object it gets back, so the
 * FrmStatus window stays up until that object is destroyed.
 */
#include "shell/StradeRicerca.h"

#include "search/Strade.h"
#include "shell/FrmStatus.h"
#include "shell/frminfo.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace shell
{

namespace
{

// FrmStatus on show for one run; unloaded when the run drops it.
class AvanzamentoStatus : public Ricerca::Avanzamento
{
public:
    explicit AvanzamentoStatus(const QString &titolo) : finestra_(ui::Forms::instance<FrmStatus>())
    {
        finestra_->setCaption(titolo);
        finestra_->Pbar->setValue(0);
        finestra_->Show();
    }
    ~AvanzamentoStatus() override
    {
        if (finestra_)
            ui::Forms::unload(finestra_);
    }
    void Valore(int percento) override
    {
        if (finestra_)
            finestra_->Pbar->setValue(percento);
    }
    bool Annullato() const override { return finestra_ && finestra_->Cancella != 0; }
    QWidget *Finestra() const override { return finestra_; }

private:
    // Turns null when the window is destroyed before this object: Valore then does nothing,
    // Annullato answers false, Finestra returns null and the destructor skips the unload.
    QPointer<FrmStatus> finestra_;
};

} // namespace

void InstallaStradeRicerca()
{
    Ricerca::Strade &s = Ricerca::strade();
    s.ApriAvanzamento = [](const QString &titolo) -> std::unique_ptr<Ricerca::Avanzamento> {
        return std::make_unique<AvanzamentoStatus>(titolo);
    };
    s.Informazioni = [](const QString &testo) {
        auto *info = ui::Forms::instance<frminfo>();
        info->lblInformazioni->setText(testo);
        info->Show(ui::vbModal);
    };
}

} // namespace shell
