#include "shell/ComandiInAttesa.h"

#include "platform/ui/Forms.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace shell
{

namespace
{

struct ComandoInAttesa {
    const char *finestra;     // the window's class name ("MdiMain", "FrmExplorer" ...)
    const char *comando;      // the objectName of the entry, button or control
    const char *sottosistema; // the part of the program that builds it
    // When set, the command waits only while a window of this class is the main window's active
    // child (printing from an image window); otherwise it waits everywhere.
    const char *conAttiva = nullptr;
};

// A command whose subsystem is not built yet gets a row here.
// clang-format off
const std::vector<ComandoInAttesa> kComandi = {
};
// clang-format on

const char *const kFermo = "velmoraComandoFermo";

// Whether the command `comando` of window class `finestra` waits now, with `attiva` the main
// window's active child (nullptr when none).
bool inAttesa(const QString &finestra, const QString &comando, const ui::FormBase *attiva)
{
    for (const ComandoInAttesa &c : kComandi) {
        if (finestra != QLatin1String(c.finestra) || comando != QLatin1String(c.comando))
            continue;
        if (!c.conAttiva)
            return true;
        if (attiva && attiva->Name() == QLatin1String(c.conAttiva))
            return true;
    }
    return false;
}

// Keeps one menu entry, button or box disabled while its row waits. It remembers the state the
// program last asked for, so a command that waits only beside an image window gets that state
// back when another window becomes active.
class Fermo : public QObject
{
public:
    Fermo(QObject *controllo, QString finestra, QString comando)
        : QObject(controllo), azione_(qobject_cast<QAction *>(controllo)),
          widget_(qobject_cast<QWidget *>(controllo)), finestra_(std::move(finestra)),
          comando_(std::move(comando))
    {
        if (azione_) {
            voluto_ = azione_->isEnabled();
            QObject::connect(azione_, &QAction::enabledChanged, this, [this](bool acceso) {
                if (!applicando_) {
                    voluto_ = acceso;
                    aggiorna(attiva());
                }
            });
        } else if (widget_) {
            voluto_ = !widget_->testAttribute(Qt::WA_ForceDisabled);
            widget_->installEventFilter(this);
        }
        aggiorna(attiva());
    }

    // The state the row gives with `attivaOra` the active child window.
    void aggiorna(const ui::FormBase *attivaOra)
    {
        const bool acceso = voluto_ && !inAttesa(finestra_, comando_, attivaOra);
        applicando_ = true;
        if (azione_)
            azione_->setEnabled(acceso);
        else if (widget_)
            widget_->setEnabled(acceso);
        applicando_ = false;
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto == widget_ && evento->type() == QEvent::EnabledChange && !applicando_) {
            voluto_ = !widget_->testAttribute(Qt::WA_ForceDisabled);
            aggiorna(attiva());
        }
        return false;
    }

private:
    static const ui::FormBase *attiva()
    {
        ui::MdiForm *principale = ui::Forms::mainForm();
        return principale ? principale->ActiveForm() : nullptr;
    }

    QAction *azione_;
    QWidget *widget_;
    QString finestra_;
    QString comando_;
    bool voluto_ = true;
    bool applicando_ = false;
};

// Gives every window its waiting commands when it is first shown: the subsystems' windows do not
// know this table, and a window is never seen by the user before it shows.
class Osservatore : public QObject
{
protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && oggetto->isWidgetType())
            if (auto *finestra = dynamic_cast<ui::FormBase *>(oggetto))
                FermaComandi(*finestra);
        return false;
    }
};

} // namespace

void FermaComandi(ui::FormBase &finestra)
{
    const QString nome = finestra.Name();
    QList<Fermo *> condizionati;
    for (const ComandoInAttesa &c : kComandi) {
        if (nome != QLatin1String(c.finestra))
            continue;
        const QString comando = QString::fromLatin1(c.comando);
        QObject *controllo = finestra.widget()->findChild<QObject *>(comando);
        if (!controllo || controllo->property(kFermo).toBool())
            continue;
        controllo->setProperty(kFermo, true);
        auto *fermo = new Fermo(controllo, nome, comando);
        if (c.conAttiva)
            condizionati << fermo;
    }
    // A command that waits beside one kind of window follows the main window's active child.
    auto *principale = dynamic_cast<ui::MdiForm *>(&finestra);
    if (!principale)
        return;
    for (Fermo *fermo : condizionati)
        QObject::connect(principale->mdiArea(), &QMdiArea::subWindowActivated, fermo,
                         [fermo](QMdiSubWindow *sub) {
                             fermo->aggiorna(sub ? dynamic_cast<const ui::FormBase *>(sub->widget())
                                                 : nullptr);
                         });
}

void SeguiFinestre()
{
    static QPointer<Osservatore> osservatore;
    if (osservatore || !qApp)
        return;
    osservatore = new Osservatore;
    osservatore->setParent(qApp);
    qApp->installEventFilter(osservatore);
}

} // namespace shell
